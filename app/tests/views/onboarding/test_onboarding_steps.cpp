// The onboarding sheet's steps over a real library: the texts and layout of every page, the
// picks and what each sends, the inert preview cards, and showing stored values (at building and
// when a sync lands) without sending anything.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "look/anim.h"
#include "look/theme.h"
#include "rules/timefmt.h"
#include "seam/store.h"
#include "tests/look/look_test_support.h"
#include "tests/program/recording_scheduler.h"
#include "tests/rules/test_timefmt_support.h"
#include "tests/support/app_test_support.h"
#include "tests/support/tab_focus.h"
#include "tests/support/test_store_support.h"
#include "tests/views/onboarding/onboarding_test_support.h"
#include "tests/widgets/widget_test_support.h"
#include "views/onboarding/onboarding_sheet.h"
#include "views/tasks/task_card.h"
#include "widgets/forms/default_combos.h"
#include "widgets/onboarding/day_strip.h"
#include "widgets/onboarding/due_preview.h"
#include "widgets/onboarding/look_option.h"
#include "widgets/onboarding/onboarding_segmented.h"
#include "widgets/onboarding/roll_text.h"
#include "widgets/rings.h"
#include "widgets/settings/setting_preview.h"
#include "widgets/settings/theme_tile.h"
#include "widgets/sync_tag.h"

namespace {

namespace ob = widgets::onboarding;
using views::OnboardingSheet;
using HM = default_combos::HourMinute;

// Thursday 12 March 2026 at 09:00 on the local clock, whatever the zone.
timefmt::SysMicros thursday_nine() { return timefmt::local_at(date::year{2026} / 3 / 12, 9).instant(); }

// Fixture for these tests. It builds sheets over the fixture's store through a reader that logs
// each key asked for, with the clock stopped on a known Thursday so weekday texts such as "Due
// Friday" hold. make() gives a hidden sheet, shown() one on screen at a chosen step. Clock, clip
// probe and theme are global to the process, so SetUp and TearDown set and restore them.
class ObSteps : public onboarding_testing::OnboardingFixture {
 protected:
  // The clock is stopped before the host opens, so whatever is built later already sees the fixed
  // day.
  void SetUp() override {
    StoreFixture::SetUp();
    clock_at(thursday_nine());
    // No clip can be played: the look step leaves its links out.
    setting_preview::_probe().is_regular_file = [](const std::filesystem::path&) { return false; };
    open_host();
  }
  // The host closes first, while the probe, clock and theme it was using still stand. Only then do
  // the globals go back to Tahoe and Moonlight, which later tests start from.
  void TearDown() override {
    close_host();
    setting_preview::_reset_probe();
    timefmt::set_clock(nullptr);
    theme::set_tahoe(true);
    theme::apply_theme(qApp, QStringLiteral("moonlight"));
    StoreFixture::TearDown();
  }
  // The instant is captured by value, so time stands still until the next call. A test moves to
  // another day by calling this again.
  void clock_at(timefmt::SysMicros at) {
    timefmt::set_clock([at] { return at; });
  }
  // The key is logged before a failure is thrown, so a failing read still shows in `reads`. The
  // lambda holds `this`, so a sheet built with it must not outlive the fixture.
  views::MetaReader reader() {
    return [this](const std::string& key) {
      reads.push_back(key);
      if (failing) throw std::runtime_error("the library is gone");
      return store->get_meta(key);
    };
  }
  // The new sheet is fully built before the assignment destroys the one before it, and references
  // from earlier calls dangle from then on. Building reads the stored values, so the log is
  // cleared to leave only what the test itself causes.
  OnboardingSheet& make() {
    sheet = std::make_unique<OnboardingSheet>(window.get(), reader(), &shots);
    reads.clear();
    return *sheet;
  }
  // Steps are page indexes: 0 welcome, 1 look, 2 theme, 3 week, 4 due time, 5 length, 6 push, 7
  // the finale. The jump is made without animation.
  OnboardingSheet& shown(int step = 0) {
    OnboardingSheet& s = make();
    s.show();
    s._show_step(step, false);
    // Pending layout requests are delivered now, so positions and sizes are settled before a test
    // measures or clicks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    return s;
  }
  // The finale's value texts in the sheet's order: look, theme, week, due time, length, push.
  // Tests index into this, so summary()[3] is the due time.
  std::vector<QString> summary() const {
    std::vector<QString> out;
    for (const auto& [step, label] : sheet->summary) out.push_back(label->text());
    return out;
  }
  static QLabel* named(QWidget* page, const char* name) { return page->findChild<QLabel*>(QString::fromLatin1(name)); }
  // Finds an item by the data behind it, not its label. It gives -1 when nothing matches, which
  // setCurrentIndex would take as clearing the choice.
  static int index_of(QComboBox* combo, const QVariant& value) {
    for (int i = 0; i < combo->count(); ++i)
      if (combo->itemData(i) == value) return i;
    return -1;
  }

  // Every change signal of the sheet, as one log.
  struct Sent {
    // The lambdas write to this object, with `ctx` as receiver, so the connections end when the
    // log goes out of scope. Values are logged raw: a bool as 0 or 1, and a time without padding,
    // so 9:00 reads "due 9:0".
    explicit Sent(OnboardingSheet& s) {
      QObject::connect(&s, &OnboardingSheet::tahoe_changed, &ctx, [this](bool on) { log << QStringLiteral("tahoe %1").arg(on); });
      QObject::connect(&s, &OnboardingSheet::theme_changed, &ctx, [this](const QString& id) { log << "theme " + id; });
      QObject::connect(&s, &OnboardingSheet::week_start_changed, &ctx, [this](const QString& v) { log << "week " + v; });
      QObject::connect(&s, &OnboardingSheet::due_time_changed, &ctx,
                       [this](const prefs::TimeOfDay& hm) { log << QStringLiteral("due %1:%2").arg(hm.first).arg(hm.second); });
      QObject::connect(&s, &OnboardingSheet::default_minutes_changed, &ctx,
                       [this](int m) { log << QStringLiteral("minutes %1").arg(m); });
      QObject::connect(&s, &OnboardingSheet::push_days_changed, &ctx, [this](int d) { log << QStringLiteral("push %1").arg(d); });
      QObject::connect(&s, &OnboardingSheet::card_density_changed, &ctx, [this](const QString& d) { log << "cards " + d; });
    }
    QObject ctx;
    QStringList log;
  };

