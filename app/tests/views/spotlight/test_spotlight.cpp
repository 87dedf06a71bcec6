// The search overlay over a plain page: its life cycle, where the panel stands at each open
// fraction, what each mode shows, and the key map.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <stdexcept>

#include "look/anim.h"
#include "tests/look/look_test_support.h"
#include "tests/support/app_test_support.h"
#include "views/spotlight/spotlight.h"
#include "widgets/spotlight/spotlight_motion.h"

namespace {

using namespace spotlight;

// A page that counts the presses reaching it.
class Page : public QWidget {
 public:
  int presses = 0;

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    ++presses;
    event->accept();
  }
};

models::Genre genre(const std::string& id, const std::string& name, const std::string& color) {
  models::Genre g;
  g.id = id;
  g.name = name;
  g.color = color;
  return g;
}

// A completed task also gets a fixed completion time. The parse result is dereferenced unchecked,
// so that literal must stay a valid ISO time.
models::Task task(const std::string& id, const std::string& list, const std::string& title, std::int64_t minutes,
                  bool done = false) {
  models::Task t;
  t.id = id;
  t.genre_id = list;
  t.title = title;
  t.minutes = minutes;
  t.completed = done;
  if (done) t.completed_at = *timefmt::parse_iso(std::string_view("2025-03-01T10:00:00+00:00"));
  return t;
}

// The overlay under test is a child of the page member, so Qt deletes it together with the page.
// Its four sources capture the fixture, so a test can change lists, tasks, the defaults or fail in
// mid-run and the next call to that source sees the new value.
class SpotlightOverlay : public look_test::LookTest {
 protected:
  void SetUp() override {
    LookTest::SetUp();
    theme::apply_theme(qApp, QStringLiteral("moonlight"));
    lists = {genre("g1", "Personal", "#4A9FFF"), genre("g2", "School", "#81C784"), genre("g3", "Work", "#F06292")};
    // The three titles all contain "milk" in different places and cases. One task is completed,
    // and the last names a list id that is not in lists, which covers a result with no list name
    // or colour.
    tasks = {task("t1", "g2", "Essay on milk", 45, true), task("t2", "g1", "Buy milk", 30),
             task("t3", "gone", "Milk the cow", 60)};
    page.resize(900, 600);
    page.show();
    overlay = new Spotlight(&page, {[this] {
                                      if (fail) throw std::runtime_error("store");
                                      return lists;
                                    },
                                    [this] { return tasks; }, [this] { return default_minutes; },
                                    [this] { return default_list; }});
  }

  // Settles the opening by a direct call instead of waiting for the animation, so the tests that
  // use it start from a fully open panel without spending real time.
  void open_fully() {
    overlay->open();
    overlay->_finish_open();
  }
  // The key as the line's filter sees it: true when the overlay took it; otherwise the line
  // gets it (without passing the filter twice).
  bool press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
    // The event goes to the handler first because its return value is what the key tests compare.
    // Sending it to the line with the filter still installed would run the handler a second time,
    // and a key could then act twice.
    QKeyEvent event(QEvent::KeyPress, key, mods, text);
    if (overlay->_key(&event)) return true;
    overlay->line->removeEventFilter(overlay);
    QApplication::sendEvent(overlay->line, &event);
    overlay->line->installEventFilter(overlay);
    return false;
  }
  // Replaces the whole text at once. QLineEdit emits textChanged just when the text differs, so
  // typing the text that is already there triggers nothing in the overlay.
  void type(const QString& text) { overlay->line->setText(text); }
  std::vector<std::string> titles() const {
    std::vector<std::string> out;
    for (const Row& row : overlay->list->rows()) out.push_back(row.title);
    return out;
  }

  // Keeps the reduced-motion variable unset so that the full durations and curves apply whatever
  // the machine's environment says. Tests of reduced motion set it again in a narrower scope.
  app_testing::ScopedEnv motion_{anim::REDUCE_MOTION_ENV, std::nullopt};
  std::vector<models::Genre> lists;
  std::vector<models::Task> tasks;
  // Deliberately between two steps of the time ladder: New mode has to turn 40 into 45.
  int default_minutes = 40;
  std::optional<std::string> default_list = "g2";
  // Makes the lists source throw on its next call; the tasks source keeps working.
  bool fail = false;
  Page page;
  Spotlight* overlay = nullptr;
};

// ---- Life cycle -----------------------------------------------------------------------------

