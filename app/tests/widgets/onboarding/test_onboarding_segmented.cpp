// The onboarding choice row: what a click and set_value check and report, the pill's slide
// driven by its animation's clock, the deferred placements, and the measured widths.
#include <gtest/gtest.h>

#include <QLayout>
#include <QPaintEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <memory>
#include <stdexcept>

#include "look/anim.h"
#include "tests/support/app_test_support.h"
#include "tests/support/tab_focus.h"
#include "tests/widgets/widget_test_support.h"
#include "widgets/key_focus.h"
#include "widgets/onboarding/onboarding_segmented.h"

namespace {

using widgets::onboarding::Segmented;

// laid_out() gives a row whose pill already has its place; a click, a key or set_value then moves
// it. hold() keeps the slide at a chosen time, so the pill's rectangle can be compared in mid-run,
// and resume() sets it going where a test needs it running.
class Choice : public widget_test::MotionTest {};

QList<Segmented::Option> days() {
  return {{QStringLiteral("Sunday"), QStringLiteral("sun")}, {QStringLiteral("Monday"), QStringLiteral("mon")}};
}

// The values are the ints 1 to 7 where days() has strings, so both kinds go through QVariant.
// Value d sits at index d - 1: buttons()[3] is "4 days" with value 4.
QList<Segmented::Option> pushes() {
  QList<Segmented::Option> out;
  for (int d = 1; d <= 7; ++d)
    out.push_back({d == 7 ? QStringLiteral("1 week") : QStringLiteral("%1 day%2").arg(d).arg(d == 1 ? "" : "s"), d});
  return out;
}

// A row shown and laid out, its first deferred placement run.
std::unique_ptr<Segmented> laid_out(QList<Segmented::Option> options, widgets::onboarding::SegmentedOptions sizes = {}) {
  // The pill is placed in a later turn of the event loop, not in show() itself, so without
  // processEvents() its rectangle could not yet be compared with a button's.
  auto row = std::make_unique<Segmented>(std::move(options), nullptr, sizes);
  row->show();
  QApplication::processEvents();
  return row;
}

std::vector<bool> checks(const Segmented& row) {
  std::vector<bool> out;
  for (QPushButton* b : row.buttons()) out.push_back(b->isChecked());
  return out;
}

TEST_F(Choice, NewRowChoosesTheFirstSilentlyAndPlacesThePillOnceShown) {
  // A new row takes its first option as its value, so an empty list leaves it nothing to choose.
  EXPECT_THROW(Segmented({}), std::invalid_argument);
  Segmented row(days());
  EXPECT_EQ(row.objectName(), QStringLiteral("obSegmented"));
  EXPECT_EQ(row._pill->objectName(), QStringLiteral("obSegmentPill"));
  EXPECT_TRUE(row._pill->testAttribute(Qt::WA_TransparentForMouseEvents));
  EXPECT_EQ(row.value(), QVariant(QStringLiteral("sun")));
  EXPECT_EQ(checks(row), (std::vector<bool>{true, false}));
  for (QPushButton* b : row.buttons()) {
    EXPECT_EQ(b->objectName(), QStringLiteral("obSegment"));
    EXPECT_TRUE(b->isCheckable());
    EXPECT_FALSE(b->autoDefault());
    EXPECT_EQ(b->cursor().shape(), Qt::PointingHandCursor);
  }
  EXPECT_EQ(row.layout()->contentsMargins(), QMargins(3, 3, 3, 3));
  EXPECT_EQ(row.layout()->spacing(), 2);
  // Not laid out yet: the pill waits.
  EXPECT_FALSE(row.buttons()[0]->testAttribute(Qt::WA_Resized));
  // Nothing can be connected while the constructor runs, so the spy watches what could still
  // report by mistake: the first show and the placement it brings.
  QSignalSpy changed(&row, &Segmented::changed);
  row.show();
  QApplication::processEvents();
  EXPECT_EQ(row._pill->geometry(), row.buttons()[0]->geometry());
  EXPECT_EQ(changed.count(), 0);
}

TEST_F(Choice, AClickChoosesSlidesAndReportsOnce) {
  auto row = laid_out(pushes(), {.pad = 22});
  QSignalSpy changed(row.get(), &Segmented::changed);
  const QRect from = row->_pill->geometry();
  row->buttons()[3]->click();
  EXPECT_EQ(row->value(), QVariant(4));
  EXPECT_EQ(checks(*row), (std::vector<bool>{false, false, false, true, false, false, false}));
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed[0][0], QVariant(4));
  QPointer<QPropertyAnimation> slide = row->_anim;
  ASSERT_TRUE(slide);
  EXPECT_EQ(slide->duration(), 240);
  EXPECT_EQ(slide->easingCurve().type(), QEasingCurve::OutCubic);
  EXPECT_EQ(slide->propertyName(), QByteArray("geometry"));
  // At time 0 the pill is still where it was before the click; at 240, the full duration, it has
  // to match the button exactly.
  widget_test::hold(slide, 0);
  EXPECT_EQ(row->_pill->geometry(), from);
  slide->setCurrentTime(240);
  EXPECT_EQ(row->_pill->geometry(), row->buttons()[3]->geometry());
}