  std::vector<std::string> reads;
  bool failing = false;
};

// ---- Texts and layout ----

TEST_F(ObSteps, EveryPageSaysWhatItShouldOnAnEmptyLibrary) {
  // A copy with an account service: what follows the account wears its tag.
  const app_testing::ScopedAnswers with_sync({.account_service = true});
  // The library stays empty in both rounds; only the global look differs. The sheet takes its look
  // from the theme state, so the flag has to be set before make().
  for (bool tahoe : {true, false}) {
    SCOPED_TRACE(tahoe);
    theme::set_tahoe(tahoe);
    OnboardingSheet& s = make();
    struct Page {
      const char* title;
      const char* body_start;
      bool synced;
    };
    const Page table[] = {
        {"Welcome to Orvane", "Let's set up a few things", false},
        {"Choose your look", "Tahoe adds glass, depth and soft light.", false},
        {"Pick a theme", "The app behind this sheet changes as you pick.", true},
        {"When does your week start?", "The Calendar, your weekly rings", true},
        {"A default due time", "When you pick only a day for a task", true},
        {"How long is a new task?", "New tasks start at this length.", true},
        {"How far should Push move a task?", "Push moves an overdue task forward.", true},
        {"You're all set", "Orvane is ready.", false},
    };
    for (std::size_t i = 0; i < std::size(table); ++i) {
      SCOPED_TRACE(i);
      QWidget* page = s.pages[i];
      QLabel* title = named(page, i == 0 ? "obHero" : "obTitle");
      ASSERT_TRUE(title);
      EXPECT_EQ(title->text(), QString::fromUtf8(table[i].title));
      EXPECT_TRUE(named(page, "obBody")->text().startsWith(QString::fromUtf8(table[i].body_start)));
      // The tag must be present on exactly the pages marked in the table and absent from the
      // others, so both a missing and a stray tag fail.
      EXPECT_EQ(page->findChild<SyncTag*>() != nullptr, table[i].synced);
      for (QLabel* label : page->findChildren<QLabel*>())
        if (!qobject_cast<SyncTag*>(label)) {
          // Labels must not interpret markup, because some of them show stored values: a theme id
          // containing tags has to appear letter for letter.
          EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
        }
    }
    EXPECT_EQ(s.defaults_button->text(), "Use defaults");
    EXPECT_EQ(s.setup_button->text(), "Continue setup (Recommended)");
    EXPECT_EQ(s.defaults_help_button->text(), "");
    EXPECT_EQ(s.defaults_help_button->toolTip(), "What if I have the phone app set up already?");
    EXPECT_TRUE(s.defaults_help_button->isCheckable());
    EXPECT_TRUE(s.defaults_help->isHidden());
    EXPECT_EQ(named(s.defaults_help, "obValue")->text(), "What if I have the phone app set up already?");
    EXPECT_TRUE(named(s.defaults_help, "obNote")->text().startsWith("Your defaults will automatically sync"));
    EXPECT_EQ(s.week_note->text(), "Your week runs Sunday to Saturday.");
    EXPECT_EQ(s.length_note->text(), "New tasks start at 30 min.");
    EXPECT_EQ(s.push_note->text(), "Push moves it 1 week forward.");
    // The clock stands on Thursday, so the preview's sample day is Friday, and the default 23:59
    // is worded 11:59 PM.
    EXPECT_EQ(s.due_preview->time()->text(), "Due Friday, 11:59 PM");
    EXPECT_EQ(summary(), (std::vector<QString>{tahoe ? "Tahoe, relaxed cards" : "Minimal, relaxed cards", "Moonlight",
                                               "Sunday", "11:59 PM", "30 min", "1 week"}));
    EXPECT_EQ(s.summary[0].first, ob::LOOK);
    EXPECT_EQ(s.summary[5].first, ob::PUSH);
    // The defaults of an empty library. The week start carries its hour after the "@", and push is
    // kept in days, so 7 is what the summary words as "1 week".
    EXPECT_EQ(s.values(), (views::OnboardingValues{tahoe, "relaxed", "moonlight", "sun@09", {23, 59}, 30, 7}));

    // Without clips: no clip line, no link in the cards row.
    EXPECT_EQ(s.tahoe_clip, nullptr);
    EXPECT_EQ(s.cards_clip, nullptr);
    EXPECT_EQ(s.pages[1]->_parts.size(), 5u);
    EXPECT_EQ(s.pages[1]->findChildren<PreviewButton*>().size(), 0);
  }
}

TEST_F(ObSteps, WithClipsTheLookStepOffersBoth) {
  // All three answers of the probe are replaced, where SetUp changed only the file check. It has
  // to happen before make(), since the links are created or left out while the sheet is being
  // built.
  setting_preview::_probe() = {[](const std::filesystem::path&) { return true; },
                               [] { return QList<QByteArray>{"webp"}; }, [] { return QList<QByteArray>{"webp"}; }};
  OnboardingSheet& s = make();
  ASSERT_TRUE(s.tahoe_clip);
  ASSERT_TRUE(s.cards_clip);
  // Two clips add only one part to the page, 6 instead of 5: the Tahoe clip gets a line of its
  // own, while the cards clip sits in the row that already holds the density choice.
  EXPECT_EQ(s.pages[1]->_parts.size(), 6u);
  EXPECT_EQ(s.tahoe_clip->parentWidget(), s.pages[1]->_parts[4].data());
  EXPECT_EQ(named(s.pages[1]->_parts[4], "obNote")->text(), "See both looks in motion");
  EXPECT_EQ(s.cards_clip->parentWidget(), s.density_choice->parentWidget());
}

TEST_F(ObSteps, ThemeGridKeepsTheGroupsApart) {
  OnboardingSheet& s = make();
  auto* grid = qobject_cast<QGridLayout*>(s.theme_grid->layout());
  ASSERT_TRUE(grid);
  EXPECT_EQ(s.theme_grid->width(), ob::CONTENT_W);
  ASSERT_EQ(s.theme_tiles.size(), 12u);
  const std::vector<theme_tile::Group> groups = theme_tile::theme_groups();
  // `n` runs on across the groups because theme_tiles is one flat list in group order, while `i`
  // starts again at 0 for each group's place in the grid.
  std::size_t n = 0;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    for (std::size_t i = 0; i < groups[g].second.size(); ++i, ++n) {
      const auto& [id, tile] = s.theme_tiles[n];
      EXPECT_EQ(id, groups[g].second[i]);
      int row = 0, col = 0, rs = 0, cs = 0;
      grid->getItemPosition(grid->indexOf(tile), &row, &col, &rs, &cs);
      // The first group fills row 0, row 1 is the gap, and the second group starts at row 2 with
      // four tiles to a row. Its sixth tile has i = 5, so it belongs at row 2 + 5 / 4 = 3, column
      // 5 % 4 = 1.
      EXPECT_EQ(row, g == 0 ? 0 : 2 + static_cast<int>(i) / 4) << id.toStdString();
      EXPECT_EQ(col, static_cast<int>(i) % 4);
    }
  }
  // The gap is an empty row kept open by its minimum height alone. A tile placed there would join
  // the two groups.
  EXPECT_EQ(grid->rowMinimumHeight(1), 4);
  EXPECT_EQ(grid->itemAtPosition(1, 0), nullptr);
  EXPECT_EQ(grid->rowCount(), 4);
  EXPECT_EQ(s.theme_rings->shown(), (std::array<double, 3>{0.82, 0.6, 0.4}));
}

