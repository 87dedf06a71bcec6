// The list window as built and rendered: its widget tree and sizes, the saved place, the hours
// line and what counts in it, the cards and composer it hands its list, the overdue timer, the
// header's sheets, list names and colours from other devices, and the background it paints.
#include <QHBoxLayout>
#include <QLabel>
#include <QShortcut>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include "look/task_motion.h"
#include "rules/insights.h"
#include "tests/windows/genre_window_test_support.h"
#include "views/tasks/task_list_view.h"
#include "widgets/charts.h"
#include "widgets/overview.h"
#include "widgets/toast.h"

namespace {

using genre_window::GenreWindow;
using window_testing::ListWindowFixture;

class ListWindow : public ListWindowFixture {
 protected:
  // Hands back the id alone, because the tests open, fill and look up lists by id.
  std::string new_list(const std::string& name, const std::string& color = "#4A9FFF") {
    return store->add_genre(name, color).id;
  }
};

// Counts the restyles a widget goes through.
struct StyleChanges : QObject {
  // Counting starts once the filter is installed, so restyles from building and showing a widget
  // are left out if the counter is made after show().
  explicit StyleChanges(std::initializer_list<QWidget*> widgets) {
    for (QWidget* w : widgets) w->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::StyleChange) ++count;
    // Returning false lets the event go on to the widget, so watching doesn't change how it is
    // styled.
    return false;
  }
  int count = 0;
};

TEST_F(ListWindow, IsBuiltAsLaidOutWithoutBeingShown) {
  const std::string id = first_genre();
  const std::string name = store->genre(id)->name;
  const auto task = add(id, "Pack the bags");
  GenreWindow& w = open_list(id);

  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(w.parent(), nullptr);
  // With no parent to delete it, the window has to free itself when closed.
  EXPECT_TRUE(w.testAttribute(Qt::WA_DeleteOnClose));
  EXPECT_EQ(w.minimumSize(), QSize(440, 560));
  EXPECT_EQ(w.size(), QSize(520, 680));
  EXPECT_EQ(w.windowTitle().toStdString(), name + " \u00B7 Orvane");
  EXPECT_EQ(w.title_label()->text().toStdString(), name);
  EXPECT_EQ(w.menuWidget(), nullptr);
  EXPECT_TRUE(w.findChildren<QStatusBar*>().isEmpty());

  auto* column = qobject_cast<QVBoxLayout*>(w.centralWidget()->layout());
  ASSERT_NE(column, nullptr);
  EXPECT_EQ(column->contentsMargins(), QMargins(12, 12, 12, 12));
  EXPECT_EQ(column->spacing(), 10);
  ASSERT_EQ(column->count(), 5);
  auto* header = qobject_cast<QHBoxLayout*>(column->itemAt(0)->layout());
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->spacing(), 10);
  ASSERT_EQ(header->count(), 3);
  EXPECT_EQ(header->itemAt(0)->widget(), w.title_mark());
  EXPECT_EQ(header->itemAt(0)->alignment(), Qt::AlignVCenter);
  EXPECT_EQ(header->itemAt(1)->widget(), w.title_label());
  EXPECT_NE(header->itemAt(2)->spacerItem(), nullptr);
  EXPECT_EQ(header->stretch(2), 1);
  EXPECT_EQ(w.title_mark()->minimumSize(), QSize(4, 20));
  EXPECT_EQ(w.title_mark()->maximumSize(), QSize(4, 20));
  // The rows in order from the top, below the header. Only the last one, the tasks, has a stretch,
  // so extra height goes to the cards.
  const QWidget* rows[] = {w.meta(), w.overview(), w.composer(), w.tasks()};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(column->itemAt(i + 1)->widget(), rows[i]) << i;
    EXPECT_EQ(column->stretch(i + 1), i == 3 ? 1 : 0) << i;
  }

  // The compact card: the ring and the headline, no number blocks and no Insights link.
  EXPECT_TRUE(w.overview()->compact());
  // isHidden() is asked because the window isn't shown: isVisible() would be false for every child
  // and prove nothing, while isHidden() is true just for those hidden on purpose.
  for (const auto& [key, block] : w.overview()->blocks()) EXPECT_TRUE(block->isHidden()) << key.toStdString();
  for (QFrame* divider : w.overview()->dividers()) EXPECT_TRUE(divider->isHidden());
  EXPECT_TRUE(w.overview()->more()->isHidden());

  EXPECT_EQ(w.tasks()->drop_genre_id, id);
  EXPECT_TRUE(w.tasks()->delete_buttons);
  // The window hands out its tasks as a base type. The cast reaches the real view, and with it the
  // card built for the task.
  auto* cards = dynamic_cast<task_list::TaskListView*>(w.tasks());
  ASSERT_NE(cards, nullptr);
  TaskCard* card = cards->card_for(task.id);
  ASSERT_NE(card, nullptr);
  EXPECT_NE(card->delete_button(), nullptr);
  // Its cards wear the list's stripe, as the main window's do.
  EXPECT_TRUE(cards->accents);
  // Both sides go through QColor, so two spellings of the same colour still match.
  EXPECT_EQ(QColor(card->accent()), QColor(QString::fromStdString(store->genre(id)->color)));

  EXPECT_EQ(w.motion()->parent(), &w);
  EXPECT_EQ(w.toast()->parent(), w.centralWidget());
  EXPECT_TRUE(w.toast()->isHidden());
  EXPECT_EQ(w.overdue_timer()->parent(), &w);
  // It fires once for one due time, and the refresh it causes arms it for the next.
  EXPECT_TRUE(w.overdue_timer()->isSingleShot());
  std::vector<std::string> keys;
  for (QShortcut* s : w.findChildren<QShortcut*>()) {
    EXPECT_EQ(s->parent(), &w);
    EXPECT_EQ(s->context(), Qt::WindowShortcut);
    keys.push_back(s->key().toString().toStdString());
  }
  // The order counts here: findChildren() lists direct children in the order they were added to
  // the window.
  EXPECT_EQ(keys, (std::vector<std::string>{"Ctrl+Z", "Ctrl+Shift+Z", "Ctrl+Y", "Ctrl+N", "Ctrl+W"}));
}

