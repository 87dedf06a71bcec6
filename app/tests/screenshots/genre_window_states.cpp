// The list window over a library of its own: one list with a project and its sessions, tasks
// due today, overdue and undated, and a completed one; in both looks, with a new card just added
// (held halfway through its fade), and with the undo toast.
#include <QApplication>
#include <QDir>
#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <functional>

#include "look/theme.h"
#include "rules/timefmt.h"
#include "seam/store.h"
#include "system/prefs.h"
#include "tests/screenshots/screenshot_states.h"
#include "views/tasks/task_list_view.h"
#include "widgets/toast.h"
#include "windows/genre_window.h"

namespace shots {

namespace {

std::string next_library() {
  static QTemporaryDir folder;
  static int n = 0;
  return QDir(folder.path()).filePath(QStringLiteral("list-window-%1.db").arg(++n)).toStdString();
}

// `hours` from now on the minute, in the local offset.
std::optional<timefmt::AwareDateTime> in_hours(double hours) {
  auto at = timefmt::now_local();
  at.wall = date::floor<std::chrono::minutes>(at.wall + std::chrono::minutes(static_cast<int>(hours * 60)));
  return at;
}

void add(store::Store& s, const std::string& genre, const std::string& title, std::int64_t minutes,
         std::optional<double> due_hours = std::nullopt, bool done = false) {
  store::NewTask t;
  t.genre_id = genre;
  t.title = title;
  t.minutes = minutes;
  if (due_hours) t.due_at = in_hours(*due_hours);
  const models::Task made = s.add_task(t);
  if (done) s.toggle_complete(made.id, true);
}

// The list the pictures show.
std::string fill(store::Store& s) {
  const std::string work = s.add_genre("Work", "#81C784").id;
  add(s, work, "Sketch the slides for Friday", 30);
  add(s, work, "Answer the reviewers", 20, 4);
  add(s, work, "Submit the expense report", 45, -20);
  add(s, work, "Send the agenda", 10, -5, true);
  store::NewTask thesis;
  thesis.genre_id = work;
  thesis.title = "Thesis chapter";
  thesis.minutes = 270;
  const std::string project = s.add_task(thesis).id;
  s.split_project(project, *in_hours(24 * 8), {{*in_hours(26), 90}, {*in_hours(50), 90}, {*in_hours(74), 90}});
  add(s, s.genres().front().id, "Elsewhere", 15);
  return work;
}

// A list window in a look, its library its own child; the look and the preference reader come
// back when it goes. `then` runs once it shows.
QWidget* list_window(bool tahoe, std::function<void(genre_window::GenreWindow&)> then = {}) {
  const bool saved = theme::tahoe();
  theme::set_tahoe(tahoe);
  theme::apply_theme(qApp);
  const std::string path = next_library();
  store::set_database_path([path] { return std::filesystem::path(path); });
  auto* store = new store::Store;
  prefs::set_reader([store](const std::string& key) { return store->get_meta(key); });
  const std::string work = fill(*store);
  auto* w = new genre_window::GenreWindow(*store, work);
  store->setParent(w);
  QObject::connect(w, &QObject::destroyed, [saved] {
    prefs::set_reader({});
    theme::set_tahoe(saved);
    theme::apply_theme(qApp);
  });
  QTimer::singleShot(0, w, [w, then = std::move(then)] {
    // Pictures show the window at the end of its fade.
    w->centralWidget()->setGraphicsEffect(nullptr);
    if (then) then(*w);
  });
  return w;
}

// Adds a task through the window's composer and holds its card halfway through its fade.
void add_new_card(genre_window::GenreWindow& w) {
  project_dialogs::TaskValues v;
  v.title = "Book the train tickets";
  v.genre_id = w.genre_id();
  v.minutes = 45;
  v.is_project = false;
  emit w.composer()->submitted(v);
  auto* cards = dynamic_cast<task_list::TaskListView*>(w.tasks());
  if (!cards || !w.highlight_id()) return;
  if (TaskCard* card = cards->card_for(*w.highlight_id()))
    for (auto* fade : card->findChildren<QPropertyAnimation*>()) {
      fade->setCurrentTime(fade->duration() / 2);
      fade->pause();
    }
}

}  // namespace

void add_genre_window_states(Registry& states) {
  // The rings ease in for most of a second after the window is built.
  constexpr int RINGS_AT_REST = 1100;
  for (bool tahoe : {false, true}) {
    const QString look = tahoe ? QStringLiteral("tahoe") : QStringLiteral("minimal");
    states.push_back({"list-window-" + look, false, [tahoe] { return list_window(tahoe); }, false, RINGS_AT_REST});
    states.push_back({"list-window-new-card-" + look, false,
                      [tahoe] {
                        return list_window(tahoe, [](genre_window::GenreWindow& w) {
                          // Late enough that the rings are at rest, early enough that the mark is on.
                          QTimer::singleShot(RINGS_AT_REST - 200, &w, [&w] { add_new_card(w); });
                        });
                      },
                      false, RINGS_AT_REST});
  }
  states.push_back({"list-window", true, [] { return list_window(false); }, false, RINGS_AT_REST});
  states.push_back({"list-window-undo-toast", false,
                    [] {
                      return list_window(true, [](genre_window::GenreWindow& w) {
                        add_new_card(w);
                        w.undo();
                        if (auto a = w.toast()->animation()) a->setCurrentTime(a->duration());
                      });
                    },
                    false, RINGS_AT_REST});
}

}  // namespace shots