TEST_F(ObSteps, HelpBoxFollowsItsButton) {
  OnboardingSheet& s = shown();
  {
    // The braces limit the override: when `calm` is destroyed the setting goes back, so the clicks
    // after the block run with motion. The sheet already exists here, so it has to look at the
    // setting on each click.
    app_testing::ScopedEnv calm(anim::REDUCE_MOTION_ENV, "1");
    s.defaults_help_button->click();
    EXPECT_TRUE(s.defaults_help->isVisible());
    EXPECT_EQ(s.defaults_help->graphicsEffect(), nullptr);
    s.defaults_help_button->click();
    EXPECT_FALSE(s.defaults_help->isVisible());
  }
  s.defaults_help_button->click();
  EXPECT_TRUE(s.defaults_help->isVisible());
  EXPECT_TRUE(s.defaults_help_button->isChecked());
  // With motion the opening box carries a graphics effect, which the calm run above must not have.
  // Closing hides the box at once in both cases.
  EXPECT_NE(s.defaults_help->graphicsEffect(), nullptr);
  s.defaults_help_button->click();
  EXPECT_FALSE(s.defaults_help->isVisible());
}

TEST_F(ObSteps, SummaryWordsEveryValue) {
  OnboardingSheet& s = make();
  // The fields are written directly and only the summary is redrawn, so the wording is tested
  // apart from the controls, including values no control offers.
  s._tahoe = false;
  s._density = "compact";
  // An id that matches no theme is shown as it stands, with its tags as plain characters.
  s._theme_id = "<b>nope</b>";
  s._week_start = "mon";
  s._due = {17, 0};
  s._minutes = 90;
  s._push = 3;
  s._show_summary();
  EXPECT_EQ(summary(), (std::vector<QString>{"Minimal, compact cards", "<b>nope</b>", "Monday", "5:00 PM", "1.5 hours",
                                             "3 days"}));
  s._push = 1;
  // A start day that is neither Sunday nor Monday is worded as Sunday. The earlier "mon" shows
  // that a day without an hour is still understood.
  s._week_start = "tue@09";
  s._show_summary();
  EXPECT_EQ(summary()[5], "1 day");
  EXPECT_EQ(summary()[2], "Sunday");
}

// ---- Picks ----

TEST_F(ObSteps, APickSendsOnlyARealChange) {
  OnboardingSheet& s = shown();
  Sent sent(s);
  // Clicks go to the real buttons, so each case takes the whole path from control to signal rather
  // than calling a pick method.
  auto segment = [](ob::Segmented* control, int i) { control->buttons()[static_cast<std::size_t>(i)]->click(); };
  auto tile = [&s](const char* id) {
    for (const auto& [tid, t] : s.theme_tiles)
      if (tid == QLatin1String(id)) t->click();
  };
  struct Case {
    const char* what;
    std::function<void()> pick;
    QStringList sent;
    std::set<std::string> touched;
    QString summary_look;
  };
  // The cases run in order on one sheet, so `touched` builds up from row to row. Going back to
  // Tahoe sends again and leaves "look" marked, although the value is the first one again;
  // clicking what is already chosen neither sends nor marks.
  const Case table[] = {
      {"the chosen look again", [&] { s.tahoe_option->click(); }, {}, {}, "Tahoe, relaxed cards"},
      {"the chosen tile again", [&] { tile("moonlight"); }, {}, {}, "Tahoe, relaxed cards"},
      {"the chosen segment again", [&] { segment(s.density_choice, 0); }, {}, {}, "Tahoe, relaxed cards"},
      {"Minimal", [&] { s.minimal_option->click(); }, {"tahoe 0"}, {"look"}, "Minimal, relaxed cards"},
      {"Tahoe back", [&] { s.tahoe_option->click(); }, {"tahoe 1"}, {"look"}, "Tahoe, relaxed cards"},
      {"Compact", [&] { segment(s.density_choice, 1); }, {"cards compact"}, {"look", "cards"}, "Tahoe, compact cards"},
      {"a theme", [&] { tile("forest"); }, {"theme forest"}, {"look", "cards", "theme"}, "Tahoe, compact cards"},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.what);
    sent.log.clear();
    c.pick();
    EXPECT_EQ(sent.log, c.sent);
    EXPECT_EQ(s.touched, c.touched);
    EXPECT_EQ(summary()[0], c.summary_look);
    // The two look options must exclude each other, and the one that is checked must agree with
    // the value the sheet holds.
    EXPECT_NE(s.tahoe_option->isChecked(), s.minimal_option->isChecked());
    EXPECT_EQ(s.tahoe_option->isChecked(), s._tahoe);
  }
  int checked = 0;
  for (const auto& [id, t] : s.theme_tiles) {
    // The bool adds 0 or 1, so the sum counts the checked tiles and shows that the old tile let go
    // when the new one was picked.
    checked += t->isChecked();
    EXPECT_EQ(t->isChecked(), id == "forest");
  }
  EXPECT_EQ(checked, 1);
  EXPECT_EQ(summary()[1], ob::theme_name("forest"));
}

