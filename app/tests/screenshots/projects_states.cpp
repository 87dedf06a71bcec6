// The Projects page: active and finished cards in both looks and densities, the empty page,
// a card's gear menu beside it, and the new-project sheet over a window.
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

#include "dialogs/new_project_dialog.h"
#include "look/theme.h"
#include "rules/timefmt.h"
#include "tests/screenshots/screenshot_states.h"
#include "views/projects/project_card.h"
#include "views/projects/projects_view.h"
#include "views/tasks/task_card.h"
#include "views/tasks/task_card_text.h"
#include "widgets/gear_button.h"

namespace shots {

namespace {

// Counts from today's local midnight, so the minute of the run does not matter: at 14:30 on the
// 10th, in_days(2) is the 12th at 09:00 and in_days(-1) the 9th at 09:00. The offset is the
// present one, even for a day beyond a clock change.
timefmt::AwareDateTime in_days(int days, int hour = 9) {
  const auto now = timefmt::now_local();
  const auto day = date::floor<date::days>(now.wall) + date::days(days);
  return {day + std::chrono::hours(hour), now.offset_s, std::nullopt};
}

models::Task make(const char* id, const char* title, std::int64_t minutes) {
  models::Task t;
  t.id = id;
  t.title = title;
  t.minutes = minutes;
  return t;
}

// A due project falls at 17:00, after a session of the same day, which in_days puts at 09:00.
// Without due_days, due_at is left unset here.
models::Task project(const char* id, const char* title, const char* genre, std::optional<int> due_days = {}) {
  models::Task p = make(id, title, 600);
  p.is_project = true;
  p.genre_id = genre;
  if (due_days) p.due_at = in_days(*due_days, 17);
  return p;
}

// The parent id ties a session to its project, so it has to match that project's id.
models::Task session(const char* id, const char* parent, std::int64_t minutes, std::optional<int> due_days,
                     bool done = false) {
  models::Task s = make(id, "Project Worktime: x", minutes);
  s.parent_id = parent;
  if (due_days) s.due_at = in_days(*due_days);
  s.completed = done;
  return s;
}

// The sessions of p1 are one done, one past and undone, two ahead and one undated, and its title
// holds & and <, which rich text would read as markup. p3 names a list that genres() leaves out,
// and its one session falls two days after the project's own due day. k1 is today at 09:00, so the
// hour of the run decides whether it is past.
std::vector<models::Task> sample(bool with_finished) {
  std::vector<models::Task> t{
      project("p1", "Thesis: the second chapter & its <figures>", "study", 6),
      session("s1", "p1", 120, -2, true),
      session("s2", "p1", 90, -1),
      session("s3", "p1", 90, 1),
      session("s4", "p1", 60, 3),
      session("s5", "p1", 45, std::nullopt),
      project("p2", "Kitchen shelves", "home"),
      session("k1", "p2", 60, 0),
      session("k2", "p2", 30, 2),
      project("p3", "Quarterly report", "gone-list", 2),
      session("q1", "p3", 150, 4),
  };
  if (with_finished) {
    models::Task done = project("p4", "Move the blog", "work");
    done.completed = true;
    t.push_back(done);
    t.push_back(session("b1", "p4", 60, -5, true));
    t.push_back(session("b2", "p4", 60, -4, true));
  }
  return t;
}

views::GenreMap genres() {
  return {{"study", list("study", "Study", "#B39DDB")},
          {"home", list("home", "Home", "#FFB74D")},
          {"work", list("work", "Work", "#81C784")}};
}

QWidget* page(bool tahoe, bool compact, bool empty, bool hide_completed) {
  // The backdrop comes first because its constructor switches the look, and the view is then built
  // in it.
  auto* w = new LookBackdrop(tahoe);
  task_card::set_density(compact ? std::optional<std::string>("compact") : std::nullopt);
  auto* layout = new QVBoxLayout(w);
  layout->setContentsMargins(24, 20, 24, 20);
  auto* view = new projects_view::ProjectsView;
  layout->addWidget(view);
  view->render(empty ? std::vector<models::Task>{} : sample(true), genres(), hide_completed);
  // The density belongs to the process, so it is set only around the render and cleared here;
  // otherwise the states built later would inherit it.
  task_card::set_density(std::nullopt);
  w->resize(640, empty ? 320 : 1000);
  return w;
}

// A card with its gear menu open beside it: the menu is pictured while it runs.
QWidget* gear_menu(bool tahoe) {
  auto* w = new LookBackdrop(tahoe);
  auto* row = new QHBoxLayout(w);
  row->setContentsMargins(24, 20, 24, 20);
  row->setSpacing(16);
  projects_view::ProjectsView view;
  view.render(sample(false), genres(), false);
  // Index 2 depends on the order in which the view lays out its column for this sample; a change
  // to either must still leave a ProjectCard there.
  auto* card = qobject_cast<project_card::ProjectCard*>(view.column()->itemAt(2)->widget());
  // The view is a local and deletes its children on return, so the card moves to the window that
  // outlives it.
  card->setParent(w);
  card->setFixedWidth(460);
  row->addWidget(card, 0, Qt::AlignTop);
  QPixmap menu_shot;
  // Stands in for running the menu: it opens far off the screen, gets its second action
  // highlighted, is grabbed and hidden. Returning null reports that nothing was chosen, so no
  // action is carried out.
  const auto previous = TaskCard::set_menu_runner([&](QMenu& menu, const QPoint&) -> QAction* {
    menu.adjustSize();
    menu.popup(QPoint(-2000, -2000));
    menu.setActiveAction(menu.actions().value(1));
    menu_shot = menu.grab();
    menu.hide();
    return nullptr;
  });
  card->head()->gear()->click();
  // The runner writes to menu_shot, a local, so it must be taken out before this function returns.
  // The click has run the menu by now, which is why the picture is ready for the label below.
  TaskCard::set_menu_runner(previous);
  auto* menu_label = new QLabel;
  menu_label->setAttribute(Qt::WA_TranslucentBackground);
  menu_label->setPixmap(menu_shot);
  row->addWidget(menu_label, 0, Qt::AlignTop);
  row->addStretch();
  w->resize(900, 420);
  return w;
}

QWidget* new_project_sheet(bool tahoe) {
  return float_scene(tahoe, {720, 420}, [](QWidget* scene) -> QWidget* {
    auto* d = new new_project_dialog::NewProjectDialog(
        scene, {list("home", "Home", "#FFB74D"), list("work", "Work", "#81C784")}, std::string("work"));
    d->show();
    return d;
  });
}

}  // namespace

void add_projects_states(Registry& states) {
  // The builders run long after this loop has ended, so each captures its own copy of tahoe.
  for (const bool tahoe : {true, false}) {
    const QString look = tahoe ? QStringLiteral("glass") : QStringLiteral("minimal");
    states.push_back({"projects-page-" + look, false, [tahoe] { return page(tahoe, false, false, false); }});
    states.push_back({"projects-compact-" + look, false, [tahoe] { return page(tahoe, true, false, false); }});
    states.push_back({"projects-gear-menu-" + look, false, [tahoe] { return gear_menu(tahoe); }});
    states.push_back({"new-project-sheet-" + look, false, [tahoe] { return new_project_sheet(tahoe); }});
  }
  states.push_back({"projects-empty", false, [] { return page(true, false, true, false); }});
  // The sample still includes the finished project p4, so there is something for hide_completed to
  // leave out.
  states.push_back({"projects-hidden-finished", false, [] { return page(true, false, false, true); }});
}

}  // namespace shots
