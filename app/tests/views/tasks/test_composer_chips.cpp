// The Today chip (tap for today; hold, slide and release, or click, on its strip) and the
// details glyph.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QFrame>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include "look/theme.h"
#include "tests/support/tab_focus.h"
#include "tests/widgets/widget_test_support.h"
#include "views/tasks/composer_chips.h"
#include "widgets/controls.h"
#include "widgets/popup_chrome.h"

namespace {

// Takes the day offset out of each emission. Comparing the whole vector checks how often the chip
// picked as well as what, so a doubled signal fails too.
std::vector<int> offsets(const QSignalSpy& spy) {
  std::vector<int> out;
  for (const auto& args : spy) out.push_back(args.at(0).toInt());
  return out;
}

// Delivers a mouse event at a global point to `target`, as Qt routes the mouse to an open popup.
void send_mouse(QWidget* target, QEvent::Type type, const QPoint& global, Qt::MouseButtons held) {
  // A move reports no button of its own, only those held, while a press or release names the
  // button that changed. A release is therefore sent with the left button named and nothing held.
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, target->mapFromGlobal(QPointF(global)), QPointF(global), button, held, Qt::NoModifier);
  QApplication::sendEvent(target, &event);
}

QPoint global_centre(const QWidget* widget) { return widget->mapToGlobal(widget->rect().center()); }

// A chip in a shown window, with its picks recorded. The window owns the chip as its parent, and
// the spy is declared after the chip because members are initialized in that order and it needs
// the chip to connect to.
class TodayChipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    chip_->move(20, 20);
    window_.resize(400, 200);
    window_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    QCursor::setPos(QPoint(700, 500));  // away from where the strip opens
  }

  // A left press held until the strip shows.
  void hold() {
    // Only the press is sent, so the button counts as held when this returns. Each test then
    // delivers its own release, or hides the strip first.
    QTest::mousePress(chip_, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitFor([&] { return chip_->strip() && chip_->strip()->isVisible(); }, 2000));
  }
  // The index is also the day offset: 0 for today, 1 for tomorrow, 2 for the day after.
  ChipButton* option(int i) { return chip_->option_buttons().at(i); }
  // The strip shows its highlight as the checked state of a button.
  bool any_highlight() {
    for (auto* b : chip_->option_buttons())
      if (b->isChecked()) return true;
    return false;
  }

  QWidget window_;
  TodayChip* chip_ = new TodayChip(&window_);
  QSignalSpy picked_{chip_, &TodayChip::picked};
};

TEST_F(TodayChipTest, BuiltAsATodayChip) {
  EXPECT_EQ(chip_->text(), "Today");
  EXPECT_GE(chip_->sizeHint().width(), 66);
  EXPECT_EQ(chip_->height(), ChipButton::HEIGHT);
  // The strip does not exist until a hold first asks for it.
  EXPECT_EQ(chip_->strip(), nullptr);
  EXPECT_EQ(chip_->hold_timer()->interval(), 180);
  EXPECT_TRUE(chip_->hold_timer()->isSingleShot());
}