TEST_F(ObSteps, RingsRefillOnAnotherThemeMovingOnlyOnScreenWithMotion) {
  OnboardingSheet& s = make();
  // Not on screen: straight back to the sample.
  s.theme_tiles[1].second->click();
  EXPECT_EQ(s.theme_rings->shown(), (std::array<double, 3>{0.82, 0.6, 0.4}));
  EXPECT_FALSE(ob::running(s.theme_rings->animation()));
  s.show();
  s._show_step(2, false);
  s.theme_tiles[2].second->click();
  // Checked straight after the click: the rings have dropped to zero and are on their way back up.
  // Finishing the animation must land exactly on the sample values.
  ASSERT_TRUE(ob::running(s.theme_rings->animation()));
  EXPECT_EQ(s.theme_rings->shown(), (std::array<double, 3>{0, 0, 0}));
  widget_test::finish_animations(s);
  EXPECT_EQ(s.theme_rings->shown(), (std::array<double, 3>{0.82, 0.6, 0.4}));
  // With reduced motion a visible sheet acts like a hidden one: the rings stand at the sample at
  // once and no animation starts.
  app_testing::ScopedEnv calm(anim::REDUCE_MOTION_ENV, "1");
  s.theme_tiles[3].second->click();
  EXPECT_FALSE(ob::running(s.theme_rings->animation()));
  EXPECT_EQ(s.theme_rings->shown(), (std::array<double, 3>{0.82, 0.6, 0.4}));
}

TEST_F(ObSteps, WeekPickMovesTheStoredStartAndKeepsItsHour) {
  // The second start has an hour other than the default 09, so a pick that rebuilt the value with
  // the default hour would fail here.
  for (const char* stored : {"sun@09", "sun@07"}) {
    SCOPED_TRACE(stored);
    store->set_meta("week_start", std::string(stored));
    OnboardingSheet& s = shown(3);
    Sent sent(s);
    s.week_choice->buttons()[1]->click();
    // Skips the four characters "sun@", leaving "09" or "07", leading zero included.
    const QString hour = QString::fromLatin1(stored).mid(4);
    EXPECT_EQ(sent.log, QStringList{"week mon@" + hour});
    EXPECT_EQ(s._week_start, "mon@" + hour.toStdString());
    EXPECT_EQ(s.week_strip->first(), "mon");
    EXPECT_EQ(s.week_note->text(), "Your week runs Monday to Sunday.");
    EXPECT_EQ(summary()[2], "Monday");
    EXPECT_EQ(s.touched, std::set<std::string>{"week"});
    s.week_choice->buttons()[0]->click();
    EXPECT_EQ(sent.log.size(), 2);
    EXPECT_EQ(sent.log.last(), "week sun@" + hour);
    // Asked straight for the day held: the strip and note follow, nothing is sent.
    s._pick_week(QStringLiteral("sun"));
    EXPECT_EQ(sent.log.size(), 2);
  }
}