TEST_F(ListWindow, ASavedPlaceIsAppliedOnlyWhenWholeAndOnAScreen) {
  // Every case makes a list of its own, named after the case, so a place saved for one can't show
  // up in another. A place is given as left, top, width and height; one smaller than the minimum
  // keeps its corner and grows, from 100 by 100 to 440 by 560.
  struct Case {
    const char* what;
    std::vector<double> place;  // none: never placed
    const char* absent;         // a column emptied afterwards
    std::optional<QRect> expected;
  } cases[] = {
      {"never placed", {}, nullptr, std::nullopt},
      {"placed", {40, 60, 600, 700}, nullptr, QRect(40, 60, 600, 700)},
      {"at the origin", {0, 0, 600, 700}, nullptr, QRect(0, 0, 600, 700)},
      {"smaller than the least size", {30, 20, 100, 100}, nullptr, QRect(30, 20, 440, 560)},
      {"its left edge absent", {40, 60, 600, 700}, "win_x", std::nullopt},
      {"its height absent", {40, 60, 600, 700}, "win_h", std::nullopt},
      {"off every screen", {3000, 200, 520, 680}, nullptr, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string id = new_list(c.what);
    if (!c.place.empty()) store->set_genre_window(id, true, c.place);
    if (c.absent) {
      // Written straight to the table, since set_genre_window() takes the place as a whole. One
      // missing column is enough to make the window ignore the other three.
      store->_conn()->execute(std::string("UPDATE genres SET ") + c.absent + " = NULL WHERE id = ?", {id});
      store->set_meta("commit", "1");
    }
    GenreWindow& w = open_list(id, ListWindowFixture::stand_in_views());
    if (c.expected) {
      EXPECT_EQ(w.geometry(), *c.expected);
    } else {
      EXPECT_EQ(w.size(), QSize(520, 680));
    }
    // Unplaced, its opener places it.
    EXPECT_EQ(w.testAttribute(Qt::WA_Moved), c.expected.has_value());
  }
}

TEST_F(ListWindow, AHostilePlaceStaysWithinWhatQtTakes) {
  const std::string id = new_list("Far away");
  // These values are far beyond the range of int, and converting such a double to int is undefined
  // in C++, so they have to be limited or rejected first. The bounds below allow either outcome.
  store->set_genre_window(id, true, std::vector<double>{-9e15, 9e15, 9e15, 9e15});
  GenreWindow& w = open_counted(id);
  const QRect g = w.geometry();
  EXPECT_GE(g.left(), -QWIDGETSIZE_MAX);
  EXPECT_LE(g.top(), QWIDGETSIZE_MAX);
  EXPECT_LE(g.width(), QWIDGETSIZE_MAX);
  EXPECT_LE(g.height(), QWIDGETSIZE_MAX);
  EXPECT_GE(g.width(), 440);
}

TEST_F(ListWindow, TheHoursLineSaysTodayTheWeekAndWhatRemains) {
  const struct {
    std::int64_t minutes;  // of one task due today; 0: none
    const char* hours;
  } cases[] = {{0, "0 hours"}, {45, "45 min"}, {60, "1 hour"}, {90, "1.5 hours"}, {150, "2.5 hours"}};
  // The single task is due today, so its minutes count in all three figures. Below an hour they
  // are given in minutes, 60 gives the singular "1 hour", and 90 divided by 60 gives "1.5 hours".
  for (const auto& c : cases) {
    SCOPED_TRACE(c.minutes);
    const std::string id = new_list("Hours " + std::to_string(c.minutes));
    if (c.minutes) add_due(id, "Today's work", c.minutes, "2025-03-04T17:00:00+00:00");
    GenreWindow& w = open_counted(id);
    const std::string h = c.hours;
    EXPECT_EQ(w.meta()->text().toStdString(),
              h + " required today \u00B7 " + h + " this week \u00B7 " + h + " remaining");
  }
}

TEST_F(ListWindow, AListLeftOutOfTheWeekCountsNoWeekButAllItsRemainingMinutes) {
  const std::string id = new_list("Someday");
  add_due(id, "Today's work", 90, "2025-03-04T17:00:00+00:00");
  add_due(id, "Next month", 60, "2025-04-20T17:00:00+00:00");
  // The setting is a JSON array of list ids. Leaving the list out affects the week alone: today
  // keeps its 90 minutes, and the remaining time is 90 plus 60, or 2.5 hours.
  store->set_meta("week_excluded_lists", "[\"" + id + "\"]");
  GenreWindow& w = open_counted(id);
  EXPECT_EQ(w.meta()->text().toStdString(),
            "1.5 hours required today \u00B7 0 hours this week \u00B7 2.5 hours remaining");
}

TEST_F(ListWindow, AnExcludedListsValueThatIsNoListExcludesNothing) {
  const std::string id = new_list("Week");
  add_due(id, "Today's work", 90, "2025-03-04T17:00:00+00:00");
  const std::optional<std::string> values[] = {
      std::nullopt, "", "{\"" + id + "\": true}", "7", "\"" + id + "\"", "[\"" + id, "null",
  };
  // The absent value has to come first, because nothing in the loop removes the key once a later
  // value has been set. The others are an empty text, valid JSON of the wrong kind and an array
  // cut short; each must leave the list counted in its week.
  for (const auto& value : values) {
    SCOPED_TRACE(value.value_or("absent"));
    if (value) store->set_meta("week_excluded_lists", *value);
    GenreWindow& w = open_counted(id);
    EXPECT_EQ(w.meta()->text().toStdString(),
              "1.5 hours required today \u00B7 1.5 hours this week \u00B7 1.5 hours remaining");
  }
}

TEST_F(ListWindow, TheCardsShowTheWholeListAndTheComposerIsLockedToIt) {
  const std::string id = first_genre();
  const auto open = add(id, "Open");
  const auto done = add(id, "Done");
  store->toggle_complete(done.id, true);
  // A task in another list, which must not turn up among this window's cards.
  add(store->genres().back().id, "Elsewhere");
  for (const char* hide : {"1", "0"}) {
    SCOPED_TRACE(hide);
    store->set_meta("hide_completed", hide);
    GenreWindow& w = open_counted(id);
    const auto& given = cards(w).given_ids;
    // Compared as sets: the test fixes which tasks are handed over, not their order.
    EXPECT_EQ(std::set<std::string>(given.begin(), given.end()), (std::set<std::string>{open.id, done.id}));
    // False in both passes: the window passes completed tasks on and doesn't follow the saved
    // hide_completed setting.
    EXPECT_FALSE(cards(w).last_options.hide_completed);
    EXPECT_FALSE(cards(w).last_options.show_genre);
    EXPECT_FALSE(cards(w).last_options.undated_last);
    EXPECT_EQ(cards(w).last_options.highlight_id, std::nullopt);
    EXPECT_EQ(form(w).genre_id, id);
    EXPECT_TRUE(form(w).lock_list);
    std::vector<std::string> all;
    for (const auto& g : store->genres()) all.push_back(g.id);
    // Though locked to one list, the composer still gets the ids of all lists, in the library's
    // order.
    EXPECT_EQ(form(w).genre_ids, all);
  }
}

TEST_F(ListWindow, TheDayStreakCountsEveryList) {
  const std::string id = new_list("Quiet");
  add(id, "Nothing done here");
  const std::string busy = first_genre();
  for (const char* day : {"2025-03-02T12:00:00+00:00", "2025-03-03T12:00:00+00:00", "2025-03-04T09:00:00+00:00"}) {
    // Each pass moves the clock to its own day, so the completion is dated there, and the clock
    // goes back when the pass ends. Together they make a run of three days in a row.
    timefmt_testing::ScopedClock then(day);
    store->toggle_complete(add(busy, std::string("Done on ") + day).id, true);
  }
  const std::int64_t everywhere = insights::compute_insights(store->tasks(), store->genres()).streak;
  // These two guards give the last line its meaning: the streak over all lists is at least 2 while
  // this list alone has 0, so a window that counted just its own tasks would show a different
  // number.
  ASSERT_GE(everywhere, 2);
  ASSERT_EQ(insights::compute_insights(store->tasks(id), store->genres()).streak, 0);
  GenreWindow& w = open_counted(id);
  EXPECT_EQ(w.overview()->block("streak")->value_label()->text().toLongLong(), everywhere);
}

TEST_F(ListWindow, TheOverdueTimerWakesASecondAfterTheNextTimedDue) {
  const std::string idle = new_list("Idle");
  add(idle, "Undated");
  add_due(idle, "Whole day", 30, "2025-03-04T00:00:00+00:00");
  // Neither task has a time at which it turns overdue: one has no date, and the other is due at
  // midnight, which stands for the whole day.
  EXPECT_FALSE(open_counted(idle).overdue_timer()->isActive());

  const std::string id = new_list("Soon");
  add_due(id, "In ten minutes", 30, "2025-03-04T10:10:00+00:00");
  add_due(id, "Within the hour", 30, "2025-03-04T11:00:00+00:00");
  GenreWindow& w = open_counted(id);
  ASSERT_TRUE(w.overdue_timer()->isActive());
  // The earlier of the two dues counts: ten minutes are 600000 ms, and the extra second makes
  // 601000, so the task is past its due time when the timer fires.
  EXPECT_EQ(w.overdue_timer()->interval(), 10 * 60 * 1000 + 1000);
  EXPECT_EQ(w.overview()->block("overdue")->value_label()->text(), "0");

  // Its refresh finds the task overdue and arms the timer for the next one.
  timefmt_testing::ScopedClock later("2025-03-04T10:10:01+00:00");
  const int calls = cards(w).set_calls;
  // Restarting with 0 makes the timer fire on the next turn of the event loop instead of after ten
  // minutes. The clock has been moved already, so the refresh sees the later time.
  w.overdue_timer()->start(0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return cards(w).set_calls > calls; }, 2000));
  EXPECT_EQ(w.overview()->block("overdue")->value_label()->text(), "1");
  ASSERT_TRUE(w.overdue_timer()->isActive());
  // From 10:10:01 to 11:00:00 is 49 minutes 59 seconds, or 2999000 ms, and the added second makes
  // 3000000. An interval still at 0 would mean the timer hadn't been armed again.
  EXPECT_EQ(w.overdue_timer()->interval(), (49 * 60 + 59) * 1000 + 1000);
}