TEST_F(Choice, ClickingTheChosenOneStaysSilentAndRestartsTheSlide) {
  auto row = laid_out(days());
  QSignalSpy changed(row.get(), &Segmented::changed);
  row->buttons()[1]->click();
  QPointer<QPropertyAnimation> first = row->_anim;
  widget_test::hold(first, 120);
  const QRect midway = row->_pill->geometry();
  // A checkable button toggles on a click, so clicking the chosen one unchecks it. The row has to
  // check it again, and as the value is the same it reports nothing.
  row->buttons()[1]->click();
  EXPECT_TRUE(row->buttons()[1]->isChecked());
  EXPECT_EQ(changed.count(), 1);
  QPointer<QPropertyAnimation> again = row->_anim;
  ASSERT_TRUE(again);
  EXPECT_NE(again, first);
  // The old slide may be stopped or already deleted. Still running, it would fight the new one
  // over the pill's geometry.
  EXPECT_TRUE(!first || first->state() == QAbstractAnimation::Stopped);
  // Starting from where the pill stood, not from a button's rectangle, keeps it from jumping.
  EXPECT_EQ(again->startValue().toRect(), midway);
  EXPECT_EQ(again->duration(), 240);
  // Another segment quickly after: two reports, the slide from where the last one stood.
  widget_test::hold(again, 60);
  const QRect stood = row->_pill->geometry();
  row->buttons()[0]->click();
  EXPECT_EQ(changed.count(), 2);
  EXPECT_EQ(row->_anim->startValue().toRect(), stood);
}

TEST_F(Choice, SetValueIsSilentAndJumpsWhenItCannotBeSeen) {
  auto row = laid_out(days());
  QSignalSpy changed(row.get(), &Segmented::changed);
  // The second argument asks for a slide. Without it, as in the next call, or with motion reduced
  // or the row hidden, as further down, the pill is at its target as soon as set_value returns.
  row->set_value(QStringLiteral("mon"), true);
  EXPECT_TRUE(row->_anim);
  row->set_value(QStringLiteral("sun"));
  EXPECT_EQ(row->_pill->geometry(), row->buttons()[0]->geometry());
  {
    app_testing::ScopedEnv calm(anim::REDUCE_MOTION_ENV, "1");
    row->set_value(QStringLiteral("mon"), true);
    EXPECT_EQ(row->_pill->geometry(), row->buttons()[1]->geometry());
  }
  row->hide();
  row->set_value(QStringLiteral("sun"), true);
  EXPECT_EQ(row->_pill->geometry(), row->buttons()[0]->geometry());
  // No option has this value, so the choice and its check stay as they were.
  row->set_value(QStringLiteral("tue"), true);
  EXPECT_EQ(row->value(), QVariant(QStringLiteral("sun")));
  EXPECT_EQ(checks(*row), (std::vector<bool>{true, false}));
  // The current value: checks set again, the pill placed again.
  row->buttons()[0]->setChecked(false);
  // Check and pill are both put wrong by hand, so a set_value that returned early on an equal
  // value would leave them wrong.
  row->_pill->move(50, 50);
  row->set_value(QStringLiteral("sun"));
  EXPECT_EQ(checks(*row), (std::vector<bool>{true, false}));
  EXPECT_EQ(row->_pill->geometry(), row->buttons()[0]->geometry());
  EXPECT_EQ(changed.count(), 0);
}