TEST_F(ObSteps, DuePicksByItemAndByTyping) {
  OnboardingSheet& s = shown(4);
  Sent sent(s);
  // Choosing the item through the combo fires its own change signal, the same path a pick from the
  // list takes.
  s.due_combo->setCurrentIndex(index_of(s.due_combo, QVariant::fromValue(HM{9, 0})));
  EXPECT_EQ(sent.log, QStringList{"due 9:0"});
  EXPECT_EQ(s.due_preview->time()->text(), "Due Friday, 9:00 AM");
  // The step is on screen and motion is on, so the preview's page turns to the new time instead of
  // just changing its text.
  EXPECT_TRUE(s.due_preview->page()->flipping());
  EXPECT_EQ(summary()[3], "9:00 AM");
  EXPECT_EQ(s.touched, std::set<std::string>{"due"});

  // Typing follows another path than choosing an item: the text is read on Return, then sent and
  // shown in the same way.
  s.due_combo->setFocus();
  s.due_combo->lineEdit()->setText("7:30am");
  QTest::keyClick(s.due_combo->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(sent.log.last(), "due 7:30");
  EXPECT_EQ(s._due, (prefs::TimeOfDay{7, 30}));

  // An item with nothing behind it picks nothing.
  s.due_combo->addItem("odd");
  s.due_combo->setCurrentIndex(s.due_combo->count() - 1);
  EXPECT_EQ(sent.log.size(), 2);
  EXPECT_EQ(s._due, (prefs::TimeOfDay{7, 30}));
  EXPECT_EQ(s.due_preview->time()->text(), "Due Friday, 7:30 AM");
}

// Typed into the step's box as a person types: the dropdown's own reader takes the text (digits
// alone are minutes) and the one Return that moves on, to the next step, takes it first.
TEST_F(ObSteps, ATypedValueIsTakenByTheReturnThatMovesOn) {
  // Each row is one typed text at one step. At the length step "1h" becomes 60 minutes and "90" is
  // summed up as "1.5 hours"; at the due step "3pm" becomes 15:00, logged as "due 15:0".
  const struct {
    int step;
    const char* typed;
    const char* sent;
    std::size_t shown_at;  // in the finale's summary
    const char* shown;
  } cases[] = {
      {5, "45", "minutes 45", 4, "45 min"},    {5, "1h", "minutes 60", 4, "1 hour"},
      {5, "90", "minutes 90", 4, "1.5 hours"}, {5, "40", "minutes 40", 4, "40 min"},
      {4, "7:30am", "due 7:30", 3, "7:30 AM"}, {4, "3pm", "due 15:0", 3, "3:00 PM"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    OnboardingSheet& s = shown(c.step);
    QApplication::setActiveWindow(&s);
    // Keyboard focus only works in an active window, so the test waits for activation before it
    // types.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&s));
    Sent sent(s);
    QLineEdit* edit = (c.step == 5 ? s.length_combo : s.due_combo)->lineEdit();
    edit->setFocus(Qt::TabFocusReason);
    // Selecting the old text makes the typed characters replace it rather than join it.
    edit->selectAll();
    QTest::keyClicks(edit, QString::fromLatin1(c.typed));
    QTest::keyClick(edit, Qt::Key_Return);
    // One Return has to do both: take the value and move to the next page. The log must hold a
    // single entry, so the value may not be sent twice on the way.
    EXPECT_EQ(s.index(), c.step + 1);
    EXPECT_EQ(sent.log, QStringList{c.sent});
    EXPECT_EQ(summary()[c.shown_at], c.shown);
    // Dropped here because make() builds the next sheet before it lets the old one go; otherwise
    // two sheets would exist side by side, this one still active.
    sheet.reset();
  }
}

// Tab round the look step from Continue: each stop shows where the keyboard is, a look card
// (picked or not) by the ring inside its frame.
TEST_F(ObSteps, TabRoundTheLookStepMarksEveryStop) {
  // Still pictures: a looping miniature would differ from itself.
  const app_testing::ScopedEnv still(anim::REDUCE_MOTION_ENV, "1");
  OnboardingSheet& s = shown(1);
  QApplication::setActiveWindow(&s);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&s));
  // The walk starts from wherever focus is, so the expected order of stops only holds if opening
  // the step puts focus on Continue.
  ASSERT_EQ(QApplication::focusWidget(), s.next_button);
  const app_testing::TabRoad road = app_testing::tab_road();
  EXPECT_EQ(road.stops.mid(0, 3).join(" | ").toStdString(), "Continue | Tahoe | Minimal");
  EXPECT_TRUE(road.unmarked.isEmpty()) << road.unmarked.join(", ").toStdString();
}

TEST_F(ObSteps, LengthPickRollsTheChipBothWays) {
  OnboardingSheet& s = shown(5);
  Sent sent(s);
  // Kept to prove that a new value updates the same card in place. A rebuilt card would be a
  // different object, with no old text to roll away from.
  QPointer<TaskCard> card = s.length_card;
  s.length_combo->setCurrentIndex(index_of(s.length_combo, 60));
  EXPECT_EQ(sent.log, QStringList{"minutes 60"});
  EXPECT_EQ(s.length_card, card);
  QLabel* chip = s.length_chip();
  ASSERT_TRUE(chip);
  EXPECT_EQ(chip->text(), "1h");
  ob::Roll* roll = ob::Roll::of(chip);
  ASSERT_TRUE(roll);
  // The roll's direction follows the size of the value: 30 to 60 minutes goes up, and the return
  // to 30 further down goes the other way.
  EXPECT_TRUE(roll->up());
  EXPECT_FALSE(roll->pill());
  EXPECT_EQ(roll->old_text(), "30m");
  EXPECT_EQ(s.length_note->text(), "New tasks start at 1 hour.");
  EXPECT_EQ(summary()[4], "1 hour");
  s.length_combo->setCurrentIndex(index_of(s.length_combo, 30));
  // The roll is looked up again because the second pick has its own, with its own direction.
  roll = ob::Roll::of(s.length_chip());
  ASSERT_TRUE(roll);
  EXPECT_FALSE(roll->up());
  EXPECT_EQ(s.length_chip()->text(), "30m");
  EXPECT_EQ(s.length_card, card);
  EXPECT_EQ(s.length_note->text(), "New tasks start at 30 min.");
  // An item without minutes picks nothing.
  s.length_combo->addItem("odd");
  s.length_combo->setCurrentIndex(s.length_combo->count() - 1);
  EXPECT_EQ(sent.log, (QStringList{"minutes 60", "minutes 30"}));
  EXPECT_EQ(s._minutes, 30);
}

TEST_F(ObSteps, PushPickRollsThePillDown) {
  OnboardingSheet& s = shown(6);
  Sent sent(s);
  QPointer<TaskCard> card = s.push_card;
  s.push_choice->buttons()[2]->click();
  EXPECT_EQ(sent.log, QStringList{"push 3"});
  EXPECT_EQ(s.push_card, card);
  QAbstractButton* pill = s.push_card->push_button();
  ASSERT_TRUE(pill);
  EXPECT_EQ(pill->text(), "Push 3 days");
  ob::Roll* roll = ob::Roll::of(pill);
  ASSERT_TRUE(roll);
  // Going from 7 days to 3 makes the value smaller, so the pill rolls down, just as a shorter
  // length does.
  EXPECT_FALSE(roll->up());
  EXPECT_TRUE(roll->pill());
  EXPECT_EQ(roll->old_text(), "Push 1 week");
  EXPECT_EQ(s.push_note->text(), "Push moves it 3 days forward.");
  EXPECT_EQ(summary()[5], "3 days");
  // A click on the segment already chosen must add nothing to the log.
  s.push_choice->buttons()[2]->click();
  EXPECT_EQ(sent.log.size(), 1);
}

