// The list board: the "board", "adaptive" and "list" layouts of four lists, the board in each
// theme, a list's long name cut in a column with its tooltip, and a column showing the drop
// look under a dragged task.
#include <QPointer>
#include <QVBoxLayout>

#include <memory>

#include "seam/corebridge.h"
#include "tests/screenshots/screenshot_states.h"
#include "views/tasks/genre_column.h"
#include "views/tasks/task_board.h"
#include "widgets/overview.h"
#include "windows/main_window_parts.h"

namespace shots {

namespace {

// Fields not set here keep the defaults of models::Task.
models::Task task(const std::string& id, const char* genre, const char* title, std::int64_t minutes,
                  bool done = false) {
  models::Task t;
  t.id = id;
  t.genre_id = genre;
  t.title = title;
  t.minutes = minutes;
  t.completed = done;
  return t;
}

// The order matters: long_name renames entry 1, Home, and the drop picture takes entry 0, Work.
// The ids are the ones the tasks below carry as genre_id.
std::vector<models::Genre> lists() {
  return {list("work", "Work", "#81C784"), list("home", "Home", "#F06292"), list("study", "Study", "#64B5F6"),
          list("errands", "Errands", "#FFB74D")};
}

// Work comes first with five tasks, the last one done; the drop picture relies on the first three
// being open Work tasks.
std::vector<models::Task> tasks() {
  std::vector<models::Task> out = {
      task("w1", "work", "Answer the reviewers", 20),
      task("w2", "work", "Sketch the slides for Friday", 30),
      task("w3", "work", "Submit the expense report", 45),
      task("w4", "work", "Prepare the quarterly numbers", 60),
      task("w5", "work", "Send the agenda", 10, true),
      task("h1", "home", "Call the landlord about the heating", 15),
      task("s1", "study", "Read chapter four", 50),
      task("s2", "study", "Flash cards: week 12", 20),
      task("e1", "errands", "Pick up the parcel", 10),
  };
  return out;
}

// The board and a lone column get the main window's own task list and composer through these two
// functions, so the pictures show the parts the window uses.
board::ColumnParts column_parts() { return {&main_window::column_task_list, &main_window::column_composer}; }

board::TaskBoard* board_in(QWidget* w, const std::string& mode, const std::vector<models::Genre>& genres) {
  // The driver runs without the core library beside it: the rules run in process.
  const auto in_process = corebridge::force(std::string(corebridge::kTwinMode));
  auto* box = new QVBoxLayout(w);
  box->setContentsMargins(20, 20, 20, 20);
  auto* view = new board::TaskBoard(column_parts());
  box->addWidget(view);
  // The mode is set before the lists and tasks go in, so the board is filled in the layout that is
  // to be pictured.
  view->set_layout_mode(mode);
  view->set_board(genres, tasks(), false, std::nullopt);
  return view;
}

QWidget* board_page(const std::string& mode, int width, int height) {
  auto* w = new LookBackdrop(true);
  w->resize(width, height);
  board_in(w, mode, lists());
  return w;
}

// A list whose name is longer than its column is wide, in a layout and a look: the name ends in
// "…", and its tooltip, shown as a hover over it shows it, holds it whole.
State long_name(const std::string& mode, bool tahoe) {
  // build runs later and fills these, and check reads them after it. Both lambdas share the same
  // two pointers through the shared_ptr, and a QPointer turns null if its widget is deleted in
  // between.
  auto scene = std::make_shared<QPointer<QWidget>>();
  auto title = std::make_shared<QPointer<ElidedLabel>>();
  State state;
  // For "board" this gives board_long_name_board, and board_long_name_board_minimal without the
  // tahoe look.
  state.name = QStringLiteral("board_long_name_%1%2").arg(QString::fromStdString(mode), tahoe ? "" : "_minimal");
  state.per_theme = false;
  state.build = [mode, tahoe, scene, title] {
    auto* w = new LookBackdrop(tahoe);
    w->resize(mode == "list" ? 520 : 1180, mode == "list" ? 720 : 560);
    std::vector<models::Genre> genres = lists();
    // Just the name changes; the id stays "home", so the tasks still find their list and the
    // lookup below still finds the column.
    genres[1].name = "Household chores and weekly errands for the whole family";
    board::TaskBoard* view = board_in(w, mode, genres);
    // If the column is of another type the title stays null, and check reports that instead of
    // reading it.
    if (auto* column = dynamic_cast<board::GenreColumn*>(view->columns().at("home"))) *title = column->title();
    *scene = w;
    return w;
  };
  // An early return carries the text of what went wrong; otherwise the answer is that of
  // lay_tooltip_over. The title must end in the ellipsis character, U+2026, since a name that fits
  // would leave the tooltip nothing to prove.
  state.check = [scene, title] {
    if (!*scene || !*title) return QStringLiteral("no column of the long name");
    if (!(*title)->shown().endsWith(QChar(0x2026))) return QStringLiteral("the long name shows whole");
    return lay_tooltip_over(*scene, *title);
  };
  return state;
}

}  // namespace

void add_board_states(Registry& states) {
  states.push_back({"board_board", false, [] { return board_page("board", 1180, 620); }});
  states.push_back({"board_adaptive", false, [] { return board_page("adaptive", 900, 640); }});
  states.push_back({"board_list", false, [] { return board_page("list", 520, 900); }});
  states.push_back({"board_theme", true, [] { return board_page("board", 1180, 560); }});
  // Three pictures in the tahoe look, one for each layout, and then the board layout once more in
  // the minimal look.
  for (const char* mode : {"board", "adaptive", "list"}) states.push_back(long_name(mode, true));
  states.push_back(long_name("board", false));
  states.push_back({"board_column_drop", false, [] {
                      // This picture makes a column without a board, so it does not pass through
                      // board_in and has to choose the in-process rules itself.
                      const auto in_process = corebridge::force(std::string(corebridge::kTwinMode));
                      auto* w = new LookBackdrop(true);
                      w->resize(340, 460);
                      auto* box = new QVBoxLayout(w);
                      box->setContentsMargins(20, 20, 20, 20);
                      auto* column = new board::GenreColumn(lists()[0], column_parts());
                      box->addWidget(column);
                      const auto all = tasks();
                      // Takes w1, w2 and w3, leaving out the fourth Work task and the done one.
                      std::vector<models::Task> work(all.begin(), all.begin() + 3);
                      column->set_genre(lists()[0]);
                      column->set_tasks(work, false);
                      // Set as text and before the column is first shown: Qt matches a style
                      // sheet's property selectors when it polishes a widget, and a later change
                      // would need a new polish.
                      column->setProperty("dropTarget", QStringLiteral("true"));
                      return w;
                    }});
}

}  // namespace shots