TEST_F(ListWindow, AnUnchangedRefreshSetsNoSheet) {
  const std::string id = first_genre();
  GenreWindow& w = open_counted(id);
  w.show();
  // Made after show(), so the first polish of the widgets isn't counted. Qt polishes a widget
  // again even for an equal sheet, so the window has to compare before it sets one.
  StyleChanges restyles{w.title_mark(), w.title_label(), w.meta()};
  w.refresh(false);
  add(id, "A change");
  EXPECT_EQ(restyles.count, 0);
  // These two lines show that the sheets are really there, so the count of zero doesn't just mean
  // that none was ever set.
  EXPECT_TRUE(w.meta()->styleSheet().startsWith("color: "));
  EXPECT_TRUE(w.title_label()->styleSheet().endsWith("font-size: 22px; font-weight: 700; background: transparent;"));
}

TEST_F(ListWindow, NamesAndColoursFromOtherDevicesAreNeverReadAsMarkupOrRules) {
  const struct {
    const char* color;
    bool reads;  // as a colour; else the accent stands in
  } colours[] = {{"#4A9FFF", true}, {"red; background-image: url(x)", false}, {"", false}, {"notacolour", false}};
  const QString accent = theme::current_tokens().accent;
  for (const auto& c : colours) {
    SCOPED_TRACE(c.color);
    const std::string id = store->add_genre("<b>x</b><img src=x>", "#4A9FFF").id;
    // The list is made with a good colour and then changed in the table, so the odd text reaches
    // the window without passing through add_genre().
    store->_conn()->execute("UPDATE genres SET color = ? WHERE id = ?", {std::string(c.color), id});
    store->set_meta("commit", "1");
    GenreWindow& w = open_counted(id);
    w.show();
    // A label left to detect the format itself would take this name for rich text and draw it in
    // bold with an image.
    EXPECT_EQ(w.title_label()->textFormat(), Qt::PlainText);
    EXPECT_EQ(w.title_label()->text(), "<b>x</b><img src=x>");
    EXPECT_EQ(w.windowTitle(), QString::fromUtf8("<b>x</b><img src=x> \u00B7 Orvane"));
    const QString shown = c.reads ? QString::fromLatin1(c.color) : accent;
    // The whole sheet is compared, so text after a semicolon in a colour can't slip in as a rule
    // of its own.
    EXPECT_EQ(w.title_mark()->styleSheet(), "background: " + shown + "; border: none; border-radius: 2px;");
    // The pixel shows that the sheet was understood and painted, not just set. The centre is used
    // because the mark is 4 wide with corners rounded by 2.
    const QImage mark = w.title_mark()->grab().toImage();
    EXPECT_EQ(mark.pixelColor(mark.width() / 2, mark.height() / 2).rgb(), QColor(shown).rgb());
  }
}