// ---- Preview cards ----

TEST_F(ObSteps, CardsAreInertPicturesThatNeverRollWhenNew) {
  OnboardingSheet& s = shown(6);
  for (TaskCard* card : {s.length_card.data(), s.push_card.data()}) {
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(card->focusPolicy(), Qt::NoFocus);
  }
  EXPECT_EQ(s.push_card->width(), ob::CONTENT_W);
  // A card shown for the first time has no earlier value, so there is nothing to roll from.
  EXPECT_EQ(ob::Roll::of(s.push_card->push_button()), nullptr);
  EXPECT_EQ(s.push_card->push_button()->text(), "Push 1 week");

  // A click on the card or its pill lands on the holder, and the card says nothing.
  QSignalSpy requests(s.push_card.data(), &TaskCard::reschedule_requested);
  QSignalSpy clicks(s.push_card.data(), &TaskCard::clicked);
  for (QWidget* w : {static_cast<QWidget*>(s.push_card->push_button()), static_cast<QWidget*>(s.push_card.data())}) {
    const QPoint at = w->mapTo(&s, w->rect().center());
    // childAt passes over widgets that are transparent to the mouse, so it names what a real click
    // at this point would reach: the holder, not the card or its pill.
    EXPECT_EQ(s.childAt(at), s.push_holder);
    QTest::mouseClick(&s, Qt::LeftButton, {}, at);
  }
  EXPECT_EQ(requests.count(), 0);
  EXPECT_EQ(clicks.count(), 0);

  // A rebuild puts a new card in the same place, showing the same value, without a roll.
  s._push = 2;
  // Brings the card to 2 days first, so the rebuild that follows shows an unchanged value and any
  // roll would come from the rebuild alone.
  s._show_push_card(true, false);
  QPointer<TaskCard> old = s.push_card;
  s._show_push_card(true, true);
  EXPECT_NE(s.push_card, old);
  // The replaced card is hidden and out of the layout at once but still alive, since its deletion
  // comes later. The null check after the helper shows that it does go and does not pile up.
  EXPECT_TRUE(old->isHidden());
  EXPECT_EQ(s.push_holder->layout()->indexOf(old), -1);
  EXPECT_EQ(s.push_holder->layout()->count(), 1);
  EXPECT_EQ(s.push_card->push_button()->text(), "Push 2 days");
  EXPECT_EQ(ob::Roll::of(s.push_card->push_button()), nullptr);
  widget_test::drop_stopped_animations();
  EXPECT_FALSE(old);

  // The length card is put on screen first, so the missing roll is due to the rebuild and not to
  // the page being hidden. The chip writes 90 minutes as "1h 30m", where the summary says "1.5
  // hours".
  s._show_step(5, false);
  s._minutes = 90;
  s._show_length_card(true, true);
  EXPECT_EQ(s.length_chip()->text(), "1h 30m");
  EXPECT_EQ(ob::Roll::of(s.length_chip()), nullptr);
}

TEST_F(ObSteps, PushDueIsTwoDaysBackAtFiveAndMovesWithTheDay) {
  OnboardingSheet& s = make();
  auto due_of = [&s] { return s.push_card->task().due_at; };
  ASSERT_TRUE(due_of());
  // Two days before Thursday 12 March is Tuesday 10 March, at 17:00. The next checks confirm the
  // weekday and then the complete local time, not just its wall part.
  EXPECT_EQ(due_of()->wall, timefmt::local_at(date::year{2026} / 3 / 10, 17).wall);
  EXPECT_EQ(date::weekday(date::floor<date::days>(due_of()->wall)), date::Tuesday);
  EXPECT_EQ(*due_of(), timefmt::local_at(date::year{2026} / 3 / 10, 17));
  // Half an hour past midnight is enough to change the date to the 13th, so the due day moves to
  // the 11th. The card keeps its old due time until it is shown again with a rebuild.
  clock_at(timefmt::local_at(date::year{2026} / 3 / 13, 0, 30).instant());
  s._show_push_card(false, true);
  EXPECT_EQ(*due_of(), timefmt::local_at(date::year{2026} / 3 / 11, 17));
}

TEST_F(ObSteps, LengthLabelPaintsAsThePaintedChip) {
  // Under the application's sheet, as in the program.
  theme::apply_theme(qApp, QStringLiteral("forest"));
  models::Task task;
  task.id = "t";
  task.genre_id = ob::PREVIEW_LIST().id;
  task.title = "Plan the essay";
  task.minutes = 45;
  for (bool tahoe : {true, false}) {
    SCOPED_TRACE(tahoe);
    theme::set_tahoe(tahoe);
    // Two cards of the same task: one paints its length chip itself, the other lays a label over
    // the same place. The label exists so the text can roll, and must not be tellable from the
    // painted chip.
    TaskCardOptions plain_options;
    TaskCardOptions label_options;
    label_options.length_label = true;
    QWidget holder;
    holder.resize(540, 120);
    TaskCard painted(task, ob::PREVIEW_LIST(), &holder, plain_options);
    TaskCard labelled(task, ob::PREVIEW_LIST(), &holder, label_options);
    // Both get the same size, so pixel (x, y) is the same spot in both pictures. grab() draws each
    // card by itself, so it does not matter that they overlap.
    for (TaskCard* c : {&painted, &labelled}) c->setGeometry(0, 0, 540, c->heightForWidth(540));
    holder.show();
    EXPECT_TRUE(painted.findChildren<QLabel*>().isEmpty());
    ASSERT_TRUE(labelled.length_label());
    EXPECT_EQ(labelled.length_label()->text(), "45m");
    EXPECT_EQ(labelled.length_label()->geometry(), labelled.parts().chips[0]);
    const QImage a = painted.grab().toImage();
    const QImage b = labelled.grab().toImage();
    const QRect chip = painted.parts().chips[0];
    int ink = 0;
    for (int y = chip.top(); y <= chip.bottom(); ++y)
      for (int x = chip.left(); x <= chip.right(); ++x) {
        const QColor pa = a.pixelColor(x, y), pb = b.pixelColor(x, y);
        // Counts the pixels that differ from a point just right of the chip. Without this, two
        // blank chips would match perfectly and the comparison would prove nothing.
        ink += pa != a.pixelColor(chip.right() + 2, chip.top());
        // The three channel differences are added, so 24 allows about 8 per channel: room for
        // slightly different text smoothing, not for another colour.
        ASSERT_LE(std::abs(pa.red() - pb.red()) + std::abs(pa.green() - pb.green()) + std::abs(pa.blue() - pb.blue()), 24)
            << x << "," << y;
      }
    EXPECT_GT(ink, 10);
  }
  // The sheet finds its chip through the label.
  OnboardingSheet& s = make();
  EXPECT_EQ(s.length_chip(), s.length_card->length_label());
  EXPECT_EQ(s.push_card->findChildren<QLabel*>().size(), 0);
}

