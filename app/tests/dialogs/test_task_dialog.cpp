// The task sheet: the Save checks and where they leave the focus, the values it hands back for
// each kind of task, its first values, and the push link of an overdue task.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

#include "dialogs/task_dialog.h"
#include "rules/projects.h"
#include "tests/dialogs/dialog_test_support.h"
#include "widgets/forms/date_field.h"
#include "widgets/forms/round_combo.h"
#include "widgets/forms/time_field.h"

namespace {

using dialog_testing::at;
using dialog_testing::genre;

// Opens the task sheet directly, without the factory, and drives it through its widgets and its
// _accept and _nudge_week steps. Most tests are tables: each row builds a sheet from a task and a
// planned flag, changes a field or two, and compares the warnings, the values() handed back or the
// push link. The fixture supplies two lists and a task to vary, and the preferences and clock it
// inherits decide the first values. Tests that need another preference or zone set it before
// building the sheet, which reads them for its first values.
class TaskDialogTest : public dialog_testing::SheetTest {
 protected:
  std::vector<models::Genre> lists = {genre("g1", "Inbox"), genre("g2", "Work")};

  // A null due gives an undated task. The list is g2, the second one, so a sheet that wrongly fell
  // back to the first list would show up as g1.
  models::Task task(const char* due = nullptr) {
    models::Task t;
    t.id = "t1";
    t.title = "Write report";
    t.description = "Draft first";
    t.minutes = 90;
    t.genre_id = "g2";
    if (due) t.due_at = at(due);
    return t;
  }
};

// This character takes two UTF-16 units, so emoji(1000) has a QString length of 2000. That tells a
// limit counted in characters from one counted in QString units.
QString emoji(int n) {
  QString s;
  for (int i = 0; i < n; ++i) s += QString::fromUcs4(U"\U0001F600", 1);
  return s;
}

TEST_F(TaskDialogTest, SaveChecksWarnAndKeepTheSheetOpen) {
  struct Case {
    const char* what;
    std::function<void(dialogs::TaskDialog&)> fill;
    bool with_lists;
    QString warning;  // empty: Save accepts
    bool focus_notes;
  };
  // Each limit is tried at its edge. 1,000 emoji with spaces around them are accepted, so the ends
  // are trimmed before counting and each emoji counts as one. 50,000 letters plus a line break
  // pass for the same reason, while one more letter or emoji is refused.
  const std::vector<Case> cases = {
      {"blank title", [](auto& d) { d.title_edit->setText(QStringLiteral(" \t ")); }, true,
       QStringLiteral("A title is required."), false},
      {"1,000 emoji", [](auto& d) { d.title_edit->setText(QStringLiteral("  ") + emoji(1000) + QStringLiteral(" ")); },
       true, QString(), false},
      {"1,001 emoji", [](auto& d) { d.title_edit->setText(emoji(1001)); }, true,
       QStringLiteral("A title can be up to 1,000 characters. Shorten it to save."), false},
      {"50,000 notes", [](auto& d) { d.description->setPlainText(QString(50000, QChar('n')) + "\n"); }, true, QString(),
       false},
      {"50,001 notes", [](auto& d) { d.description->setPlainText(QString(50001, QChar('n'))); }, true,
       QStringLiteral("Notes can be up to 50,000 characters. Shorten them to save."), true},
      {"no lists", [](auto&) {}, false, QStringLiteral("Create a list before adding a task."), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dialogs::TaskDialog d(&window, c.with_lists ? lists : std::vector<models::Genre>{}, {.task = task()});
    c.fill(d);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    // The focus starts in the notes, so a refused title has to move it to the title field to pass.
    d.description->setFocus();
    const std::vector<QString> shown = dialog_testing::warnings_of([&] { d._accept(); });
    // An accepted sheet is finished, so the checks for a sheet that stayed open are skipped.
    if (c.warning.isEmpty()) {
      EXPECT_TRUE(shown.empty());
      EXPECT_EQ(d.result(), QDialog::Accepted);
      continue;
    }
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], c.warning);
    EXPECT_TRUE(d.isVisible());
    EXPECT_NE(d.result(), QDialog::Accepted);
    // Without lists there is no field to send the user to, so the focus isn't checked.
    if (c.with_lists) {
      EXPECT_EQ(d.focusWidget(), c.focus_notes ? static_cast<QWidget*>(d.description) : d.title_edit);
    }
  }
}