TEST_F(ListWindow, ItFillsItselfWithTheThemesBackgroundInEitherLook) {
  // Look and theme are shared by the whole program. The look is remembered here and put back at
  // the end, and the theme is applied again after it.
  const bool tahoe = theme::tahoe();
  for (bool look : {false, true}) {
    SCOPED_TRACE(look ? "tahoe" : "minimal");
    theme::set_tahoe(look);
    theme::apply_theme(qApp, QStringLiteral("ember"));
    GenreWindow& w = open_counted(first_genre());
    w.show();
    const QImage shot = w.grab().toImage();
    const QColor bg(theme::current_tokens().bg);
    // Both points lie inside the layout's margin of 12, where no row covers the window, so they
    // show what the window itself paints.
    for (const QPoint at : {QPoint(2, 2), QPoint(shot.width() - 3, shot.height() - 3)})
      EXPECT_EQ(shot.pixelColor(at).rgb(), bg.rgb()) << at.x() << "," << at.y();
  }
  theme::set_tahoe(tahoe);
  theme::apply_theme(qApp, QStringLiteral("moonlight"));
}

TEST_F(ListWindow, OnlyASyncedPushLengthRebuildsTheCardsWithTheRingMoving) {
  const std::string id = new_list("Push");
  const auto task = add_due(id, "Due today", 30, "2025-03-04T17:00:00+00:00");
  GenreWindow& w = open_counted(id);
  RingGauge* ring = w.overview()->gauge();
  const double before = ring->shown();
  // The library changes without a word: only a refresh would show it.
  store->blockSignals(true);
  store->toggle_complete(task.id, true);
  store->blockSignals(false);
  const int calls = cards(w).set_calls, invalidations = cards(w).invalidations;
  // A change of preferences that doesn't name push_days must leave everything as it was, whether
  // the list of keys is empty or names other settings.
  for (const QStringList& keys : {QStringList{}, QStringList{"theme", "hide_completed"}}) {
    emit store->preferences_changed(keys);
    EXPECT_EQ(cards(w).set_calls, calls);
    EXPECT_EQ(cards(w).invalidations, invalidations);
    EXPECT_EQ(ring->shown(), before);
  }
  emit store->preferences_changed(QStringList{"theme", "push_days"});
  EXPECT_EQ(cards(w).invalidations, invalidations + 1);
  EXPECT_EQ(cards(w).set_calls, calls + 1);
  // The refresh finds the task completed, so the ring has a new value to reach, and it has to move
  // there rather than jump.
  ASSERT_TRUE(ring->animation());
  EXPECT_EQ(ring->animation()->state(), QAbstractAnimation::Running);
}

TEST_F(ListWindow, ANewDayAndANewThemeRebuildTheCards) {
  GenreWindow& w = open_counted(first_genre());
  const int invalidations = cards(w).invalidations, calls = cards(w).set_calls;
  // Neither call comes with a change in the library, so the cards have to be invalidated before
  // they are set again. Each call does both once, which is why the two counters rise by 2.
  w.invalidate_day();
  w.apply_theme();
  EXPECT_EQ(cards(w).invalidations, invalidations + 2);
  EXPECT_EQ(cards(w).set_calls, calls + 2);
}

}  // namespace