// ---- Showing and refreshing ----

TEST_F(ObSteps, ShowingValuesSendsNothingAndMarksNothing) {
  store->set_meta("due_time", std::string("8:00"));
  store->set_meta("theme", std::string("ember"));
  store->set_meta("push_days", std::string("2"));
  OnboardingSheet& s = make();
  EXPECT_TRUE(s.touched.empty());
  // Connected before show() and load(), so a signal sent while the controls are being filled would
  // be caught.
  Sent sent(s);
  s.show();
  s.load();
  // An empty list stands for every key, while the next call names them one by one. Both forms have
  // to stay silent.
  s.refresh_from_store({});
  s.refresh_from_store({"due_time", "theme", "push_days", "week_start", "default_minutes", "card_density"});
  s._show_values(true);
  s._show_values(false);
  EXPECT_TRUE(sent.log.isEmpty());
  EXPECT_TRUE(s.touched.empty());
  EXPECT_EQ(s.values(), (views::OnboardingValues{true, "relaxed", "ember", "sun@09", {8, 0}, 30, 2}));
  // The controls themselves must have moved to the stored values, which is where a change signal
  // could have slipped out.
  EXPECT_EQ(s.push_choice->value(), 2);
  EXPECT_EQ(s.due_combo->currentData().value<HM>(), (HM{8, 0}));
}

TEST_F(ObSteps, RefreshReadsOnlyUntouchedStepsItNames) {
  struct Case {
    const char* what;
    QStringList keys;
    std::vector<std::string> picked;  // markers set before the refresh
    std::vector<std::string> reads;
    bool animated;
  };
  // The expected reads are compared in order, so they also fix the order in which the sheet asks.
  // The look and cards markers are separate although both sit on one page: a picked look does not
  // stop the density from being read. "tahoe_look" causes no read, as that value comes from the
  // theme state.
  const Case table[] = {
      {"all", {}, {}, {"card_density", "theme", "week_start", "due_time", "default_minutes", "push_days"}, false},
      {"due only", {"due_time"}, {}, {"due_time"}, true},
      {"due picked", {"due_time"}, {"due"}, {}, true},
      {"look picked, cards read", {"card_density", "tahoe_look"}, {"look"}, {"card_density"}, true},
      {"cards picked, look kept", {"card_density", "tahoe_look"}, {"cards"}, {}, true},
      {"the look alone", {"tahoe_look"}, {}, {}, true},
      {"all but the touched", {}, {"theme", "push"}, {"card_density", "week_start", "due_time", "default_minutes"}, false},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.what);
    // The case before left the look at Minimal, so it is set back before the sheet is built.
    theme::set_tahoe(true);
    OnboardingSheet& s = shown(4);
    for (const std::string& m : c.picked) s.touched.insert(m);
    const views::OnboardingValues before = s.values();
    // The library and the global look change behind the sheet's back, each to something other than
    // the default, so a value that was taken over can be told from one that was kept.
    store->set_meta("due_time", std::string("17:00"));
    store->set_meta("card_density", std::string("compact"));
    store->set_meta("theme", std::string("forest"));
    store->set_meta("push_days", std::string("4"));
    theme::set_tahoe(false);
    reads.clear();
    s.refresh_from_store(c.keys);
    EXPECT_EQ(reads, c.reads);
    const views::OnboardingValues after = s.values();
    auto read = [&](const char* key) { return std::find(c.reads.begin(), c.reads.end(), key) != c.reads.end(); };
    EXPECT_EQ(after.due, read("due_time") ? prefs::TimeOfDay(17, 0) : before.due);
    EXPECT_EQ(after.cards, read("card_density") ? "compact" : before.cards);
    EXPECT_EQ(after.theme, read("theme") ? "forest" : before.theme);
    EXPECT_EQ(after.push, read("push_days") ? 4 : before.push);
    const bool look_fresh =
        std::find(c.picked.begin(), c.picked.end(), "look") == c.picked.end() && (c.keys.isEmpty() || c.keys.contains("tahoe_look"));
    EXPECT_EQ(after.look, look_fresh ? false : before.look);
    // The due step is on screen: its page flips only for a named sync that changed it.
    EXPECT_EQ(s.due_preview->page()->flipping(), c.animated && read("due_time"));
    EXPECT_EQ(s.due_preview->time()->text(), "Due Friday, " + default_combos::time_label(after.due));
    sheet.reset();
    // Clearing the keys gives the next sheet the defaults again. Left in place, the old and new
    // values would be equal and nothing would show whether a refresh took effect.
    for (const char* key : {"due_time", "card_density", "theme", "push_days"}) store->set_meta(key, std::nullopt);
  }
}