TEST_F(TodayChipTest, TapPicksTodayAndTheTimerNeverFires) {
  QTest::mousePress(chip_, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  EXPECT_TRUE(chip_->hold_timer()->isActive());
  QTest::mouseRelease(chip_, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  EXPECT_FALSE(chip_->hold_timer()->isActive());
  // Waits past the 180 ms hold time, so a timer left running would have opened the strip by the
  // checks below.
  QTest::qWait(250);
  EXPECT_EQ(offsets(picked_), std::vector<int>{0});
  EXPECT_EQ(chip_->strip(), nullptr);
  EXPECT_FALSE(chip_->isChecked());  // the composer alone sets the checked look
}

TEST_F(TodayChipTest, HoldShowsTheStripBelowTheChip) {
  hold();
  QFrame* strip = chip_->strip();
  // The strip is a window of its own, so its position is in screen coordinates even though the
  // chip is its parent. It opens 8 px under the chip's bottom edge, aligned left.
  EXPECT_EQ(strip->pos(), chip_->mapToGlobal(QPoint(0, chip_->height() + 8)));
  EXPECT_EQ(strip->objectName(), "OpaquePopup");
  EXPECT_EQ(strip->parentWidget(), chip_);
  EXPECT_TRUE(strip->isWindow());
  EXPECT_TRUE(strip->windowFlags().testFlag(Qt::Popup));
  EXPECT_EQ(strip->styleSheet(), composer::_popup_chrome());
  auto* row = qobject_cast<QHBoxLayout*>(strip->layout());
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->contentsMargins(), QMargins(10, 10, 10, 10));
  EXPECT_EQ(row->spacing(), 8);
  ASSERT_EQ(chip_->option_buttons().size(), 3);
  const char* labels[] = {"Today", "Tomorrow", "Day after"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(option(i)->text(), labels[i]);
    EXPECT_EQ(option(i)->property("days").toInt(), i);
    EXPECT_EQ(option(i)->height(), 36);
    EXPECT_GE(option(i)->width(), 96);
  }
  EXPECT_LT(option(0)->x(), option(1)->x());
  EXPECT_LT(option(1)->x(), option(2)->x());
  // Opening the strip picks nothing by itself; that waits for the release.
  EXPECT_TRUE(picked_.isEmpty());
}

// The press goes on inside the popup: Qt hands its moves and the release to the strip.
TEST_F(TodayChipTest, SlideOntoTomorrowAndRelease) {
  hold();
  const QPoint tomorrow = global_centre(option(1));
  send_mouse(chip_->strip(), QEvent::MouseMove, tomorrow, Qt::LeftButton);
  EXPECT_TRUE(option(1)->isChecked());
  EXPECT_EQ(chip_->active_days(), 1);
  // The move went to the strip but this release goes to the button under the mouse, so the pick
  // has to work with the two arriving at different widgets.
  send_mouse(option(1), QEvent::MouseButtonRelease, tomorrow, Qt::NoButton);
  EXPECT_FALSE(chip_->strip()->isVisible());
  EXPECT_FALSE(any_highlight());
  // No value, rather than 0, stands for no highlight, since 0 would mean today.
  EXPECT_EQ(chip_->active_days(), std::nullopt);
  EXPECT_EQ(offsets(picked_), std::vector<int>{1});
}

// Once the strip is up, letting go with nothing highlighted closes it without a pick, even over
// the chip, where a short tap would have picked today. Both cases use the same chip, so the first
// must leave it ready for another hold.
TEST_F(TodayChipTest, ReleaseWhereNothingIsHighlighted) {
  struct Case {
    const char* what;
    bool slide_off;  // onto "Tomorrow" and off every button again
    bool to_chip;    // the release reaches the chip (else the strip)
  } cases[] = {{"on the chip, never slid", false, true}, {"slid off, released on the strip", true, false}};
  for (const auto& c : cases) {
    hold();
    if (c.slide_off) {
      send_mouse(chip_->strip(), QEvent::MouseMove, global_centre(option(1)), Qt::LeftButton);
      // The chip lies above the strip, so this move is over no button and has to clear the
      // highlight that the move before it set.
      send_mouse(chip_->strip(), QEvent::MouseMove, global_centre(chip_), Qt::LeftButton);
      EXPECT_FALSE(any_highlight()) << c.what;
    }
    const QPoint at = global_centre(chip_);
    // The cast gives both branches a common type, as the chip and the strip are different widget
    // classes.
    send_mouse(c.to_chip ? static_cast<QWidget*>(chip_) : chip_->strip(), QEvent::MouseButtonRelease, at, Qt::NoButton);
    EXPECT_FALSE(chip_->strip()->isVisible()) << c.what;
    EXPECT_TRUE(picked_.isEmpty()) << c.what;
  }
}

TEST_F(TodayChipTest, ReleaseJustOutsideTheHighlightedButtonPicksIt) {
  hold();
  ChipButton* after = option(2);
  send_mouse(chip_->strip(), QEvent::MouseMove, global_centre(after), Qt::LeftButton);
  // A point 3 px under the button falls in the strip's 10 px margin. The highlight left by the
  // last move decides the pick, not the widget under the release.
  const QPoint below = after->mapToGlobal(QPoint(after->width() / 2, after->height() + 3));
  send_mouse(chip_->strip(), QEvent::MouseButtonRelease, below, Qt::NoButton);
  EXPECT_EQ(offsets(picked_), std::vector<int>{2});
}

// With the strip already hidden, the release reaches the chip as an ordinary one and picks today.
// The same release with the strip still showing would pick nothing.
TEST_F(TodayChipTest, StripGoneBeforeTheReleaseCountsAsATap) {
  hold();
  chip_->strip()->hide();
  QTest::mouseRelease(chip_, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  EXPECT_EQ(offsets(picked_), std::vector<int>{0});
}

TEST_F(TodayChipTest, ClickOnAStripButtonPicksItAndTheStripIsReused) {
  hold();
  QFrame* first = chip_->strip();
  send_mouse(first, QEvent::MouseButtonRelease, global_centre(chip_), Qt::NoButton);
  // The theme changes while the strip is hidden. The strip is kept between holds, so it has to
  // take the new chrome when it is next shown.
  theme::apply_theme(qApp, QStringLiteral("ember"));
  hold();
  EXPECT_EQ(chip_->strip(), first);
  EXPECT_EQ(first->styleSheet(), composer::_popup_chrome());  // the new theme's
  // The theme belongs to the whole application and would otherwise stay changed after this test.
  theme::apply_theme(qApp, QStringLiteral("moonlight"));
  // A release outside every button closes it; shown again, a plain click picks.
  send_mouse(first, QEvent::MouseButtonRelease, QPoint(690, 490), Qt::NoButton);
  // Shown directly, with no press held on the chip, so the click below is a complete press and
  // release on the button. The single pick of 2 at the end also proves that the two earlier
  // closings picked nothing.
  first->show();
  QTest::mouseClick(option(2), Qt::LeftButton);
  EXPECT_FALSE(first->isVisible());
  EXPECT_FALSE(any_highlight());
  EXPECT_EQ(offsets(picked_), std::vector<int>{2});
}

TEST_F(TodayChipTest, OtherButtonsStartNoHold) {
  QTest::mousePress(chip_, Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
  EXPECT_FALSE(chip_->hold_timer()->isActive());
  QTest::mouseRelease(chip_, Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
  EXPECT_TRUE(picked_.isEmpty());
}

// Space would normally toggle a checkable button. Here it must only send the pick, whether the
// chip was unchecked or checked before, so both states are tried.
TEST_F(TodayChipTest, SpaceIsATapAndLeavesTheCheckedLookAlone) {
  app_testing::focus_by_tab(chip_);
  QTest::keyClick(chip_, Qt::Key_Space);
  EXPECT_EQ(offsets(picked_), std::vector<int>{0});
  EXPECT_FALSE(chip_->isChecked());
  chip_->setChecked(true);  // the owner's to set, and a key leaves it
  QTest::keyClick(chip_, Qt::Key_Space);
  EXPECT_TRUE(chip_->isChecked());
  EXPECT_EQ(picked_.count(), 2);
}

TEST(LinesIcon, ThreeDimLinesAndNoMouse) {
  LinesIcon icon;
  EXPECT_EQ(icon.size(), QSize(18, 18));
  // The mouse passes through the glyph to whatever lies beneath it.
  EXPECT_TRUE(icon.testAttribute(Qt::WA_TransparentForMouseEvents));
  const QImage image = widget_test::paint(icon);
  const QColor dim = controls::_color(theme::colors().TEXT_DIM);
  for (QPoint p : {QPoint(9, 5), QPoint(7, 12)}) {
    QColor got = image.pixelColor(p);
    // The pixel's alpha is set to full and the expected colour is built from its RGB alone, so
    // only the hue is compared, however transparent the line is drawn.
    got.setAlpha(255);
    EXPECT_TRUE(look_test::near_color(got, QColor(dim.rgb()), 2)) << p.x() << "," << p.y();
  }
  // These two points lie on the middle line, which runs further right than the bottom one: x = 13
  // is inked here but empty at the bottom line's height.
  EXPECT_GT(qAlpha(image.pixel(9, 9)), 150);
  EXPECT_GT(qAlpha(image.pixel(13, 9)), 150);
  EXPECT_EQ(qAlpha(image.pixel(13, 12)), 0);  // the bottom line stops at 10
  EXPECT_EQ(qAlpha(image.pixel(9, 15)), 0);
  EXPECT_EQ(qAlpha(image.pixel(1, 9)), 0);
}

}  // namespace