TEST_F(SpotlightOverlay, OpeningGrowsWithASpringAndTheTimerSettlesItOpen) {
  overlay->open();
  EXPECT_TRUE(overlay->is_open());
  EXPECT_EQ(overlay->geometry(), page.rect());
  // A platform without window activation has no focus window, and then no widget can report focus,
  // so that case is let through.
  EXPECT_TRUE(overlay->line->hasFocus() || !QApplication::focusWindow());
  ASSERT_TRUE(overlay->_anim);
  EXPECT_EQ(overlay->_anim->duration(), 300);
  EXPECT_EQ(overlay->_anim->easingCurve().type(), QEasingCurve::OutBack);
  // The overshoot carries the panel past its full size before it settles. On a run from 0 to 1 the
  // curve first passes 1 at about 158 of the 300 ms, so a progress above 1 is normal during
  // opening.
  EXPECT_DOUBLE_EQ(overlay->_anim->easingCurve().overshoot(), 0.9);
  // 60 of 300 ms is a fifth of the run, where this curve stands near 0.60, well before the
  // overshoot. A later sample could be above 1 and break the next check.
  overlay->_anim->setCurrentTime(60);
  EXPECT_LT(overlay->_progress, 1.0);
  overlay->_finish_open();
  EXPECT_EQ(overlay->_progress, 1.0);
  EXPECT_FALSE(overlay->_anim);
  EXPECT_TRUE(overlay->is_open());
}