TEST_F(ObSteps, AStoreSignalAfterARealWriteMovesTheUntouchedDueStep) {
  OnboardingSheet& s = shown(4);
  QObject::connect(store.get(), &store::Store::preferences_changed, &s, &OnboardingSheet::refresh_from_store);
  // The pick marks the due step as touched, which is what shields it from the 18:00 stored next.
  s.due_combo->setCurrentIndex(index_of(s.due_combo, QVariant::fromValue(HM{9, 0})));
  store->set_meta("due_time", std::string("18:00"));
  store->set_meta("week_start", std::string("mon@08"));
  // One signal names both keys, so the sheet has to sort the picked step from the untouched one
  // within a single refresh.
  emit store->preferences_changed({"due_time", "week_start"});
  // The picked time stays; the week the person never touched follows.
  EXPECT_EQ(s._due, (prefs::TimeOfDay{9, 0}));
  EXPECT_EQ(s._week_start, "mon@08");
  EXPECT_EQ(s.week_choice->value(), "mon");
  EXPECT_EQ(summary()[2], "Monday");
}

TEST_F(ObSteps, ThemeReadsFallBackAndAFailingReadChangesNothing) {
  OnboardingSheet& s = make();
  // The applied theme is made something other than Moonlight, so falling back to the running theme
  // can be told from falling back to Moonlight, which is what an unknown id gets.
  theme::apply_theme(qApp, QStringLiteral("tide"));
  store->set_meta("theme", std::string("nope"));
  s.refresh_from_store({"theme"});
  EXPECT_EQ(s._theme_id, "moonlight");
  store->set_meta("theme", std::string(""));
  s.refresh_from_store({"theme"});
  EXPECT_EQ(s._theme_id, "tide");

  store->set_meta("theme", std::string("forest"));
  store->set_meta("push_days", std::string("3"));
  const views::OnboardingValues before = s.values();
  failing = true;
  // The exception reaches the caller and the sheet keeps all its values: neither the stored forest
  // nor the 3 days may show.
  EXPECT_THROW(s.refresh_from_store({}), std::runtime_error);
  EXPECT_EQ(s.values(), before);
  failing = false;

  // Once leaving has begun nothing is read.
  s._closing = true;
  reads.clear();
  s.refresh_from_store({});
  EXPECT_TRUE(reads.empty());
  EXPECT_EQ(s.values(), before);
}

}  // namespace

// Tab round the welcome and week steps: the buttons show where the keyboard is by the accent
// ring round their pill (on the accent's own fill, a ring inside it in the label's ink), and the
// chosen week day by the accent ring just outside its accent pill.
TEST_F(ObSteps, TabMarksTheButtonsAndTheChosenSegmentWithTheRing) {
  const app_testing::ScopedEnv still(anim::REDUCE_MOTION_ENV, "1");
  const theme::ThemeTokens& t = theme::current_tokens();
  OnboardingSheet& s = shown(0);
  QApplication::setActiveWindow(&s);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&s));
  for (QPushButton* button : {s.defaults_button, s.setup_button}) {
    SCOPED_TRACE(button->text().toStdString());
    app_testing::focus_by_tab(button);
    EXPECT_TRUE(app_testing::wears_ring(button, t));
  }
  s.go_to(3);
  // The move to the week step may still be running, and a picture taken midway would not show the
  // ring at its final place.
  s._finish_animations();
  QPushButton* chosen = s.week_choice->current_button();
  // Focus goes to the segmented control as a whole, and the ring is then drawn round the button
  // that is chosen in it.
  app_testing::focus_by_tab(s.week_choice);
  QCoreApplication::processEvents();
  const QImage seen = s.week_choice->grab().toImage();
  // The ring stands just outside the chosen pill, in the accent, on whichever side has room.
  const QRect pill = chosen->geometry();
  // Three pixels outside the pill is where the ring is sampled. A pill starting at 0 has no room
  // on its left, so if it ends at 79 the sample is taken at x = 82.
  const int x = pill.left() >= 3 ? pill.left() - 3 : pill.right() + 3;
  const QColor ring = seen.pixelColor(x, pill.center().y());
  const auto distance = [](const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
  };
  // Smoothing may blend the ring's colour, so the test asks only that the pixel is nearer to the
  // accent than to the background.
  EXPECT_LT(distance(ring, QColor(t.accent)), distance(ring, QColor(t.bg))) << ring.name().toStdString();
}

// The length and push steps' sample cards are pictures: Tab from Continue goes on to the step's
// own controls, never onto a card or its check.
TEST_F(ObSteps, TabPassesTheSampleCards) {
  for (const int step : {5, 6}) {
    SCOPED_TRACE(step);
    OnboardingSheet& s = shown(step);
    QApplication::setActiveWindow(&s);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&s));
    app_testing::focus_by_tab(s.next_button);
    for (int i = 0; i < 12; ++i) {
      app_testing::press_key(QApplication::focusWidget(), Qt::Key_Tab);
      QWidget* at = QApplication::focusWidget();
      // Climbs from the focused widget through its parents, so focus on something inside a card,
      // such as its check, counts as reaching the card.
      for (QWidget* w = at; w; w = w->parentWidget())
        EXPECT_EQ(qobject_cast<TaskCard*>(w), nullptr) << "Tab " << i + 1 << " reached a card";
    }
    if (step == 5) {
      // Starts over from Continue, as the twelve presses may have ended anywhere. The very next
      // stop must be the length box, whether focus rests on the combo or on a widget inside it.
      app_testing::focus_by_tab(s.next_button);
      app_testing::press_key(s.next_button, Qt::Key_Tab);
      EXPECT_TRUE(s.length_combo->isAncestorOf(QApplication::focusWidget()) ||
                  QApplication::focusWidget() == s.length_combo);
    }
    sheet.reset();
  }
}
