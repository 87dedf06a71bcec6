// The task cards: a gallery of every kind of card in each density and each look, with one card
// opened to its full notes and one wearing its ring beside its open context menu.
#include <QApplication>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

#include "look/theme.h"
#include "rules/timefmt.h"
#include "seam/corebridge.h"
#include "tests/screenshots/screenshot_states.h"
#include "views/tasks/task_card.h"
#include "views/tasks/task_card_menu.h"
#include "views/tasks/task_card_text.h"

namespace shots {

namespace {

// Shared by the laid-out cards and the one photographed by hand below, so that they match in
// width.
constexpr int CARD_W = 380;

// The name doubles as the id. The tasks in this gallery carry no list id of their own: the list is
// handed to the card beside the task.
models::Genre list(const char* name, const char* color) {
  models::Genre g;
  g.id = name;
  g.name = name;
  g.color = color;
  return g;
}

// A negative due_hours gives a time in the past, and leaving it out gives a task with no due time.
models::Task task(const char* id, const char* title, std::int64_t minutes, std::optional<int> due_hours = {}) {
  models::Task t;
  t.id = id;
  t.title = title;
  t.minutes = minutes;
  if (due_hours) {
    const auto now = timefmt::now_local();
    // Whole minutes, and clear of 00:00 and 09:00 so the chip shows a time.
    auto wall = date::floor<std::chrono::minutes>(now.wall + std::chrono::hours(*due_hours));
    // The whole hour is moved, not just its first minute. At 15:20:45, -30 hours gives 09:20 the
    // day before, which becomes 10:20. The past offsets used here are far larger than an hour, so
    // an overdue task stays overdue.
    if (const auto h = date::hh_mm_ss(wall - date::floor<date::days>(wall)).hours().count(); h == 0 || h == 9)
      wall += std::chrono::hours(1);
    t.due_at = timefmt::AwareDateTime{wall, now.offset_s, std::nullopt};
  }
  return t;
}

// The card starts without a parent and gets one from the column's layout. It is returned so that
// the caller can still change it, as the opened notes do.
TaskCard* add_card(QVBoxLayout* column, const models::Task& t, const std::optional<models::Genre>& genre,
                   const TaskCardOptions& options = {}) {
  auto* card = new TaskCard(t, genre, nullptr, options);
  card->setFixedWidth(CARD_W);
  column->addWidget(card);
  return card;
}

QWidget* gallery(bool tahoe, bool compact) {
  // The driver runs without the core library beside it: the time texts come from the same
  // rules in process.
  const auto in_process = corebridge::force(std::string(corebridge::kTwinMode));
  // Density is shared state that the cards and the gap below read, so it is set before either and
  // put back at the end.
  task_card::set_density(compact ? std::optional<std::string>("compact") : std::nullopt);
  auto* w = new LookBackdrop(tahoe);
  const models::Genre work = list("Work", "#81C784");
  const models::Genre home = list("Home", "#F06292");
  const int gap = task_card::density().gap;

  auto* row = new QHBoxLayout(w);
  row->setContentsMargins(24, 20, 24, 20);
  row->setSpacing(28);
  auto* kinds = new QVBoxLayout;
  kinds->setSpacing(gap);
  auto* more = new QVBoxLayout;
  more->setSpacing(gap);
  row->addLayout(kinds);
  row->addLayout(more);
  row->addStretch();

  kinds->addWidget(caption(QStringLiteral("Each kind: plain, overdue, project, session, done, deletable")));
  models::Task plain = task("a", "Call the landlord about the heating", 15, 30);
  plain.description = "Ask about the radiator in the bedroom.";
  add_card(kinds, plain, home);
  models::Task late = task("b", "Submit the expense report", 45, -50);
  late.strikes = 2;
  add_card(kinds, late, work);
  models::Task project = task("c", "Thesis chapter three", 600, 24 * 6);
  project.is_project = true;
  // The card is told its progress, not left to work it out, so the figures must agree: 40 % of 600
  // minutes done leaves 360.
  add_card(kinds, project, work, {.project_percent = 40, .project_remaining = 360, .session_count = 3});
  models::Task session = task("d", "Project Worktime: Thesis chapter three", 120, 24);
  // The parent is the project above, and "#2" and "2 of 3" fit its session count of 3.
  session.parent_id = "c";
  add_card(
      kinds, session, work,
      {.show_genre = false, .heading = QStringLiteral("#2 Thesis chapter three"), .badge = QStringLiteral("2 of 3")});
  models::Task done = task("e", "Book the train tickets", 10, -30);
  // Completed, yet past its due time and with a strike, so the picture shows how a done card
  // treats both.
  done.completed = true;
  done.strikes = 1;
  add_card(kinds, done, home);
  models::Task missing = task("f", "A task whose list is gone, with a title long enough to wrap", 90);
  add_card(kinds, missing, std::nullopt, {.deletable = true});
  kinds->addStretch();

  more->addWidget(caption(QStringLiteral("Notes opened")));
  models::Task notes = task("g", "Plan the team offsite", 60, 72);
  notes.description =
      "Pick two dates that work for everyone. Then ask the venue at "
      "https://example.com/venues/lakeside?rooms=2&nights=1 for a quote.\n\nBudget: keep it under the "
      "figure we agreed last spring, including travel and the dinner on the first evening.";
  TaskCard* opened = add_card(more, notes, work);
  // Opened once the width is fixed, so the notes wrap at the card's 380 px.
  opened->toggle_details();

  more->addWidget(caption(QStringLiteral("Menu open")));
  // The ring shows only while the menu runs: take the card's picture then, beside the menu's.
  // A child, so its height follows its width as in a list, not its top-level minimum.
  QWidget host;
  // Declared after host, so it is destroyed first and leaves its parent. The other way round, host
  // would try to delete a child that lives on the stack.
  TaskCard ringed(late, work, &host);
  // The card is never shown, so its style has to be applied by hand before its height is measured.
  ringed.ensurePolished();
  ringed.resize(CARD_W, std::max(ringed.heightForWidth(CARD_W), ringed.density().min_height));
  QPixmap card_shot, menu_shot;
  // Stands in for running the menu, which would wait for a user. It takes both pictures while the
  // card believes its menu is open, then reports that nothing was chosen.
  const auto previous = TaskCard::set_menu_runner([&](QMenu& menu, const QPoint&) -> QAction* {
    card_shot = ringed.grab();
    menu.adjustSize();
    // popup returns at once, so the picture can be taken on the lines that follow.
    menu.popup(QPoint(-2000, -2000));
    // Highlights the third entry; with fewer than three, value() gives null and nothing is
    // highlighted.
    menu.setActiveAction(menu.actions().value(2));
    menu_shot = menu.grab();
    menu.hide();
    return nullptr;
  });
  // sendEvent delivers before it returns, so the event can live on the stack and the pictures are
  // ready for the labels below.
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(40, 20), QPoint(40, 20));
  QApplication::sendEvent(&ringed, &event);
  // The runner refers to locals of this function, so it must not stay installed after the return.
  TaskCard::set_menu_runner(previous);
  auto* shot = new QLabel;
  shot->setAttribute(Qt::WA_TranslucentBackground);
  shot->setPixmap(card_shot);
  more->addWidget(shot);
  auto* menu_label = new QLabel;
  menu_label->setAttribute(Qt::WA_TranslucentBackground);
  menu_label->setPixmap(menu_shot);
  more->addWidget(menu_label);
  more->addStretch();

  // Back to the default, or the next picture would inherit this density.
  task_card::set_density(std::nullopt);
  // Two 380 px columns, the 28 px between them and the margins take 836 of the 900 px. The floor
  // of 200 also covers a layout that reports -1 for its height.
  w->resize(900, std::max(row->heightForWidth(900), 200));
  return w;
}

}  // namespace

void add_task_card_states(Registry& states) {
  // Four states, from task-cards-relaxed-tahoe to task-cards-compact-minimal. The builders copy
  // both flags because they run after the loops have ended.
  for (bool compact : {false, true})
    for (bool tahoe : {true, false})
      states.push_back({QStringLiteral("task-cards-%1-%2")
                            .arg(compact ? QStringLiteral("compact") : QStringLiteral("relaxed"),
                                 tahoe ? QStringLiteral("tahoe") : QStringLiteral("minimal")),
                        false, [tahoe, compact] { return gallery(tahoe, compact); }});
}

}  // namespace shots