TEST_F(SpotlightOverlay, TheLifeCycleEmitsClosedOncePerFinishedClose) {
  struct Case {
    const char* name;
    // The steps run without returning to the event loop, so the animation moves just where a step
    // sets its time. The waiting comes afterwards in the loop below.
    std::function<void(Spotlight&)> steps;
    bool visible;
    int closed;
  };
  const std::vector<Case> cases = {
      {"two toggles close from where it grew",
       [](Spotlight& s) {
         s.toggle();
         s._anim->setCurrentTime(80);
         const double grown = s._progress;
         s.toggle();
         EXPECT_TRUE(s._closing);
         // The close has to start from the fraction reached so far. Starting from 1 would make a
         // half-grown panel jump to full size before shrinking.
         EXPECT_DOUBLE_EQ(s._anim->startValue().toDouble(), grown);
         EXPECT_EQ(s._anim->easingCurve().type(), QEasingCurve::InCubic);
         EXPECT_EQ(s._anim->duration(), 180);
         // Stands for the opening's settle timer firing late, after the close has begun. It must
         // leave the fraction alone, or the panel would flash open in the middle of closing.
         s._finish_open();
         EXPECT_DOUBLE_EQ(s._progress, grown) << "a closing panel is not set open";
       },
       false, 1},
      {"a toggle while closing reopens from the current size",
       [](Spotlight& s) {
         s.open();
         s._finish_open();
         s.close_panel();
         s._anim->setCurrentTime(90);
         const double shrunk = s._progress;
         s.toggle();
         EXPECT_FALSE(s._closing);
         EXPECT_DOUBLE_EQ(s._anim->startValue().toDouble(), shrunk);
         // The mirror case: the settle call of the abandoned close arrives after the reopening and
         // must not hide the overlay.
         s._finish_close();
         EXPECT_TRUE(s.isVisible());
       },
       true, 0},
      {"a plain close reaches closed once by both paths",
       [](Spotlight& s) {
         s.open();
         s._finish_open();
         s.close_panel();
       },
       false, 1},
      {"closing a hidden overlay or twice does nothing more",
       [](Spotlight& s) {
         s.close_panel();
         EXPECT_FALSE(s._closing);
         s.open();
         s.close_panel();
         // Keeping the running animation for comparison shows that a second close does not restart
         // it, which would lengthen the close and start it again from a new value.
         const auto first = s._anim;
         s.close_panel();
         EXPECT_EQ(s._anim, first);
       },
       false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh overlay for each case keeps the progress, timers and signal counts of one case out
    // of the next.
    auto* s = new Spotlight(&page, {[this] { return lists; }, [this] { return tasks; }, [] { return 30; },
                                    [] { return std::nullopt; }});
    // The spy must be attached before the steps run, so that a signal sent during them is counted
    // too.
    QSignalSpy closed(s, &Spotlight::closed);
    c.steps(*s);
    // The wait outlasts the 300 ms opening and the 180 ms close, so a second closed signal from a
    // late timer would also have arrived by the time of the count.
    QTest::qWait(520);  // the real animation and timers run out
    EXPECT_EQ(s->isVisible(), c.visible);
    EXPECT_EQ(closed.count(), c.closed);
    EXPECT_FALSE(s->_closing);
    delete s;
  }
}

TEST_F(SpotlightOverlay, ReducedMotionOpensAndClosesIn90MsAndSettlesAt240) {
  // Overrides the fixture's setting until the end of this test.
  app_testing::ScopedEnv reduced{anim::REDUCE_MOTION_ENV, "1"};
  overlay->open();
  EXPECT_EQ(overlay->_anim->duration(), 90);
  EXPECT_EQ(overlay->_anim->easingCurve().type(), QEasingCurve::OutCubic);
  // Stopping the animation at once leaves the timer as the one thing that can still finish the
  // opening. Without this the 90 ms animation would reach the end first and the timer would go
  // untested.
  _stop(overlay->_anim);
  EXPECT_LT(overlay->_progress, 1.0);
  QTest::qWait(300);
  EXPECT_EQ(overlay->_progress, 1.0) << "the 240 ms timer set it open";
  overlay->close_panel();
  EXPECT_EQ(overlay->_anim->duration(), 90);
  EXPECT_EQ(overlay->_anim->easingCurve().type(), QEasingCurve::InCubic);
  // The same isolation for the close: the overlay can now be hidden by the timer alone.
  _stop(overlay->_anim);
  QTest::qWait(300);
  EXPECT_FALSE(overlay->isVisible()) << "the 240 ms timer finished the close";
}

TEST_F(SpotlightOverlay, ReopeningShowsAnEmptyLineAndARaisingSourceLeavesItHidden) {
  open_fully();
  type("milk");
  overlay->close_panel();
  overlay->_finish_close();
  // The reset belongs to the next opening, so the old text and rows stay in place while the panel
  // fades out.
  EXPECT_EQ(overlay->line->text(), "milk") << "a close resets nothing";
  overlay->open();
  EXPECT_TRUE(overlay->line->text().isEmpty());
  EXPECT_EQ(titles(), (std::vector<std::string>{"New", "Search"}));
  overlay->close_panel();
  overlay->_finish_close();

  fail = true;
  // The source now holds four tasks while the lists source throws. The count of three below shows
  // that a failed opening does not keep tasks it may already have read.
  tasks.push_back(task("t9", "g1", "Later", 15));
  EXPECT_ANY_THROW(overlay->open());
  EXPECT_FALSE(overlay->isVisible());
  EXPECT_EQ(overlay->all_tasks.size(), 3u) << "the snapshot is as it was";
}

// ---- Placement and painting -----------------------------------------------------------------

TEST_F(SpotlightOverlay, ThePanelGrowsOutOfItsMiddle) {
  open_fully();
  // A running height animation would overwrite the height set by hand on the next line and shift
  // the numbers below.
  _stop(overlay->_height_anim);
  overlay->_panel_h = 100;
  overlay->_grow(1.0);
  EXPECT_EQ(overlay->_target_rect(), QRect(130, 120, 640, 100));
  // One pixel up and left of the target, because the panel is placed around QRect::center(), which
  // rounds down for even sizes. The centre of (130, 120, 640, 100) is (449, 169), and 449 - 320 =
  // 129, 169 - 50 = 119.
  EXPECT_EQ(overlay->panel->geometry(), QRect(129, 119, 640, 100));
  EXPECT_EQ(overlay->_content->geometry(), QRect(0, 0, 640, 100));
  overlay->_grow(0.0);
  // Closed, the panel is 550 by 55 around the same centre (449, 169): 449 - 275 = 174 and 169 - 27
  // = 142.
  EXPECT_EQ(overlay->panel->geometry(), QRect(174, 142, 550, 55));
  // The content keeps its full size and is shifted so that the smaller panel shows its middle:
  // (550 - 640) / 2 = -45, and (55 - 100) / 2 = -22.5 goes down to -23. Resizing it instead would
  // lay the line and rows out anew on each frame.
  EXPECT_EQ(overlay->_content->geometry(), QRect(-45, -23, 640, 100));
  EXPECT_EQ(overlay->_fade->opacity(), 0.0);
  overlay->_grow(0.5);
  EXPECT_NEAR(overlay->_fade->opacity(), 0.5, 1e-9);
  {
    // With reduced motion the panel keeps its full size at each of these fractions and does not
    // grow.
    app_testing::ScopedEnv reduced{anim::REDUCE_MOTION_ENV, "1"};
    for (double p : {0.0, 0.5, 1.0}) {
      overlay->_grow(p);
      EXPECT_EQ(overlay->panel->size(), QSize(640, 100)) << p;
    }
  }
  struct Size {
    QSize page;
    QRect target;
  };
  // At 500 wide, 45 pixels stay free on both sides, which gives 410. At 300 wide the same margins
  // would leave 210, so the width stays at 320 and the panel sticks out by 10 on both sides. On a
  // page 100 high the top moves up from 120 to 24.
  for (const Size& s : {Size{{500, 600}, {45, 120, 410, 100}}, Size{{300, 600}, {-10, 120, 320, 100}},
                        Size{{900, 100}, {130, 24, 640, 100}}}) {
    page.resize(s.page);
    EXPECT_EQ(overlay->geometry(), page.rect()) << "the open overlay follows its page";
    EXPECT_EQ(overlay->_target_rect(), s.target);
  }
  overlay->close_panel();
  overlay->_finish_close();
  page.resize(700, 500);
  // 900 by 100 is the last size from the loop above, taken while the overlay was still open.
  EXPECT_EQ(overlay->size(), QSize(900, 100)) << "a hidden overlay does not follow";
}

TEST_F(SpotlightOverlay, TheDimAndTheCachedShadowFollowTheFraction) {
  open_fully();
  _stop(overlay->_height_anim);
  overlay->_panel_h = 100;
  overlay->_grow(1.0);
  QImage shot(page.size(), QImage::Format_ARGB32_Premultiplied);
  auto paint_at = [&](double p) {
    overlay->_grow(p);
    shot.fill(Qt::white);
    // Rendering the window background without the children leaves out the panel, so the pixels
    // show just the dim and the shadow. On the white fill the red channel tells directly how dark
    // they are.
    overlay->render(&shot, {}, {}, QWidget::DrawWindowBackground);
  };
  paint_at(1.0);
  ASSERT_TRUE(overlay->_shadow_cache);
  EXPECT_EQ(overlay->_shadow_cache->first, QSize(640, 100));
  // The shadow is kept at an eighth of its size: its rectangle is 720 by 180, giving 90 and 22.5,
  // cut to 22. The cache is keyed by the panel size checked above.
  EXPECT_EQ(overlay->_shadow_cache->second.size(), QSize(90, 22));
  EXPECT_EQ(overlay->_shadow_cache->second.format(), QImage::Format_ARGB32_Premultiplied);
  const int dim_open = qRed(shot.pixel(5, 5));
  // Full dim takes 32% off white: 255 * 0.68 is about 173. The point (5, 5) lies far outside the
  // shadow, so it measures the dim alone.
  EXPECT_NEAR(dim_open, 255 * (1 - 0.32), 2);
  // Under the panel's lower edge, inside (89, 95, 720, 180): the shadow darkens the dim.
  EXPECT_LT(qRed(shot.pixel(449, 225)), dim_open - 20);
  // The shadow's rectangle starts at 95 and is 180 high, so its last row is 274. Row 290 must show
  // the plain dim exactly.
  EXPECT_EQ(qRed(shot.pixel(449, 290)), dim_open) << "past the shadow's rectangle";
  paint_at(0.5);
  EXPECT_NEAR(qRed(shot.pixel(5, 5)), 255 * (1 - 0.16), 2);
  paint_at(0.0);
  EXPECT_EQ(qRed(shot.pixel(5, 5)), 255);
  EXPECT_EQ(qRed(shot.pixel(449, 225)), 255) << "no shadow when closed";
}

// What the screen shows, not a fresh rendering: the shadow band of the taller panel is painted
// over once the panel has shrunk.
TEST_F(SpotlightOverlay, TheShadowFollowsThePanelWhenItShrinks) {
  // A plain white page makes the brightness of the grabbed pixels depend on the overlay alone.
  QPalette white = page.palette();
  white.setColor(QPalette::Window, Qt::white);
  page.setPalette(white);
  page.setAutoFillBackground(true);
  open_fully();
  // Gives the event loop time to paint the tall panel, so that its shadow really is on the screen
  // before the panel shrinks.
  QTest::qWait(30);
  const QRect tall = overlay->panel->geometry();
  overlay->choose(NEW);
  ASSERT_TRUE(overlay->_height_anim);
  // Jumps to the end of the glide. The wait that follows lets the resulting repaint reach the
  // screen.
  overlay->_height_anim->setCurrentTime(overlay->_height_anim->duration());
  QTest::qWait(30);
  const QRect shrunk = overlay->panel->geometry();
  // The two sample points below need room between them: the old bottom edge must be well under the
  // new one, or the new shadow could reach it and hide a leftover of the old.
  ASSERT_LT(shrunk.bottom() + 40, tall.bottom());
  const QImage shown = page.screen()->grabWindow(page.winId()).toImage();
  const int dim = qRed(shown.pixel(5, 5));
  EXPECT_LT(qRed(shown.pixel(shrunk.center().x(), shrunk.bottom() + 8)), dim - 20) << "under the panel now";
  EXPECT_NEAR(qRed(shown.pixel(tall.center().x(), tall.bottom() + 8)), dim, 2) << "where the taller panel ended";
}

TEST_F(SpotlightOverlay, TheHeightJumpsWhileOpeningAndGlidesOnceOpen) {
  overlay->open();
  EXPECT_EQ(overlay->_panel_h, 78 + 46 * 2) << "two action rows";
  type("n");
  // One matching row gives 124 instead of 170. The height jumps here because the panel is still
  // growing, and a second animation would compete with the opening for its geometry.
  EXPECT_EQ(overlay->_panel_h, 78 + 46) << "jumps while opening";
  EXPECT_FALSE(overlay->_height_anim);
  overlay->_finish_open();
  type("");
  ASSERT_TRUE(overlay->_height_anim);
  EXPECT_EQ(overlay->_height_anim->duration(), 170);
  // The glide has just started from the old height, so nothing has moved yet.
  EXPECT_EQ(overlay->_panel_h, 78 + 46);
  overlay->_height_anim->setCurrentTime(170);
  EXPECT_EQ(overlay->_panel_h, 78 + 46 * 2);
  const auto glide = overlay->_height_anim;
  // Called directly because setting an already empty line to empty emits no signal. The running
  // glide must be kept, or repeated updates would restart it again and again.
  overlay->_on_text("");
  EXPECT_EQ(overlay->_height_anim, glide) << "the same height starts nothing";
  overlay->choose(SEARCH);
  overlay->_set_height(99.5);
  EXPECT_EQ(overlay->_panel_h, 100) << "halves go to the even pixel";
  EXPECT_EQ(overlay->_wanted_height(), 100) << "the line and the pill row";
  overlay->back_to_actions();
  overlay->list->set_rows({});
  // With no rows and no pills the 62 pixels asked for are raised to the minimum of 64.
  EXPECT_EQ(overlay->_wanted_height(), 64) << "the line alone asks 62";
}

TEST_F(SpotlightOverlay, APressOutsideThePanelClosesItAndNoPressReachesThePage) {
  overlay->open();
  const QPoint inside = overlay->panel->geometry().center();
  // The press is sent to the overlay itself, not to the panel, so it is the overlay's own test of
  // the position that decides. Qt passes a press that a widget ignores on to its parent, so the
  // page's count would reveal one that was not accepted.
  QTest::mousePress(overlay, Qt::LeftButton, {}, inside);
  EXPECT_TRUE(overlay->is_open());
  QTest::mousePress(overlay, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_TRUE(overlay->_closing) << "also while opening";
  EXPECT_EQ(page.presses, 0);
}

// ---- Modes ----------------------------------------------------------------------------------

TEST_F(SpotlightOverlay, OpeningOffersBothActionsAndTypingGhostsTheRest) {
  overlay->open();
  const std::vector<Row> both = {{.title = "New", .sub = "Add a task", .glyph = "+"},
                                 {.title = "Search", .sub = "Find any task", .glyph = "lens"}};
  EXPECT_EQ(overlay->list->rows(), both);
  EXPECT_EQ(overlay->line->placeholderText(), "New or Search");
  EXPECT_FALSE(overlay->pills->isVisible());
  EXPECT_TRUE(overlay->lens->isVisible());
  EXPECT_TRUE(overlay->chip->text().isEmpty());
  EXPECT_TRUE(overlay->line->ghost.isEmpty());
  struct Typed {
    QString text;
    std::vector<std::string> rows;
    QString ghost;
  };
  // Matching ignores case and outer spaces, and the ghost is what is missing from the action's
  // name. "n " still finds New but gets no ghost, since the rest would appear after the space.
  // Text that matches neither action is offered as a query and as a task name, with the search
  // first.
  for (const Typed& t : {Typed{"n", {"New"}, "ew"}, Typed{"NE", {"New"}, "w"}, Typed{"SEA", {"Search"}, "rch"},
                         Typed{"new", {"New"}, ""}, Typed{"n ", {"New"}, ""},
                         Typed{"milk", {"Search for \u201Cmilk\u201D", "New task \u201Cmilk\u201D"}, ""}}) {
    SCOPED_TRACE(t.text.toStdString());
    type(t.text);
    EXPECT_EQ(titles(), t.rows);
    EXPECT_EQ(overlay->line->ghost, t.ghost);
  }
  EXPECT_EQ(overlay->list->rows()[0].sub, "");
  // Return takes the first row, here the search, and carries the typed text over as the query. The
  // completed essay stays out of the results because the switch is off by default.
  EXPECT_TRUE(press(Qt::Key_Return));
  EXPECT_EQ(overlay->mode, SEARCH);
  EXPECT_EQ(overlay->line->text(), "milk");
  EXPECT_EQ(titles(), (std::vector<std::string>{"Buy milk", "Milk the cow"}));
}

TEST_F(SpotlightOverlay, NewTakesTheTrimmedNameWithTheDefaultListAndSnappedLength) {
  open_fully();
  type("  milk  ");
  overlay->choose(NEW);
  EXPECT_EQ(overlay->mode, NEW);
  EXPECT_EQ(overlay->line->text(), "milk");
  EXPECT_EQ(overlay->line->placeholderText(), "Task name");
  EXPECT_EQ(overlay->chip->text(), "New");
  EXPECT_FALSE(overlay->lens->isVisible());
  EXPECT_EQ(overlay->list_pill->text(), "School");
  // The default of 40 goes to the nearest step, 45.
  EXPECT_EQ(overlay->minutes, 45);
  EXPECT_EQ(overlay->time_pill->text(), "45m");
  EXPECT_FALSE(overlay->list_pill->roll_animation()) << "a new mode's values are set without a roll";
  EXPECT_FALSE(overlay->done_pill->isVisible());
  EXPECT_EQ(overlay->keys->keys(), (KeysHint::Keys{{"\u2191\u2193", "time"}, {"\u2190\u2192", "list"}, {"\u21A9", "add"}}));
  EXPECT_TRUE(overlay->list->rows().empty());
  EXPECT_EQ(overlay->genre_id(), "g2");

  // Right on the last list gives the first; Left on the first the last.
  overlay->cycle(+1);
  EXPECT_EQ(overlay->list_pill->text(), "Work");
  overlay->cycle(+1);
  EXPECT_EQ(overlay->list_pill->text(), "Personal");
  EXPECT_TRUE(overlay->list_pill->roll_animation());
  overlay->cycle(-1);
  EXPECT_EQ(overlay->list_pill->text(), "Work");
  // The ladder's ends change nothing.
  overlay->minutes = 1440;
  // Clears a roll left from before, so that finding none after the call proves that the call
  // started none.
  _stop(overlay->time_pill->roll_animation());
  overlay->change_time(+1);
  EXPECT_EQ(overlay->minutes, 1440);
  EXPECT_FALSE(overlay->time_pill->roll_animation());
  overlay->minutes = 15;
  overlay->change_time(-1);
  EXPECT_EQ(overlay->minutes, 15);
  EXPECT_FALSE(overlay->time_pill->roll_animation());
  overlay->change_time(+1);
  EXPECT_EQ(overlay->time_pill->text(), "30m");

  // Back and New again: the defaults return.
  type("");
  // Going back and choosing New again must discard the list and length picked by hand.
  overlay->back_to_actions();
  overlay->choose(NEW);
  EXPECT_EQ(overlay->list_pill->text(), "School");
  EXPECT_EQ(overlay->minutes, 45);

  // No lists at all (none loaded and none given): "No lists", nothing to cycle.
  Spotlight bare(&page, {[] { return std::vector<models::Genre>{}; }, [] { return std::vector<models::Task>{}; },
                         [] { return 30; }, [] { return std::nullopt; }});
  bare.open();
  bare.choose(NEW);
  EXPECT_EQ(bare.list_pill->text(), "No lists");
  bare.cycle(+1);
  EXPECT_EQ(bare.list_pill->text(), "No lists");
  EXPECT_FALSE(bare.genre_id());
}

TEST_F(SpotlightOverlay, SearchListsTasksWithTheirListsAndKeepsTheCompletedSwitch) {
  open_fully();
  type("s");
  // Here "s" was the start of the action's name, not a query, so Search opens with an empty line,
  // unlike the "milk" case.
  EXPECT_TRUE(press(Qt::Key_Tab));
  EXPECT_EQ(overlay->mode, SEARCH);
  EXPECT_TRUE(overlay->line->text().isEmpty());
  EXPECT_TRUE(overlay->list->rows().empty());
  EXPECT_EQ(overlay->_wanted_height(), 100);
  EXPECT_EQ(overlay->line->placeholderText(), "Search your tasks");
  EXPECT_EQ(overlay->done_pill->text(), "Hidden");
  EXPECT_EQ(overlay->keys->keys(), (KeysHint::Keys{{"\u2190\u2192", "completed"}, {"\u21A9", "open"}}));
  type("   ");
  EXPECT_TRUE(overlay->list->rows().empty()) << "a blank query finds nothing";

  type("milk");
  // Right works the switch even with text in the line, and the results are searched again at once.
  EXPECT_TRUE(press(Qt::Key_Right));
  EXPECT_TRUE(overlay->include_completed);
  EXPECT_EQ(overlay->done_pill->text(), "Shown");
  // Open tasks come before completed ones. The cow's list does not exist, so its row has neither
  // list name nor colour and shows the length alone.
  const std::vector<Row> rows = {{.title = "Buy milk", .sub = "Personal \u00B7 30m", .color = "#4A9FFF"},
                                 {.title = "Milk the cow", .sub = "1h"},
                                 {.title = "Essay on milk", .sub = "School \u00B7 Done \u00B7 45m", .color = "#81C784", .done = true}};
  EXPECT_EQ(overlay->list->rows(), rows);
  // The found tasks stand in the same order as the rows, which is how a row index leads to the
  // task to open.
  ASSERT_EQ(overlay->found.size(), 3u);
  EXPECT_EQ(overlay->found[2].id, "t1");

  // Backspace on the empty line: back to the actions; the switch holds across modes and openings.
  type("");
  EXPECT_TRUE(press(Qt::Key_Backspace));
  EXPECT_EQ(overlay->mode, PICK);
  EXPECT_EQ(titles(), (std::vector<std::string>{"New", "Search"}));
  EXPECT_TRUE(overlay->lens->isVisible());
  EXPECT_FALSE(overlay->pills->isVisible());
  overlay->close_panel();
  overlay->_finish_close();
  open_fully();
  overlay->choose(SEARCH);
  EXPECT_EQ(overlay->done_pill->text(), "Shown");
  EXPECT_TRUE(press(Qt::Key_Left));
  EXPECT_EQ(overlay->done_pill->text(), "Hidden");
}

// ---- Keys and submission --------------------------------------------------------------------

TEST_F(SpotlightOverlay, TheKeyMap) {
  struct Case {
    const char* name;
    std::string_view mode;
    QString text;
    int key;
    Qt::KeyboardModifiers mods;
    // Whether the overlay takes the key; when it does not, press() hands the key to the line.
    bool handled;
    std::function<void(Spotlight&)> check;
  };
  // These helpers return checks that run later in the loop, so they capture their expected values
  // by copy.
  auto mode_is = [](std::string_view m) { return [m](Spotlight& s) { EXPECT_EQ(s.mode, m); }; };
  auto list_is = [](const QString& name) {
    return [name](Spotlight& s) { EXPECT_EQ(s.list_pill->text(), name); };
  };
  auto minutes_are = [](int m) { return [m](Spotlight& s) { EXPECT_EQ(s.minutes, m); }; };
  auto current_is = [](int row) { return [row](Spotlight& s) { EXPECT_EQ(s.list->current, row); }; };
  auto closing = [](Spotlight& s) { EXPECT_TRUE(s._closing); };
  // 45 minutes and School are what choosing New sets from the fixture's defaults, so these values
  // mean that the key changed nothing.
  auto unchanged = [](Spotlight& s) {
    EXPECT_FALSE(s._closing);
    EXPECT_EQ(s.minutes, 45);
    EXPECT_EQ(s.list_pill->text(), "School");
  };
  const auto keypad = Qt::KeypadModifier;
  // The order matters for the search cases, because the completed switch survives reopening. Up
  // wraps to row 1 while two tasks are found; placed after the Right case, which shows the
  // completed one, there would be three rows and it would wrap to row 2.
  const std::vector<Case> cases = {
      {"Esc in pick", PICK, "", Qt::Key_Escape, {}, true, closing},
      {"Esc in new", NEW, "x", Qt::Key_Escape, {}, true, closing},
      {"Esc in search", SEARCH, "x", Qt::Key_Escape, {}, true, closing},
      {"Tab takes the action", PICK, "", Qt::Key_Tab, {}, true, mode_is(NEW)},
      {"Down then Return", PICK, "", Qt::Key_Down, {}, true, current_is(1)},
      {"Up wraps", PICK, "", Qt::Key_Up, {}, true, current_is(1)},
      {"keypad Enter takes the action", PICK, "", Qt::Key_Enter, keypad, true, mode_is(NEW)},
      {"Backtab in pick", PICK, "", Qt::Key_Backtab, Qt::ShiftModifier, true, mode_is(PICK)},
      {"Backspace on empty pick", PICK, "", Qt::Key_Backspace, {}, false, mode_is(PICK)},
      {"Left in pick edits", PICK, "ab", Qt::Key_Left, {}, false, mode_is(PICK)},
      {"Up in new", NEW, "x", Qt::Key_Up, {}, true, minutes_are(60)},
      {"Down in new", NEW, "x", Qt::Key_Down, {}, true, minutes_are(30)},
      {"keypad Up acts plain", NEW, "x", Qt::Key_Up, keypad, true, minutes_are(60)},
      {"Right in new", NEW, "x", Qt::Key_Right, {}, true, list_is("Work")},
      {"Left in new", NEW, "x", Qt::Key_Left, {}, true, list_is("Personal")},
      {"Shift+Left selects", NEW, "milk", Qt::Key_Left, Qt::ShiftModifier, false,
       [](Spotlight& s) {
         EXPECT_EQ(s.list_pill->text(), "School");
         EXPECT_EQ(s.line->selectedText(), "k");
       }},
      {"Ctrl+Up is the line's", NEW, "x", Qt::Key_Up, Qt::ControlModifier, false, minutes_are(45)},
      {"Tab in new swallowed", NEW, "x", Qt::Key_Tab, {}, true, unchanged},
      {"Backtab in new swallowed", NEW, "x", Qt::Key_Backtab, Qt::ShiftModifier, true, unchanged},
      {"Backspace on empty new", NEW, "", Qt::Key_Backspace, {}, true, mode_is(PICK)},
      {"Backspace with text", NEW, "x", Qt::Key_Backspace, {}, false,
       [](Spotlight& s) { EXPECT_TRUE(s.line->text().isEmpty()); }},
      {"Tab in search swallowed", SEARCH, "milk", Qt::Key_Tab, {}, true, mode_is(SEARCH)},
      {"Backspace on empty search", SEARCH, "", Qt::Key_Backspace, {}, true, mode_is(PICK)},
      {"Down in search", SEARCH, "milk", Qt::Key_Down, {}, true, current_is(1)},
      {"Up in search wraps", SEARCH, "milk", Qt::Key_Up, {}, true, current_is(1)},
      {"Right in search", SEARCH, "milk", Qt::Key_Right, {}, true,
       [](Spotlight& s) { EXPECT_EQ(s.list->rows().size(), 3u); }},
      {"a letter is the line's", SEARCH, "milk", Qt::Key_A, {}, false, mode_is(SEARCH)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    overlay->open();
    overlay->_finish_open();
    if (c.mode != PICK) overlay->choose(c.mode);
    // Set after the mode is chosen, since choosing carries over and trims whatever is in the line.
    type(c.text);
    // A line edit inserts the event's text and not its key code, so the letter case has to supply
    // it.
    const QString letter = c.key == Qt::Key_A ? QStringLiteral("a") : QString();
    EXPECT_EQ(press(c.key, c.mods, letter), c.handled);
    c.check(*overlay);
    overlay->close_panel();
    // The cases share one overlay. Finishing the close makes the next opening start hidden and
    // reset, instead of turning a running close around.
    overlay->_finish_close();
  }
}

TEST_F(SpotlightOverlay, ReturnSendsOneTrimmedTaskOrOpensTheLastFoundRow) {
  QSignalSpy created(overlay, &Spotlight::create_requested);
  QSignalSpy opened(overlay, &Spotlight::open_requested);
  open_fully();
  overlay->choose(NEW);
  type("   ");
  EXPECT_TRUE(press(Qt::Key_Return));
  EXPECT_EQ(created.count(), 0);
  EXPECT_TRUE(overlay->is_open());
  type(" Milk ");
  overlay->change_time(+1);
  // Shift+Return submits just like plain Return.
  EXPECT_TRUE(press(Qt::Key_Return, Qt::ShiftModifier));
  EXPECT_TRUE(overlay->_closing);
  // The key is still taken while the panel closes, so it does not fall through to the line, but it
  // submits nothing.
  EXPECT_TRUE(press(Qt::Key_Return));
  ASSERT_EQ(created.count(), 1) << "a second Return while closing sends nothing";
  const auto values = created.at(0).at(0).value<project_dialogs::TaskValues>();
  EXPECT_EQ(values.title, "Milk");
  // One step up from the default 45.
  EXPECT_EQ(values.minutes, 60);
  EXPECT_EQ(values.genre_id, "g2");
  EXPECT_FALSE(values.description);
  EXPECT_FALSE(values.due_at);
  EXPECT_FALSE(values.is_project);
  overlay->_finish_close();

  // Search: a highlight past the last row opens the last; a click on a row opens that one.
  open_fully();
  overlay->choose(SEARCH);
  type("milk");
  // Two rows are found for "milk", so index 7 is brought back to row 1, the cow with id t3.
  overlay->list->current = 7;
  EXPECT_TRUE(press(Qt::Key_Return));
  ASSERT_EQ(opened.count(), 1);
  EXPECT_EQ(opened.at(0).at(0).toString(), "t3");
  overlay->_activate_row(0);
  EXPECT_EQ(opened.count(), 1) << "nothing while closing";
  overlay->_finish_close();
  open_fully();
  overlay->choose(SEARCH);
  type("milk");
  overlay->_activate_row(0);
  ASSERT_EQ(opened.count(), 2);
  EXPECT_EQ(opened.at(1).at(0).toString(), "t2");
  overlay->_finish_close();

  // A click on the second action takes it and leaves the panel open.
  open_fully();
  overlay->_activate_row(1);
  EXPECT_EQ(overlay->mode, SEARCH);
  EXPECT_TRUE(overlay->is_open());
  // The search has just begun with an empty query, so there is no last row to fall back on and the
  // index must not be used.
  overlay->_activate_row(5);
  EXPECT_EQ(opened.count(), 2) << "no rows found: nothing opens";

  // No list to add to: nothing is sent.
  lists.clear();
  Spotlight bare(&page, {[] { return std::vector<models::Genre>{}; }, [] { return std::vector<models::Task>{}; },
                         [] { return 30; }, [] { return std::nullopt; }});
  QSignalSpy none(&bare, &Spotlight::create_requested);
  bare.open();
  bare.choose(NEW);
  bare.line->setText("Milk");
  // Called directly to reach the check for a missing list. A valid title is set first, so the
  // blank-title rule cannot be what stops it.
  bare.submit_new();
  EXPECT_EQ(none.count(), 0);
  // The panel stays open after a refused submission, so the typed name is not lost.
  EXPECT_TRUE(bare.is_open());
}

}  // namespace
