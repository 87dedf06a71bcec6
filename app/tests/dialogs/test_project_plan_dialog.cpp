// The project planner: how its fields keep in step, the preview and its chips and its stop on
// Tab's road, the first due day, the past-due warning, and the running application's factory
// splitting a project on Save.
#include <QApplication>
#include <QGridLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>

#include "dialogs/project_plan_dialog.h"
#include "dialogs/sheet_factory.h"
#include "rules/project_actions.h"
#include "tests/dialogs/dialog_test_support.h"
#include "tests/support/tab_focus.h"
#include "tests/support/test_store_support.h"
#include "widgets/controls.h"
#include "widgets/forms/date_field.h"
#include "widgets/forms/days_field.h"
#include "widgets/forms/form_card.h"
#include "widgets/forms/segmented.h"
#include "widgets/forms/stepper.h"
#include "widgets/forms/time_field.h"
#include "widgets/forms/weekday_bar.h"
#include "widgets/key_focus.h"

namespace {

using dialog_testing::at;

// Monday 2 March 2026, noon, in UTC; the due-time preference unset (23:59).
class PlanTest : public dialog_testing::SheetTest {
 protected:
  // Runs after the base set-up so that this fixed time is the one in force. The old clock is
  // released before the new one is made.
  void SetUp() override {
    SheetTest::SetUp();
    clock.reset();
    clock.emplace("2026-03-02T12:00:00+00:00");
  }
  // A null due leaves due_at unset, so the sheet has to choose the first due day itself.
  std::unique_ptr<dialogs::ProjectPlanDialog> plan(std::int64_t minutes, const char* due = nullptr,
                                                   std::int64_t completed = 0) {
    return std::make_unique<dialogs::ProjectPlanDialog>(
        &window, dialogs::PlanOptions{.title = "Thesis",
                                      .total_minutes = minutes,
                                      .due_at = due ? std::optional(at(due)) : std::nullopt,
                                      .completed_minutes = completed});
  }
};

// Drops the start of each session and keeps its length, in the sheet's order.
std::vector<std::int64_t> minutes_of(const dialogs::ProjectPlanDialog& d) {
  std::vector<std::int64_t> out;
  for (const auto& [start, minutes] : d.sessions()) out.push_back(minutes);
  return out;
}

// The cast gives null for layout items that are not chips, so these are passed over. A closing "+2
// more" is a chip too and is returned with the rest.
std::vector<QString> chips_of(const dialogs::ProjectPlanDialog& d) {
  std::vector<QString> out;
  for (int i = 0; i < d._chip_layout->count(); ++i)
    if (auto* chip = qobject_cast<ChipButton*>(d._chip_layout->itemAt(i)->widget())) out.push_back(chip->text());
  return out;
}

// Setting the days works out the hours, and setting the hours works out the days. The share per
// day is rounded up to a quarter of an hour, so the last session may be shorter and fewer days may
// be enough than were asked for.
TEST_F(PlanTest, FieldsKeepInStep) {
  struct Case {
    const char* what;
    std::int64_t effort;
    const char* due;
    // Run on the opened sheet. When empty, the values the sheet opens with are checked.
    std::function<void(dialogs::ProjectPlanDialog&)> change;
    // What the two fields must show after the change. Hours stop at 24.0 even when one day has to
    // take 3000 minutes; the session still holds them all.
    double days, hours;
    // Full shares first, then what is left: 600 minutes at 78 a day are seven sessions of 78,
    // which make 546, and one of 54.
    std::vector<std::int64_t> sessions;
    // Hours are shown to one decimal place: 100 minutes are 1.7 and 130 are 2.2.
    QString preview;
  };
  // 100 over 3 days is 33.3 minutes, rounded up to 45, so 45 + 45 leaves 10. 130 over 4 is 32.5,
  // again 45, and three such days already hold 135, so the days drop to 3. Typing 0.5 h with four
  // days to the due date gives only 120 of 130 minutes, so the hours rise to 0.75 while the days
  // stay at 4. Likewise 1.0 h over three days is too little for 600: 200 a day becomes 210, or 3.5
  // h.
  const std::vector<Case> cases = {
      {"600 minutes in 10 days",
       600,
       "2026-03-12T17:00:00+00:00",
       {},
       5,
       2.0,
       {120, 120, 120, 120, 120},
       QStringLiteral("5 work sessions · 10 hours")},
      {"100 over 3",
       100,
       "2026-03-12T17:00:00+00:00",
       [](auto& d) { d.days->setValue(3); },
       3,
       0.75,
       {45, 45, 10},
       QStringLiteral("3 work sessions · 1.7 hours")},
      {"130 over 4 snaps to 3",
       130,
       "2026-03-12T17:00:00+00:00",
       [](auto& d) { d.days->setValue(4); },
       3,
       0.75,
       {45, 45, 40},
       QStringLiteral("3 work sessions · 2.2 hours")},
      {"130 with 4 days and 0.5 h typed",
       130,
       "2026-03-05T17:00:00+00:00",
       [](auto& d) { d.hours_per_day->setValue(0.5); },
       4,
       0.75,
       {45, 45, 40},
       QStringLiteral("3 work sessions · 2.2 hours")},
      {"hours too low for the days",
       600,
       "2026-03-04T17:00:00+00:00",
       [](auto& d) { d.hours_per_day->setValue(1.0); },
       3,
       3.5,
       {210, 210, 180},
       QStringLiteral("3 work sessions · 10 hours")},
      {"hours that fit stay typed",
       600,
       "2026-03-12T17:00:00+00:00",
       [](auto& d) { d.hours_per_day->setValue(1.3); },
       8,
       1.3,
       {78, 78, 78, 78, 78, 78, 78, 54},
       QStringLiteral("8 work sessions · 10 hours")},
      {"3000 minutes on one day",
       3000,
       "2026-03-02T18:00:00+00:00",
       {},
       1,
       24.0,
       {3000},
       QStringLiteral("1 work session · 50 hours")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto d = plan(c.effort, c.due);
    // An empty std::function throws when called, so the cases without a change skip it.
    if (c.change) c.change(*d);
    EXPECT_EQ(d->days->value(), c.days);
    EXPECT_DOUBLE_EQ(d->hours_per_day->value(), c.hours);
    EXPECT_EQ(minutes_of(*d), c.sessions);
    EXPECT_EQ(d->preview->text(), c.preview);
    // The fields set each other, so the mark that a round is under way must be cleared once the
    // change is done.
    EXPECT_FALSE(d->syncing());
  }
}

TEST_F(PlanTest, TheControlsShareOneLeftEdge) {
  auto d = plan(600, "2026-03-06T23:59:00+00:00");
  d->show();
  // Positions and widths are final only after the layout has run.
  QCoreApplication::processEvents();
  const QWidget* controls[] = {d->total, d->due, d->weekday_bar, d->work_days, d->days, d->hours_per_day, d->start_mode};
  // x() is relative to a widget's own parent, so every control is mapped into the sheet before it
  // is compared. The total field sets both edges.
  const int left = d->total->mapTo(d.get(), QPoint()).x();
  const int right = left + d->total->width();
  for (const QWidget* control : controls) {
    SCOPED_TRACE(control->metaObject()->className());
    EXPECT_EQ(control->mapTo(d.get(), QPoint()).x(), left);
    EXPECT_EQ(control->mapTo(d.get(), QPoint()).x() + control->width(), right);
  }
}

TEST_F(PlanTest, APastDueDatePutsEverythingOnToday) {
  // Opens on a date that is still ahead, so the warning has to come from the edit that follows.
  auto d = plan(300, "2026-03-12T17:00:00+00:00");
  d->due->setDateTime(QDateTime(QDate(2026, 2, 20), QTime(23, 59)));
  EXPECT_EQ(d->warning->text(), QStringLiteral("That date has passed, so everything will be scheduled for today."));
  EXPECT_FALSE(d->warning->isHidden());
  // With only today left, the days field cannot be raised above one.
  EXPECT_EQ(d->days->maximum(), 1);
  const auto sessions = d->sessions();
  ASSERT_EQ(sessions.size(), 1u);
  // The first ten characters of the ISO text are the date; the time of day is left open.
  EXPECT_EQ(timefmt::to_iso(sessions[0].first).substr(0, 10), "2026-03-02");
  EXPECT_EQ(sessions[0].second, 300);
  // Today at 23:59 is still ahead of the noon clock, so the day counts as not passed. The warning
  // must lose its text as well as be hidden.
  d->due->setDateTime(QDateTime(QDate(2026, 3, 2), QTime(23, 59)));
  EXPECT_TRUE(d->warning->isHidden());
  EXPECT_TRUE(d->warning->text().isEmpty());
}

TEST_F(PlanTest, TheFirstDueDay) {
  struct Case {
    std::int64_t effort;
    const char* due;
    const char* due_time;  // the preference; nothing: unset
    const char* want;
  };
  // Without a due date, 300 minutes get three days after today and 30 minutes get one. A day
  // already past is treated like no date. Today is kept even though 08:00 is over, and takes its
  // time from the preference. 09:15 at +05:00 is 04:15 in UTC, still the 20th, and its time gives
  // way to the preference as well.
  const std::vector<Case> cases = {
      {300, nullptr, nullptr, "2026-03-05T23:59:00+00:00"},
      {30, nullptr, nullptr, "2026-03-03T23:59:00+00:00"},
      {300, "2026-02-01T10:00:00+00:00", nullptr, "2026-03-05T23:59:00+00:00"},
      {300, "2026-03-02T08:00:00+00:00", "18:30", "2026-03-02T18:30:00+00:00"},
      {300, "2026-03-20T09:15:00+05:00", "07:05", "2026-03-20T07:05:00+00:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    // Clears the preference set by an earlier case, so that an unset one really falls back to
    // 23:59.
    prefs.erase("due_time");
    if (c.due_time) prefs["due_time"] = c.due_time;
    auto d = plan(c.effort, c.due);
    EXPECT_EQ(timefmt::to_iso(d->due_at()), c.want);
    // The field edits the day only, as the time comes from the preference.
    EXPECT_FALSE(d->due->with_time());
  }
}

TEST_F(PlanTest, ChipsShowTheFirstSessionsAndHowManyMore) {
  auto six = plan(600, "2026-03-12T17:00:00+00:00");
  // 600 over 6 is 100 minutes, rounded up to 105. Five of these make 525 and leave 75, so there
  // are still six sessions.
  six->days->setValue(6);
  EXPECT_EQ(six->sessions().size(), 6u);
  EXPECT_EQ(chips_of(*six).size(), 6u);
  int row = -1, column = -1, span = 0;
  // Both spans go to the same variable because neither is looked at. Item 5 at row 1, column 2
  // means three chips to a row.
  six->_chip_layout->getItemPosition(5, &row, &column, &span, &span);
  EXPECT_EQ(row, 1);
  EXPECT_EQ(column, 2);

  auto seven = plan(700, "2026-03-12T17:00:00+00:00");
  // 700 over 7 gives 105 a day: six sessions make 630 and a seventh takes 70. That is one more
  // than the six places.
  seven->days->setValue(7);
  ASSERT_EQ(seven->sessions().size(), 7u);
  const auto texts = chips_of(*seven);
  ASSERT_EQ(texts.size(), 6u);
  // The last place goes to the count, so five sessions are shown and two are summed up: 5 + 2 = 7.
  EXPECT_EQ(texts.back(), QStringLiteral("+2 more"));
  // The chips only display. They must not take clicks, focus or a checked state from the controls
  // around them.
  for (auto* chip : seven->_chip_host->findChildren<ChipButton*>()) {
    EXPECT_TRUE(chip->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(chip->focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(chip->isCheckable());
  }

  // One session is enough, and it is put on the due day itself, Monday the 9th.
  auto one = plan(90, "2026-03-09T17:00:00+00:00");
  EXPECT_EQ(chips_of(*one), std::vector<QString>{QStringLiteral("Mon 9  ·  1h 30m")});
  EXPECT_EQ(one->preview->text(), QStringLiteral("1 work session · 1.5 hours"));
  // Starting today moves the session without changing a field.
  one->start_mode->setCurrentData(QStringLiteral("now"));
  one->_refresh_preview();
  EXPECT_EQ(chips_of(*one), std::vector<QString>{QStringLiteral("Mon 2  ·  1h 30m")});
  EXPECT_EQ(one->days->value(), 1);
}

// The preview's chips take no keys, so its card is the stop between the fields and the buttons:
// in a room too short for the body, Tab (or Backtab from the buttons) brings the sessions into
// view ringed, and while the card holds the keyboard the keys scroll the body.
TEST_F(PlanTest, TheSessionsAreAStopThatScrollsTheBody) {
  // Low enough that the sheet's body has to scroll; the assertion on its range below confirms it.
  window.resize(900, 460);
  auto d = plan(700, "2026-03-12T17:00:00+00:00");
  d->days->setValue(7);
  d->show();
  // focusWidget() needs an active window, and the checks below depend on it.
  QApplication::setActiveWindow(d.get());
  QCoreApplication::processEvents();
  auto* body = d->findChild<QScrollArea*>(QStringLiteral("sheetBody"));
  ASSERT_TRUE(body);
  QScrollBar* bar = body->verticalScrollBar();
  ASSERT_GT(bar->maximum(), bar->pageStep() / 2) << "the body scrolls in this room";
  QWidget* last = d->_chip_layout->itemAt(d->_chip_layout->count() - 1)->widget();
  // True only when the whole widget lies inside the viewport, so a chip cut off at the edge counts
  // as out of view.
  const auto in_view = [&](QWidget* w) {
    return body->viewport()->rect().contains(QRect(w->mapTo(body->viewport(), QPoint()), w->size()));
  };
  // The last chip has to start out of view, or the later check would not show that Tab scrolled to
  // it.
  ASSERT_FALSE(in_view(last));
  // The chips take no focus, so the card's accessible description has to carry the summary and
  // every chip's text, in order and joined by commas.
  QStringList said{d->preview->text()};
  for (const QString& chip : chips_of(*d)) said << chip;
  EXPECT_EQ(d->preview_card->accessibleDescription(), said.join(", "));

  app_testing::focus_by_tab(d->start_mode);
  app_testing::press_key(d->start_mode, Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), d->preview_card) << "Tab from the last field";
  EXPECT_TRUE(key_focus::ring_shown(d->preview_card));
  EXPECT_TRUE(in_view(last)) << "Tab brings the sessions into view";

  // Read once, before the keys move the bar, as the expected values are worked out from them.
  const int end = bar->maximum(), page = bar->pageStep(), line = bar->singleStep();
  // Each value starts from where the key before it left the bar, so the order cannot be changed.
  // After End, Up gives end - line, PageUp takes one page more but stops at 0, and Down adds a
  // line back, up to the end.
  const struct {
    Qt::Key key;
    int value;
  } steps[] = {{Qt::Key_Home, 0},
               {Qt::Key_PageDown, std::min(end, page)},
               {Qt::Key_End, end},
               {Qt::Key_Up, std::max(0, end - line)},
               {Qt::Key_PageUp, std::max(0, end - line - page)},
               {Qt::Key_Down, std::min(end, std::max(0, end - line - page) + line)}};
  for (const auto& step : steps) {
    SCOPED_TRACE(QKeySequence(step.key).toString().toStdString());
    app_testing::press_key(d->preview_card, step.key);
    EXPECT_EQ(bar->value(), step.value);
    EXPECT_EQ(QApplication::focusWidget(), d->preview_card) << "the keyboard stays";
  }

  app_testing::press_key(d->preview_card, Qt::Key_Tab);
  // The cast gives null if Tab landed on something other than a button, which the next assertion
  // catches.
  auto* cancel = qobject_cast<QPushButton*>(QApplication::focusWidget());
  ASSERT_TRUE(cancel && cancel->property("sheetCancel").toBool()) << "then the buttons";
  // Back to the top, so that Backtab has to scroll the sessions into view again.
  bar->setValue(0);
  app_testing::press_key(cancel, Qt::Key_Backtab);
  EXPECT_EQ(QApplication::focusWidget(), d->preview_card) << "Backtab from the buttons";
  EXPECT_TRUE(in_view(last));
}

TEST_F(PlanTest, FinishedWorkIsNamedAndOnlyTheRestIsPlanned) {
  auto fresh = plan(600);
  // The labels are searched by text, as their places depend on which of them are present.
  auto labels = dialog_testing::label_texts(fresh.get());
  EXPECT_NE(std::find(labels.begin(), labels.end(), QStringLiteral("Total effort")), labels.end());
  // 510 minutes remain and 90 are done. The 90 appear as 1.5 hours, and the effort field is named
  // for what remains.
  auto resplit = plan(510, nullptr, 90);
  labels = dialog_testing::label_texts(resplit.get());
  EXPECT_NE(std::find(labels.begin(), labels.end(), QStringLiteral("Remaining effort")), labels.end());
  EXPECT_NE(std::find(labels.begin(), labels.end(),
                      QStringLiteral("1.5 hours already finished, planning the remaining work only.")),
            labels.end());
  EXPECT_EQ(resplit->windowTitle(), QStringLiteral("Plan project"));
  EXPECT_EQ(labels.front(), QStringLiteral("Plan “Thesis”"));
  // A negative amount of finished work is taken as none.
  EXPECT_EQ(plan(600, nullptr, -5)->completed_minutes(), 0);
}

TEST_F(PlanTest, ADueLeavingTwoDaysDropsTheSpreadInOneRound) {
  auto d = plan(600, "2026-03-12T17:00:00+00:00");
  ASSERT_EQ(d->days->value(), 5);
  // The spies start after the sheet has opened, so they count only what the new due date sets off.
  QSignalSpy days_moved(d->days, &Stepper::valueChanged);
  QSignalSpy hours_moved(d->hours_per_day, &Stepper::valueChanged);
  // Due on the 3rd leaves today and tomorrow: 600 over 2 is 300 minutes, or 5 hours. One signal
  // from each field means that neither passed through a value in between.
  d->due->setDateTime(QDateTime(QDate(2026, 3, 3), QTime(23, 59)));
  EXPECT_EQ(d->days->value(), 2);
  EXPECT_EQ(d->hours_per_day->value(), 5.0);
  EXPECT_EQ(days_moved.count(), 1);
  EXPECT_EQ(hours_moved.count(), 1);
  // Skipping the 3rd leaves one day.
  d->work_days->flipped.insert(projects::Day{date::year(2026), date::month(3), date::day(3)});
  // Changing the set directly sends no signal, so the test sends it. Today alone then has to take
  // all 600 minutes, which is 10 hours.
  emit d->work_days->changed();
  EXPECT_EQ(d->days->value(), 1);
  EXPECT_EQ(d->hours_per_day->value(), 10.0);
}

class RunningPlanner : public store_testing::StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    // The sheet opens over this window, so it is given a size and is on screen before a test
    // starts.
    window.resize(800, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  // Members are destroyed in reverse order, so the window goes while the zone and the clock still
  // hold.
  timefmt_testing::ScopedTz tz{"UTC"};
  timefmt_testing::ScopedClock clock{"2026-03-02T12:00:00+00:00"};
  QWidget window;
};

TEST_F(RunningPlanner, SavePlanSplitsTheProject) {
  store::Store s;
  // The reader refers to the store, so the store is declared first and outlives the installed
  // sheets.
  dialogs::InstalledSheets sheets([&s] { return s.genres(); });
  store::NewTask t;
  // The list comes first because the task needs its id.
  t.genre_id = s.add_genre("Work").id;
  t.title = "Essay";
  t.minutes = 240;
  t.due_at = at("2026-03-06T17:00:00+00:00");
  const std::string id = s.add_task(t).id;
  bool opened = false;
  // Arranged before plan_project(), which waits for the sheet. The cast also shows that the
  // installed factory opened the planner and not some other sheet.
  dialog_testing::when_modal([&](QWidget* modal) {
    auto* d = qobject_cast<dialogs::ProjectPlanDialog*>(modal);
    ASSERT_NE(d, nullptr);
    opened = true;
    for (auto* b : d->findChildren<QPushButton*>())
      if (b->text() == QStringLiteral("Save plan")) b->click();
  });
  EXPECT_TRUE(project_actions::plan_project(&window, s, id));
  // Proves that the answer came through the sheet's own button.
  EXPECT_TRUE(opened);
  const auto sessions = s.work_sessions(id);
  // The sessions are read back from the store, not from the sheet. Together they must hold the
  // task's 240 minutes, and the plain task must have become a project.
  ASSERT_EQ(sessions.size(), 2u);
  EXPECT_EQ(sessions[0].minutes + sessions[1].minutes, 240);
  EXPECT_TRUE(s.task(id)->is_project);

  // Cancel writes nothing.
  dialog_testing::when_modal([](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); });
  EXPECT_FALSE(project_actions::plan_project(&window, s, id));
  // The two sessions are those of the first save: a cancelled plan neither adds to them nor clears
  // them.
  EXPECT_EQ(s.work_sessions(id).size(), 2u);
}

}  // namespace