TEST_F(TaskDialogTest, TheTitleTakesTwiceItsLimitWhileTyping) {
  dialogs::TaskDialog d(&window, lists, {.task = task()});
  // The existing title would use up part of the room the emoji are measured against.
  d.title_edit->clear();
  // 2,001 emoji are 4,002 units and 2,000 remain, so the field holds 4,000 units. Typing can
  // therefore run past the 1,000 characters Save allows, and the warning, not the field, enforces
  // that limit.
  d.title_edit->insert(emoji(2001));
  EXPECT_EQ(d.title_edit->text(), emoji(2000));
}

TEST_F(TaskDialogTest, ValuesLeaveOutWhatTheSheetDoesNotDecide) {
  prefs["due_time"] = "18:30";
  models::Task project = task("2026-03-10T09:00:00+05:00");
  project.is_project = true;
  models::Task undated_project = task();
  undated_project.is_project = true;
  models::Task session = task("2026-03-10T09:00:00+00:00");
  // The title is stored in its work session form, but the sheet at the end of this test must show
  // just "Thesis", read-only.
  session.title = projects::worktime_title(std::string("Thesis"));
  session.parent_id = "p1";
  session.is_project = true;  // never handed back for a session
  models::Task elsewhere = task();
  // Matches neither list, so the sheet falls back to the first one, g1.
  elsewhere.genre_id = "gone";

  struct Case {
    const char* what;
    models::Task task;
    bool planned;
    std::function<void(dialogs::TaskDialog&)> change;
    bool has_title, has_minutes, has_due;
    // due_at is two optionals deep. An absent outer one means the sheet doesn't decide the due; a
    // present outer one holding none means the due is cleared. has_due tests the outer level and
    // due_iso the inner.
    std::optional<std::string> due_iso;  // when "due_at" is there: its value, none for cleared
    std::string genre_id;
    bool is_project;
  };
  // In the first row 09:00 at +05:00 comes back as 09:00 at +00:00: the wall clock is kept and the
  // local offset attached, where converting the instant would give 04:00. A planned project hands
  // back neither minutes nor a due, and a work session no title. The undated task that gets ticked
  // takes the next day at the 18:30 preference.
  const std::vector<Case> cases = {
      {"a dated task keeps its wall clock",
       task("2026-03-10T09:00:00+05:00"),
       false,
       {},
       true,
       true,
       true,
       "2026-03-10T09:00:00+00:00",
       "g2",
       false},
      {"a planned project", project, true, {}, true, false, false, std::nullopt, "g2", true},
      {"a planned project without a due", undated_project, true, {}, true, false, false, std::nullopt, "g2", true},
      {"a project not yet planned", project, false, {}, true, true, true, "2026-03-10T09:00:00+00:00", "g2", true},
      {"a work session", session, false, {}, false, true, true, "2026-03-10T09:00:00+00:00", "g2", false},
      {"due unticked", task("2026-03-10T09:00:00+00:00"), false, [](auto& d) { d.has_due->setChecked(false); }, true,
       true, true, std::nullopt, "g2", false},
      {"pushed, then unticked", task("2026-03-01T09:00:00+00:00"), false,
       [](auto& d) {
         // The push moves the date first, and unticking must still win, leaving the due cleared.
         d._nudge_week();
         d.has_due->setChecked(false);
       },
       true, true, true, std::nullopt, "g2", false},
      {"an undated task ticked", task(), false, [](auto& d) { d.has_due->setChecked(true); }, true, true, true,
       "2026-03-05T18:30:00+00:00", "g2", false},
      {"an unknown list", elsewhere, false, {}, true, true, true, std::nullopt, "g1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dialogs::TaskDialog d(&window, lists, {.task = c.task, .planned = c.planned});
    // Rows with {} hold an empty function, and calling that would throw.
    if (c.change) c.change(d);
    const project_dialogs::TaskValues v = d.values();
    EXPECT_EQ(v.title.has_value(), c.has_title);
    if (v.title) {
      EXPECT_EQ(*v.title, "Write report");
    }
    EXPECT_EQ(v.minutes.has_value(), c.has_minutes);
    // Fatal on a mismatch, because the value is dereferenced next.
    ASSERT_EQ(v.due_at.has_value(), c.has_due);
    if (v.due_at) {
      EXPECT_EQ(timefmt::to_iso(*v.due_at), c.due_iso);
    }
    EXPECT_EQ(v.genre_id, c.genre_id);
    EXPECT_EQ(v.is_project, c.is_project);
    EXPECT_EQ(v.description, "Draft first");
    EXPECT_EQ(d.minutes->isEnabled(), !c.planned);
    EXPECT_EQ(d.due->isEnabled(), !c.planned && d.has_due->isChecked());
    // This holds for the undated planned project too: its box is ticked and locked though the task
    // has no due, and the effort field carries a tooltip while disabled.
    if (c.planned) {
      EXPECT_TRUE(d.has_due->isChecked());
      EXPECT_FALSE(d.has_due->isEnabled());
      EXPECT_FALSE(d.minutes->toolTip().isEmpty());
    }
  }
  dialogs::TaskDialog s(&window, lists, {.task = session});
  EXPECT_TRUE(s.title_edit->isReadOnly());
  EXPECT_EQ(s.title_edit->text(), QStringLiteral("Thesis"));
  EXPECT_FALSE(s.project_box->isEnabled());
}

TEST_F(TaskDialogTest, FirstValues) {
  prefs["due_time"] = "18:30";
  prefs["default_minutes"] = "45";
  dialogs::TaskDialog undated(&window, lists, {.task = task()});
  EXPECT_FALSE(undated.has_due->isChecked());
  EXPECT_FALSE(undated.due->isEnabled());
  // The unticked field already holds the date that ticking would use: the day after the fixed
  // clock's, at the preferred time.
  EXPECT_EQ(undated.due->dateTime(), QDateTime(QDate(2026, 3, 5), QTime(18, 30)));
  EXPECT_EQ(undated.genre_combo->currentData().toString(), QStringLiteral("g2"));
  EXPECT_EQ(undated.minutes->value(), 90);
  EXPECT_EQ(undated.windowTitle(), QStringLiteral("Edit Task"));

  dialogs::TaskDialog added(&window, lists, {.default_genre_id = "g2"});
  EXPECT_EQ(added.windowTitle(), QStringLiteral("Add Task"));
  EXPECT_TRUE(added.has_due->isChecked());
  // An added task starts on the same day at 18:00, not at the 18:30 set above, while its 45
  // minutes do come from the preference.
  EXPECT_EQ(added.due->dateTime(), QDateTime(QDate(2026, 3, 4), QTime(18, 0)));
  EXPECT_EQ(added.minutes->value(), 45);
  EXPECT_EQ(added.genre_combo->currentData().toString(), QStringLiteral("g2"));
  EXPECT_TRUE(added.title_edit->text().isEmpty());
  EXPECT_EQ(added.push_link, nullptr);
}

TEST_F(TaskDialogTest, ThePushLinkShowsOnlyForAnOpenOverdueTask) {
  models::Task completed = task("2026-03-01T14:00:00+00:00");
  completed.completed = true;
  models::Task project = task("2026-03-01T14:00:00+00:00");
  project.is_project = true;
  struct Case {
    const char* what;
    std::optional<models::Task> task;
    bool planned;
    bool shown;
  };
  // The two dues on 4 March bracket the fixed clock: 11:00 has passed and 13:00 hasn't. The
  // project appears twice with the same past due, so only the planned flag decides between its
  // rows.
  const std::vector<Case> cases = {
      {"no due", task(), false, false},
      {"completed", completed, false, false},
      {"not yet due", task("2026-03-04T13:00:00+00:00"), false, false},
      {"planned", project, true, false},
      {"an open project, not planned", project, false, true},
      {"overdue", task("2026-03-04T11:00:00+00:00"), false, true},
      {"a new task", std::nullopt, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dialogs::TaskDialog d(&window, lists, {.task = c.task, .planned = c.planned});
    EXPECT_EQ(d.push_link != nullptr, c.shown);
  }
}

TEST_F(TaskDialogTest, EachPushClickMovesTheDateByThePushLength) {
  prefs["push_days"] = "3";
  dialogs::TaskDialog d(&window, lists, {.task = task("2026-03-01T14:30:00+00:00")});
  ASSERT_NE(d.push_link, nullptr);
  EXPECT_EQ(d.push_link->text(), QStringLiteral("Push 3 days"));
  EXPECT_EQ(d.push_link->objectName(), QStringLiteral("link"));
  d.push_link->click();
  d.push_link->click();
  // Each click adds to the date in the field, not to today: 1 March becomes the 4th, then the 7th,
  // and 14:30 stays.
  EXPECT_EQ(d.due->dateTime(), QDateTime(QDate(2026, 3, 7), QTime(14, 30)));
  EXPECT_TRUE(d.push_link->isVisible() || !d.isVisible());
  EXPECT_EQ(timefmt::to_iso(**d.values().due_at), "2026-03-07T14:30:00+00:00");
}

TEST_F(TaskDialogTest, APushAcrossTheClockChangeKeepsNineOClock) {
  // The fixture's clock is given up first, so that this test can put its own zone and time in
  // place.
  clock.reset();
  timefmt_testing::ScopedTz zone("America/New_York");
  timefmt_testing::ScopedClock now("2026-03-06T12:00:00-05:00");
  dialogs::TaskDialog d(&window, lists, {.task = task("2026-03-05T09:00:00-05:00")});
  ASSERT_NE(d.push_link, nullptr);
  d.push_link->click();
  const timefmt::AwareDateTime pushed = **d.values().due_at;
  // Seven days on from 5 March crosses the change of 8 March, so the offset goes from -05:00 to
  // -04:00. Adding 168 elapsed hours would have given 10:00.
  EXPECT_EQ(timefmt::to_iso(pushed), "2026-03-12T09:00:00-04:00");
  EXPECT_TRUE(timefmt::is_date_only(pushed));
}

}  // namespace

// By keyboard alone: Tab from the title reaches every field and both buttons and comes back,
// Shift+Tab walks the same road back, and the notes take no tab character from Tab, Shift+Tab
// or Ctrl+Tab.
TEST_F(TaskDialogTest, TabWalksEveryFieldAndButtonAndTheNotesKeepNoTab) {
  // This due is still ahead of the fixed clock, so there is no push link to add a stop to the
  // road.
  dialogs::TaskDialog d(&window, lists, {.task = task("2026-03-04T13:00:00+00:00")});
  d.show();
  QApplication::setActiveWindow(&d);
  // The application has no focus widget until the window is active, and the key presses below are
  // sent to that widget.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
  QPushButton* cancel = nullptr;
  QPushButton* save = nullptr;
  for (QPushButton* button : d.findChildren<QPushButton*>()) {
    if (button->text() == QStringLiteral("Cancel")) cancel = button;
    if (button->text() == QStringLiteral("Save")) save = button;
  }
  ASSERT_TRUE(cancel && save);
  const std::vector<std::pair<QString, QWidget*>> parts = {
      {"title", d.title_edit}, {"notes", d.description}, {"list", d.genre_combo}, {"effort", d.minutes},
      {"due", d.has_due},      {"due date", d.due},      {"project", d.project_box}, {"Cancel", cancel},
      {"Save", save}};
  // A compound field may put the focus on a child, so a part also matches when it is an ancestor
  // of the focused widget. A stop outside the list returns its class name, which then shows up in
  // the compared road.
  const auto part_at = [&] {
    QWidget* focus = QApplication::focusWidget();
    for (const auto& [name, part] : parts)
      if (focus == part || part->isAncestorOf(focus)) return name;
    return focus ? QString::fromLatin1(focus->metaObject()->className()) : QStringLiteral("nothing");
  };
  // The parts in the order the keyboard reaches them; a part of several stops counts once.
  const auto road = [&](Qt::Key key) {
    d.title_edit->setFocus(Qt::TabFocusReason);
    QStringList parts_met{part_at()};
    // Thirty presses leave room for parts with several stops, and they end the walk if the focus
    // never gets back to the title.
    for (int i = 0; i < 30; ++i) {
      QTest::keyClick(QApplication::focusWidget(), key);
      const QString at = part_at();
      if (at == QStringLiteral("title")) break;
      if (parts_met.back() != at) parts_met << at;
    }
    return parts_met.join(" | ").toStdString();
  };
  EXPECT_EQ(road(Qt::Key_Tab), "title | notes | list | effort | due | due date | project | Cancel | Save");
  EXPECT_EQ(road(Qt::Key_Backtab), "title | Save | Cancel | project | due date | due | effort | list | notes");

  for (const auto& [key, modifiers] : std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>>{
           {Qt::Key_Tab, Qt::NoModifier}, {Qt::Key_Backtab, Qt::ShiftModifier}, {Qt::Key_Tab, Qt::ControlModifier}}) {
    // Any of these keys may move the focus away, so the notes get it back before each one. The
    // text is compared once after all three, as a tab from any of them would remain in it.
    d.description->setFocus(Qt::TabFocusReason);
    QTest::keyClick(d.description, key, modifiers);
  }
  EXPECT_EQ(d.description->toPlainText(), QStringLiteral("Draft first"));
}
