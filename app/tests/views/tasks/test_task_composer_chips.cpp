// The composer's chips, context, due, effort, list and submit under a fixed clock (Monday,
// March 2, 2026, 15:00), and a composer deleted while one of its popups runs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include <functional>

#include "tests/views/tasks/composer_test_support.h"
#include "views/tasks/composer_chips.h"
#include "widgets/controls.h"
#include "widgets/forms/time_field.h"
#include "widgets/forms/time_of_day_box.h"

namespace {

using composer_testing::ComposerTest;
using composer_testing::genre;
using composer_testing::ymd;

using Chips = ComposerTest;

// A missing due becomes the text "none", so a comparison fails with a readable message instead of
// reading an empty optional.
std::string wall(const std::optional<timefmt::AwareDateTime>& due) {
  return due ? timefmt::to_iso(*due) : std::string("none");
}

// Compares the whole text and returns the first match, or null when no button carries it.
QPushButton* button(QWidget* root, const QString& text) {
  for (auto* b : root->findChildren<QPushButton*>())
    if (b->text() == text) return b;
  return nullptr;
}

// Closes the popup that opens next, as a click outside it would; no later than `owner` lives.
void dismiss_next_popup(QObject* owner) {
  // Has to be armed before the click that opens the popup, since that click does not return until
  // the popup has closed. With `owner` as context, Qt drops the timer if the owner is destroyed
  // first.
  QTimer::singleShot(50, owner, [] {
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  });
}

// From today to two days ahead the first chip names the day and is checked: March 4 is two days
// on, hence "Day after". March 5 is three days on and March 1 is past, so for them the first chip
// falls back to an unchecked "Today" and the date chip shows the day.
TEST_F(Chips, DueChipsFollowTheDay) {
  meta_["due_time"] = "15:30";
  struct Case {
    std::optional<date::year_month_day> day;
    const char* soon;
    bool soon_checked;
    const char* date;
    bool date_checked;
    const char* tooltip;
  } cases[] = {
      {ymd(2026, 3, 2), "Today", true, "Date", false, "Mon, Mar 2 \xc2\xb7 3:30 PM"},
      {ymd(2026, 3, 3), "Tomorrow", true, "Date", false, "Tue, Mar 3 \xc2\xb7 3:30 PM"},
      {ymd(2026, 3, 4), "Day after", true, "Date", false, "Wed, Mar 4 \xc2\xb7 3:30 PM"},
      {ymd(2026, 3, 5), "Today", false, "Mar 5", true, "Thu, Mar 5 \xc2\xb7 3:30 PM"},
      {ymd(2026, 3, 1), "Today", false, "Mar 1", true, "Sun, Mar 1 \xc2\xb7 3:30 PM"},
      {std::nullopt, "Today", false, "Date", false, ""},
  };
  for (const auto& c : cases) {
    // A fresh composer per row, so the last row really is one that never had a day.
    TaskComposer composer;
    if (c.day) composer.set_day(*c.day);
    EXPECT_EQ(composer.soon_btn()->text(), c.soon);
    EXPECT_EQ(composer.soon_btn()->isChecked(), c.soon_checked);
    EXPECT_EQ(composer.date_chip()->text(), c.date);
    EXPECT_EQ(composer.date_chip()->isChecked(), c.date_checked);
    EXPECT_EQ(composer.date_chip()->toolTip(), QString::fromUtf8(c.tooltip));
  }
}

// The dates are compared as written, without converting to a common zone. In the first pair both
// say March 2 although the offsets lie 14 hours apart; in the second the times are one minute
// apart but the dates differ.
TEST_F(Chips, SameDayComparesWallDatesAsTheyStand) {
  const auto at = [](const char* iso) { return *timefmt::parse_iso(std::string_view(iso)); };
  EXPECT_TRUE(TaskComposer::_same_day(at("2026-03-02T23:30:00+09:00"), at("2026-03-02T00:10:00-05:00")));
  EXPECT_FALSE(TaskComposer::_same_day(at("2026-03-02T23:59:00+00:00"), at("2026-03-03T00:00:00+00:00")));
}

// Below 60 only minutes are shown, and whole hours drop the minutes. Otherwise the minutes take
// two digits: 65 is 1 h and 5 min, so "1h05". Hours are not turned into days: 1500 / 60 gives
// "25h".
TEST_F(Chips, EffortLabels) {
  const std::pair<int, const char*> cases[] = {{0, "0m"},    {59, "59m"},     {60, "1h"},    {61, "1h01"}, {65, "1h05"},
                                               {90, "1h30"}, {1439, "23h59"}, {1440, "24h"}, {1500, "25h"}};
  for (const auto& [minutes, label] : cases) EXPECT_EQ(TaskComposer::_minutes_label(minutes), label) << minutes;
}

// The chip is shown when there is a choice to make, that is with two lists and no lock. An id that
// matches none of the lists reads "List"; without an id the name of the first list is used.
TEST_F(Chips, TheListChip) {
  const std::vector<models::Genre> two = {genre("a", "Alpha"), genre("b", "Beta")};
  struct Case {
    std::vector<models::Genre> genres;
    std::optional<std::string> id;
    bool lock;
    const char* text;
    bool shown;
  } cases[] = {
      {two, "b", false, "Beta", true},
      {two, "zzz", false, "List", true},
      {{genre("a", "Alpha")}, std::nullopt, false, "Alpha", false},
      {two, "a", true, "Alpha", false},
  };
  for (const auto& c : cases) {
    composer_->set_context(c.genres, c.id, c.lock);
    EXPECT_EQ(composer_->list_btn()->text(), c.text);
    // isHidden() asks about the chip's own state. isVisible() would be false for all rows here,
    // because the window has not been shown.
    EXPECT_EQ(!composer_->list_btn()->isHidden(), c.shown) << c.text;
  }
  // Only a menu opens: the chip never takes a checked look.
  EXPECT_FALSE(composer_->list_btn()->isCheckable());
}

TEST_F(Chips, SetContext) {
  const auto a = genre("a", "Alpha"), b = genre("b", "Beta"), c = genre("c", "Gamma");
  struct Case {
    std::optional<std::string> before;
    std::vector<models::Genre> genres;
    std::optional<std::string> id;
    std::optional<std::string> after;
  } cases[] = {
      {std::nullopt, {}, std::nullopt, std::nullopt},  // no lists
      {"b", {a, b}, std::nullopt, "b"},                // kept while offered
      {"c", {a, b}, std::nullopt, "a"},                // else the first
      {"a", {a, b}, "zzz", "zzz"},                     // a named id, offered or not
      {"c", {a, b}, "", "a"},                          // an empty id counts as none
  };
  for (const auto& k : cases) {
    TaskComposer composer;
    // All three lists are offered first, so that `before` is a valid choice that the second call
    // can keep or drop.
    if (k.before) composer.set_context({a, b, c}, k.before, false);
    composer.set_context(k.genres, k.id, false);
    EXPECT_EQ(composer.genre_id(), k.after) << k.after.value_or("none");
  }
}

// With no "due_time" in the settings, the due falls on 23:59 of the chosen day.
TEST_F(Chips, SetDayWithoutAPreferenceIsTheDaysLastMinute) {
  composer_->set_day(ymd(2026, 3, 10));
  EXPECT_EQ(wall(composer_->due()), "2026-03-10T23:59:00+00:00");
}

// The clock stands at 15:00, so 9:00 today is six hours gone. The due stays on today all the same
// and is not pushed to tomorrow.
TEST_F(Chips, TodayIsTheDefaultTimeEvenWhenPast) {
  meta_["due_time"] = "9:00";
  composer_->_set_relative(0);
  EXPECT_EQ(wall(composer_->due()), "2026-03-02T09:00:00+00:00");
  composer_->_set_relative(1);
  EXPECT_EQ(wall(composer_->due()), "2026-03-03T09:00:00+00:00");
}

class ChipsInNewYork : public ComposerTest {
 protected:
  // Same wall time as the plain fixture, but in a zone that changes its offset on March 8, 2026.
  ChipsInNewYork() : ComposerTest("America/New_York", "2026-03-02T15:00:00-05:00") {}
};

// The due is built from the day and the wall time, and the offset is looked up for that day.
// Adding seven times 24 hours to March 2, 9:00 at -05:00 would give 10:00 at -04:00 instead.
TEST_F(ChipsInNewYork, ADayPastTheClockChangeKeepsItsWallClockAndOffset) {
  meta_["due_time"] = "9:00";
  composer_->set_day(ymd(2026, 3, 9));
  EXPECT_EQ(wall(composer_->due()), "2026-03-09T09:00:00-04:00");
  composer_->_set_relative(0);
  EXPECT_EQ(wall(composer_->due()), "2026-03-02T09:00:00-05:00");
}

TEST_F(Chips, TheDatePopupSavesATypedTime) {
  meta_["due_time"] = "9:00";
  // Builds the popup without running it, so the test can work its widgets directly. The test also
  // deletes it.
  QMenu* menu = composer_->_date_popup();
  auto* cal = menu->findChild<QCalendarWidget*>();
  auto* time_box = menu->findChild<TimeOfDayEdit*>();
  ASSERT_TRUE(cal && time_box);
  EXPECT_EQ(cal->selectedDate(), QDate(2026, 3, 2));  // today by the injected clock
  EXPECT_EQ(time_box->text(), "9:00 AM");
  cal->setSelectedDate(QDate(2026, 3, 5));
  // Selects the old time, so the typed keys replace it instead of being added to "9:00 AM".
  time_box->selectAll();
  QTest::keyClicks(time_box, "3pm");  // typed, Return not pressed
  // Saving has to read the text still being edited; taking the box's last committed time would
  // store 9:00.
  button(menu, "Save date")->click();
  EXPECT_EQ(wall(composer_->due()), "2026-03-05T15:00:00+00:00");
  EXPECT_EQ(composer_->date_chip()->text(), "Mar 5");
  delete menu;

  // Opened again, it shows the due; a quick time only fills the box.
  menu = composer_->_date_popup();
  EXPECT_EQ(menu->findChild<QCalendarWidget*>()->selectedDate(), QDate(2026, 3, 5));
  time_box = menu->findChild<TimeOfDayEdit*>();
  EXPECT_EQ(time_box->text(), "3:00 PM");
  button(menu, "Evening")->click();
  EXPECT_EQ(time_box->text(), "6:00 PM");
  // The due is unchanged, because only "Save date" writes the box back to the composer.
  EXPECT_EQ(wall(composer_->due()), "2026-03-05T15:00:00+00:00");
  delete menu;
}

TEST_F(Chips, DismissedPopupsLeaveTheStateAndTheChipsLook) {
  show();
  open_now();
  // March 5 lies outside the three near days, so the date chip is the one that is checked.
  composer_->set_day(ymd(2026, 3, 5));
  // Each click flips its chip before the popup runs; a dismissal must not leave it flipped.
  for (ChipButton* chip : {composer_->date_chip(), composer_->minutes_btn()}) {
    // Both chips must start checked, or the flip caused by the click could not be told from a
    // correct end state.
    ASSERT_TRUE(chip->isChecked());
    dismiss_next_popup(composer_);
    // Blocks until the armed timer closes the popup; the check below therefore sees the chip after
    // its handler has finished.
    chip->click();
    EXPECT_TRUE(chip->isChecked()) << chip->text().toStdString();
  }
  EXPECT_EQ(wall(composer_->due()), "2026-03-05T23:59:00+00:00");
  EXPECT_EQ(composer_->minutes(), 30);
}

TEST_F(Chips, TheEffortPopup) {
  show();
  open_now();
  composer_->_set_minutes(60);
  auto [menu, field] = composer_->_minutes_popup();
  // The init-captures give the lambda ordinary names, as C++17 does not let it capture structured
  // bindings directly.
  auto checked = [&menu = menu] {
    QStringList out;
    for (auto* chip : menu->findChildren<ChipButton*>())
      if (chip->isChecked()) out << chip->text();
    return out;
  };
  EXPECT_EQ(checked(), QStringList{"1h"});
  // popup() returns at once, unlike exec(), so the test can go on typing while the menu is open.
  menu->popup(composer_->minutes_btn()->mapToGlobal(QPoint(0, 32)));
  // The field gets the focus only after events have run, and keys typed earlier would be lost.
  ASSERT_TRUE(QTest::qWaitFor([&field = field] { return field->edit()->hasFocus(); }, 2000));

  // A committed 45 shows on the chip at once; the popup stays open.
  field->edit()->selectAll();
  QTest::keyClicks(field->edit(), "45");
  QTest::keyClick(field->edit(), Qt::Key_Return);
  EXPECT_EQ(composer_->minutes(), 45);
  EXPECT_EQ(composer_->minutes_btn()->text(), "45m");
  // 45 is none of the presets, so the "1h" chip has to lose its check without another one gaining
  // it.
  EXPECT_TRUE(checked().isEmpty());
  EXPECT_TRUE(menu->isVisible());

  // A preset does both at once: it sets the effort and closes the popup, while Return in the field
  // only sets it.
  button(menu, "2h")->click();
  EXPECT_EQ(composer_->minutes(), 120);
  EXPECT_EQ(composer_->minutes_btn()->text(), "2h");
  EXPECT_FALSE(menu->isVisible());
  delete menu;

  composer_->_set_minutes(45);
  // The same rule for a popup built when the effort is already off the presets: no chip starts out
  // checked.
  auto second = composer_->_minutes_popup();
  for (auto* chip : second.first->findChildren<ChipButton*>())
    EXPECT_FALSE(chip->isChecked()) << chip->text().toStdString();
  delete second.first;
}

// In an action's text a single "&" marks the shortcut letter and is not shown, so it is doubled.
// The list's id travels in data(), and the changed text plays no part in finding the list.
TEST_F(Chips, ListNamesAreNotMnemonics) {
  composer_->set_context({genre("a", "R&D"), genre("b", "Home")}, "b", false);
  QMenu* menu = composer_->_list_menu();
  const auto actions = menu->actions();
  ASSERT_EQ(actions.size(), 2);
  EXPECT_EQ(actions[0]->text(), "R&&D");
  EXPECT_EQ(actions[0]->data().toString(), "a");
  EXPECT_EQ(actions[1]->data().toString(), "b");
  delete menu;
}

TEST_F(Chips, ADismissedListMenuChangesNothing) {
  show();
  open_now();
  composer_->set_context({genre("a", "Alpha"), genre("b", "Beta")}, "b", false);
  dismiss_next_popup(composer_);
  composer_->list_btn()->click();
  EXPECT_EQ(composer_->genre_id(), "b");
  EXPECT_FALSE(composer_->list_btn()->isChecked());
  // Without lists nothing opens at all.
  composer_->set_context({}, std::nullopt, false);
  // Called directly and with no dismissal armed: it has to return at once, as a menu run here
  // would wait for somebody to close it.
  composer_->_pick_list();
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

// ---- Submit ----------------------------------------------------------------------------------

TEST_F(Chips, NothingIsSentWithoutATitleOrAList) {
  QSignalSpy sent(composer_, &TaskComposer::submitted);
  open_now();
  composer_->set_context({genre("a", "Alpha")}, "a", true);
  // Blank text counts as no title, and a list is set, so the title alone stops this one. The
  // second attempt turns it round: a real title, no list.
  composer_->title()->setText("   ");
  composer_->_submit();
  composer_->set_context({}, std::nullopt, false);
  composer_->title()->setText("Real title");
  composer_->_submit();
  EXPECT_EQ(sent.count(), 0);
  // A refused submit leaves the form as it was, so nothing typed is lost.
  EXPECT_EQ(composer_->title()->text(), "Real title");
  EXPECT_EQ(composer_->flash_level(), 0.0);
}

class SubmitInNewYork : public ChipsInNewYork {};

TEST_F(SubmitInNewYork, TheRecordIsExactAndTheFormIsReadyForTheNext) {
  show();
  meta_["due_time"] = "9:00";
  // No id is given, so the first list is taken; that is where the "a" in the record comes from.
  composer_->set_context({genre("a", "Alpha"), genre("b", "Beta")}, std::nullopt, false);
  open_now();
  composer_->set_day(ymd(2026, 3, 9));
  composer_->_set_minutes(90);
  composer_->project_btn()->click();
  composer_->title()->setText("  Buy milk \t");
  composer_->details()->setText("  two litres  ");

  std::vector<project_dialogs::TaskValues> got;
  QString title_seen;
  // -1 is no possible flash level, so it would show that the receiver never ran.
  double flash_seen = -1;
  // Runs inside the emit and reads the composer in the middle of its submit, which is how the
  // order of sending, clearing and flashing becomes visible.
  QObject::connect(composer_, &TaskComposer::submitted, [&](const project_dialogs::TaskValues& v) {
    got.push_back(v);
    title_seen = composer_->title()->text();
    flash_seen = composer_->flash_level();
  });
  QTest::keyClick(composer_->details(), Qt::Key_Return);  // Return in the notes submits as well

  ASSERT_EQ(got.size(), 1u);
  const auto& v = got[0];
  EXPECT_EQ(v.title, "Buy milk");
  EXPECT_EQ(v.description, "two litres");
  EXPECT_EQ(v.minutes, 90);
  EXPECT_EQ(v.genre_id, "a");
  // due_at is an optional within an optional. Both layers must hold a value before the next line
  // dereferences twice.
  ASSERT_TRUE(v.due_at && *v.due_at);
  EXPECT_EQ(timefmt::to_iso(**v.due_at), "2026-03-09T09:00:00-04:00");
  EXPECT_EQ(v.is_project, true);
  // Receivers ran before anything was cleared or flashed.
  EXPECT_EQ(title_seen, "  Buy milk \t");
  EXPECT_EQ(flash_seen, 0.0);

  EXPECT_EQ(composer_->title()->text(), "");
  EXPECT_EQ(composer_->details()->text(), "");
  EXPECT_FALSE(composer_->as_project());
  EXPECT_FALSE(composer_->project_btn()->isChecked());
  // The day, the effort and the list stay for the next task, while the title, the notes and the
  // project mark are cleared.
  EXPECT_EQ(wall(composer_->due()), "2026-03-09T09:00:00-04:00");
  EXPECT_EQ(composer_->minutes(), 90);
  EXPECT_EQ(composer_->genre_id(), "a");
  EXPECT_TRUE(composer_->is_expanded());
  EXPECT_TRUE(composer_->title()->hasFocus());
  EXPECT_EQ(composer_->flash_level(), 1.0);
}

// A receiver can hand the task back from within the signal. The submit must then notice it after
// the emit and leave out the clearing and the flash it would otherwise do.
TEST_F(Chips, ATaskGivenBackStaysInTheFormWithItsChoices) {
  show();
  meta_["due_time"] = "9:00";
  composer_->set_context({genre("a", "Alpha"), genre("b", "Beta")}, "b", false);
  for (bool closed_meanwhile : {false, true}) {
    SCOPED_TRACE(closed_meanwhile ? "closed while the owner decided" : "open");
    open_now();
    composer_->set_day(ymd(2026, 3, 9));
    composer_->_set_minutes(90);
    composer_->project_btn()->click();
    composer_->title()->setText("Thesis");
    composer_->details()->setText("chapter one");
    // As the window does when the planner is cancelled: the task was not kept.
    auto give_back = QObject::connect(composer_, &TaskComposer::submitted, [&](const project_dialogs::TaskValues& v) {
      // The harder order: collapse() has already emptied the form, so give_back() must refill it
      // from the record and open the composer again.
      if (closed_meanwhile) composer_->collapse();
      composer_->give_back(v);
    });
    // The second pass already has a flash behind it, from the accepted submit of the first.
    // Comparing the animation object before and after tells a new flash from that old one.
    const QPointer<QVariantAnimation> flash = composer_->flash_animation();
    QTest::keyClick(composer_->title(), Qt::Key_Return);
    // From here on nobody returns the task, so the next Return is an ordinary submit.
    QObject::disconnect(give_back);

    EXPECT_TRUE(composer_->is_expanded());
    EXPECT_EQ(composer_->title()->text(), "Thesis");
    EXPECT_EQ(composer_->details()->text(), "chapter one");
    EXPECT_TRUE(composer_->as_project());
    EXPECT_TRUE(composer_->project_btn()->isChecked());
    EXPECT_EQ(composer_->minutes(), 90);
    EXPECT_EQ(composer_->minutes_btn()->text(), "1h30");
    EXPECT_EQ(wall(composer_->due()), "2026-03-09T09:00:00+00:00");
    EXPECT_EQ(composer_->date_chip()->text(), "Mar 9");
    EXPECT_EQ(composer_->genre_id(), "b");
    // Asks the window which child holds its focus; this does not depend on the window being the
    // active one.
    EXPECT_EQ(window_.focusWidget(), composer_->title());
    EXPECT_EQ(composer_->flash_animation(), flash);  // no flash for a task not added

    // Planned the second time, it goes as any task does.
    QSignalSpy sent(composer_, &TaskComposer::submitted);
    QTest::keyClick(composer_->title(), Qt::Key_Return);
    ASSERT_EQ(sent.count(), 1);
    EXPECT_EQ(composer_->title()->text(), "");
    EXPECT_FALSE(composer_->as_project());
    // Back to a closed and cleared form for the second pass.
    composer_->collapse();
  }
}

// QString counts UTF-16 units, so 1000 of these emoji have a length of 2000. The limit is 1000
// code points, and a limit on length would cut this title in half.
TEST_F(Chips, TheTitleLimitCountsCodePoints) {
  const QString emoji = QString::fromUtf8("\xf0\x9f\x98\x80");  // two UTF-16 units
  QString full;
  for (int i = 0; i < 1000; ++i) full += emoji;
  composer_->title()->setText(full);
  EXPECT_EQ(composer_->title()->text(), full);  // 1000 characters fit
  // Position 4 is the boundary after two emoji, so the insertion would not split a pair.
  composer_->title()->setCursorPosition(4);
  composer_->title()->insert("abc");  // nothing more goes in, and nothing already there is lost
  EXPECT_EQ(composer_->title()->text(), full);
  composer_->title()->setText("short");
  composer_->title()->setCursorPosition(5);
  composer_->title()->insert(full);  // a paste is cut to what still fits, never half a pair
  // "short" uses 5 of the 1000 characters, which leaves 995 emoji, and those are 2 * 995 = 1990
  // units.
  EXPECT_EQ(composer_->title()->text(), "short" + full.left(2 * 995));
}

// ---- A composer gone while its popup runs ----------------------------------------------------

TEST_F(Chips, DeletedWhileItsListMenuOrDatePopupRuns) {
  show();
  for (int which : {0, 1}) {
    auto* composer = new TaskComposer(&window_);
    composer->set_context({genre("a", "Alpha"), genre("b", "Beta")}, "a", false);
    // Turns null by itself when the composer is destroyed, so it can be asked after the raw
    // pointer has become invalid.
    QPointer<TaskComposer> guard(composer);
    // A board refresh rebuilding the column, from inside the menu's own loop.
    QTimer::singleShot(50, composer, [composer] { delete composer; });
    // Blocks in the popup's own loop, where the timer deletes the composer. The rest of the call
    // then runs without its object and must not touch a member.
    if (which == 0) composer->_pick_list();
    else composer->_pick_datetime();
    // Also proves that a popup did run: without its loop the timer could not have fired before
    // this line.
    EXPECT_TRUE(guard.isNull());
  }
}

}  // namespace

namespace {

// ---- The keyboard after a popup --------------------------------------------------------------

// Keys as the window system delivers them: to the open popup while one runs, else to the focus
// widget of the active window.
void type(QWidget* window, Qt::Key key) { QTest::keyClick(window->windowHandle(), key); }
// Sends one key click per character, so a focus change caused by one key already applies to the
// next.
void type(QWidget* window, const char* text) {
  for (const char* c = text; *c; ++c) QTest::keyClick(window->windowHandle(), *c);
}

// Runs `act` on the popup that opens next, from inside its own loop, once it shows.
void in_next_popup(std::function<void(QWidget*)> act) {
  // Belongs to nobody and ends itself after the first popup it sees. It must be started before the
  // click that opens the popup, and it goes on polling until one appears, so it should be armed
  // only when a popup will follow.
  auto* poll = new QTimer;
  poll->setInterval(10);
  QObject::connect(poll, &QTimer::timeout, [poll, act] {
    QWidget* popup = QApplication::activePopupWidget();
    if (!popup || !popup->isVisible()) return;
    // Stopped before `act`, which may run events itself; another tick would then act on the popup
    // a second time.
    poll->stop();
    // deleteLater, because this code runs inside the timer's own signal.
    poll->deleteLater();
    act(popup);
  });
  poll->start();
}

// The composer sits in a window that takes click focus, as the board's scroll area does: a
// click on a chip, which takes no click focus itself, would otherwise hand the keyboard to it.
class KeyboardFlow : public ComposerTest {
 protected:
  void SetUp() override {
    // The base set-up comes first, as the lines below use what the fixture provides.
    ComposerTest::SetUp();
    window_.setFocusPolicy(Qt::StrongFocus);
    composer_->set_context({genre("a", "Alpha"), genre("b", "Beta")}, "a", false);
    show();
    open_now();
  }
};

TEST_F(KeyboardFlow, EveryPopupAndChipHandsTheKeyboardBackToTheTitle) {
  struct Case {
    const char* name;
    std::function<QWidget*(TaskComposer*)> chip;
    std::function<void(QWidget*)> in_popup;  // none: the chip opens no popup
  };
  // Keeps only the pointer to the label, which is fine for the string literals passed here.
  const auto press = [](const char* text) {
    return [text](QWidget* popup) { button(popup, text)->click(); };
  };
  const auto escape = [](QWidget* popup) { QTest::keyClick(popup->windowHandle(), Qt::Key_Escape); };
  const auto pick_beta = [](QWidget* popup) {
    auto* menu = qobject_cast<QMenu*>(popup);
    // Marks the second entry as the arrow keys would, so that Return picks "Beta".
    menu->setActiveAction(menu->actions().at(1));
    QTest::keyClick(popup->windowHandle(), Qt::Key_Return);
  };
  const std::vector<Case> cases = {
      {"effort, a preset", [](TaskComposer* c) { return c->minutes_btn(); }, press("2h")},
      {"effort, Done", [](TaskComposer* c) { return c->minutes_btn(); }, press("Done")},
      {"effort, Escape", [](TaskComposer* c) { return c->minutes_btn(); }, escape},
      {"date, Escape", [](TaskComposer* c) { return c->date_chip(); }, escape},
      {"date, saved", [](TaskComposer* c) { return c->date_chip(); }, press("Save date")},
      {"list, a list", [](TaskComposer* c) { return c->list_btn(); }, pick_beta},
      {"list, Escape", [](TaskComposer* c) { return c->list_btn(); }, escape},
      {"today", [](TaskComposer* c) { return c->soon_btn(); }, {}},
      {"project", [](TaskComposer* c) { return c->project_btn(); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new spy for each case, so the count of one covers this case's submit alone.
    QSignalSpy sent(composer_, &TaskComposer::submitted);
    type(&window_, "Cal");
    // If the returning focus selected the whole title, the "l" typed later would replace it and
    // leave just "l"; with the caret moved to the start it would read "lCal".
    type(&window_, Qt::Key_Left);  // the caret between "Ca" and "l"
    if (c.in_popup) in_next_popup(c.in_popup);
    // For a chip with a popup this returns only after the armed action has closed it.
    QTest::mouseClick(c.chip(composer_), Qt::LeftButton);
    QTest::qWait(20);  // the hold strip's timer, and anything queued by the close
    // Has to hold before typing goes on, since an open popup would receive the keys in place of
    // the title.
    ASSERT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(window_.focusWidget(), composer_->title());
    type(&window_, "l");
    EXPECT_EQ(composer_->title()->text(), "Call");
    // Submits and so empties the title, which lets the next case begin with "Cal" again.
    type(&window_, Qt::Key_Return);
    ASSERT_EQ(sent.count(), 1);
    EXPECT_EQ(sent.at(0).at(0).value<project_dialogs::TaskValues>().title, "Call");
    EXPECT_EQ(composer_->title()->text(), "");
  }
  // Escape still reaches the composer, which closes.
  composer_->title()->setText("Last");
  // The first Escape is for the popup and closes just that. The second one, sent to the window,
  // goes through the title to the composer.
  in_next_popup([](QWidget* popup) { QTest::keyClick(popup->windowHandle(), Qt::Key_Escape); });
  QTest::mouseClick(composer_->date_chip(), Qt::LeftButton);
  type(&window_, Qt::Key_Escape);
  EXPECT_FALSE(composer_->is_expanded());
}

}  // namespace