TEST_F(Choice, EqualValuesAreCheckedTogetherThePillUnderTheFirst) {
  auto row = laid_out({{QStringLiteral("A"), 1}, {QStringLiteral("B"), 2}, {QStringLiteral("C"), 2}});
  row->set_value(2);
  EXPECT_EQ(checks(*row), (std::vector<bool>{false, true, true}));
  // Checks go by value, so both 2s are on, but there is one pill: it follows current_button(), the
  // first match.
  EXPECT_EQ(row->current_button(), row->buttons()[1]);
  EXPECT_EQ(row->_pill->geometry(), row->buttons()[1]->geometry());
}

TEST_F(Choice, AResizeMidSlideLandsOnTheNewRectangleNextTurn) {
  auto row = laid_out(days());
  row->buttons()[1]->click();
  QPointer<QPropertyAnimation> slide = row->_anim;
  widget_test::hold(slide, 100);
  // The slide is still aimed at the rectangle from before the resize. Running again, it would
  // carry the pill there if the resize did not end it.
  slide->resume();
  row->resize(row->width() + 80, row->height());
  QApplication::processEvents();
  EXPECT_TRUE(!slide || slide->state() == QAbstractAnimation::Stopped);
  EXPECT_EQ(row->_pill->geometry(), row->buttons()[1]->geometry());
}

TEST_F(Choice, WidthsAreMeasuredOnceInTheBoldFont) {
  auto week = laid_out(days(), {.min_segment = 110});
  auto push = laid_out(pushes(), {.pad = 22});
  // The expected width is worked out apart from the row: the text's advance at 13 px bold plus the
  // padding. Room for bold means a change of weight needs no new width.
  const auto bold_width = [](QPushButton* b, int pad) {
    QFont f = b->font();
    f.setPixelSize(13);
    f.setWeight(QFont::Bold);
    return QFontMetrics(f).horizontalAdvance(b->text()) + pad;
  };
  for (QPushButton* b : week->buttons()) {
    // With no pad given, 30 is used, and 110 is a floor: an advance of 50 would make 80, so 110 is
    // kept.
    EXPECT_EQ(b->minimumWidth(), std::max(110, bold_width(b, 30)));
    EXPECT_GE(b->width(), 110);
  }
  for (QPushButton* b : push->buttons()) EXPECT_EQ(b->minimumWidth(), bold_width(b, 22));
  EXPECT_NE(push->buttons()[0]->minimumWidth(), push->buttons()[1]->minimumWidth());
  const int kept = push->buttons()[6]->minimumWidth();
  QFont big = push->buttons()[6]->font();
  // A font more than twice as large would need more room, so an unchanged minimum shows that the
  // width is not measured again.
  big.setPixelSize(30);
  push->buttons()[6]->setFont(big);
  EXPECT_EQ(push->buttons()[6]->minimumWidth(), kept);
}

// The row is one Tab stop between its neighbours: Tab enters it once, the arrow keys and Home
// and End move the choice (reported, the pill sliding, the ring on it), and Tab leaves.
TEST_F(Choice, OneTabStopThatTheKeysMoveWithin) {
  QWidget window;
  auto* before = new QPushButton(QStringLiteral("Before"), &window);
  auto* row = new Segmented(pushes(), &window, {.pad = 22});
  auto* after = new QPushButton(QStringLiteral("After"), &window);
  auto* layout = new QVBoxLayout(&window);
  for (QWidget* w : {static_cast<QWidget*>(before), static_cast<QWidget*>(row), static_cast<QWidget*>(after)})
    layout->addWidget(w);
  window.show();
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  app_testing::focus_by_tab(before);
  app_testing::press_key(before, Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), row);
  EXPECT_TRUE(key_focus::ring_shown(row));
  QSignalSpy changed(row, &Segmented::changed);
  const struct {
    Qt::Key key;
    int value;
  } moves[] = {{Qt::Key_Right, 2}, {Qt::Key_Right, 3}, {Qt::Key_Left, 2}, {Qt::Key_End, 7},
               {Qt::Key_Right, 7}, {Qt::Key_Home, 1}, {Qt::Key_Left, 1}};
  int reports = 0;
  // From value 1 the keys lead to 2, 3, 2, 7, 7, 1, 1: seven presses but five reports, since Right
  // on the last segment and Left on the first do not wrap round.
  for (const auto& m : moves) {
    SCOPED_TRACE(m.key);
    const QVariant was = row->value();
    app_testing::press_key(row, m.key);
    EXPECT_EQ(row->value(), QVariant(m.value));
    if (row->value() != was) ++reports;
    EXPECT_EQ(changed.count(), reports) << "a key at an end reports nothing";
    // Focus stays on the row itself, not on a button, which is what keeps it a single Tab stop.
    EXPECT_EQ(QApplication::focusWidget(), row);
  }
  app_testing::press_key(row, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), after);
  app_testing::press_key(after, Qt::Key_Backtab);
  EXPECT_EQ(QApplication::focusWidget(), row);
}

// The keyboard's ring lies just outside the pill, beyond what the pill's own move repaints: at
// each step of the slide the ring is drawn again round the pill, where it was and where it is.
TEST_F(Choice, TheRingIsDrawnAgainWholeAtEachStepOfTheSlide) {
  QWidget window;
  auto* row = new Segmented(pushes(), &window, {.pad = 22});
  (new QVBoxLayout(&window))->addWidget(row);
  window.show();
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  app_testing::focus_by_tab(row);
  ASSERT_TRUE(key_focus::ring_shown(row));
  // Paints still pending from the window's opening are used up before the filter goes in; counted,
  // they could cover the whole ring and let the check pass for nothing.
  QApplication::processEvents();
  struct Painted : QObject {
    QRegion region;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint) region += static_cast<QPaintEvent*>(event)->region();
      return false;
    }
  } painted;
  row->_ring->installEventFilter(&painted);
  const QRect from = row->_pill->geometry();
  const QRect to = row->buttons()[3]->geometry();
  row->_pill->setGeometry(to);
  QApplication::processEvents();
  for (const QRect& pill : {from, to}) {
    // The ring reaches up to 4 px beyond the pill, cut to the _ring widget. Taking away what was
    // painted must leave nothing: a gap at `from` would keep a piece of the old ring on screen, a
    // gap at `to` would show the new one broken.
    const QRect ring = pill.adjusted(-4, -4, 4, 4).intersected(row->_ring->rect());
    EXPECT_TRUE((QRegion(ring) - painted.region).isEmpty()) << pill.x();
  }
}

TEST_F(Choice, DeletedMidSlide) {
  auto row = laid_out(pushes());
  row->buttons()[5]->click();
  widget_test::hold(row->_anim, 100);
  // Resumed, so that the row is deleted under a slide that is really running; processEvents() then
  // delivers whatever is still queued, and the test passes if nothing crashes.
  row->_anim->resume();
  row.reset();
  QApplication::processEvents();
}

}  // namespace
