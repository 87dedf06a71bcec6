// The toast: its size and resting place, the arrival, hold and leaving, a message that turns
// the leaving round, and what a resize moves. Animations are driven by hand, never waited for.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QTest>
#include <QTimer>

#include "look/theme.h"
#include "tests/widgets/widget_test_support.h"
#include "widgets/controls.h"
#include "widgets/toast.h"

using look_test::near_color;

namespace {

// Gives each test a shown 600 × 400 host, so positions can be worked out from known numbers. A
// message goes through arrival, hold and leaving in that order; finish() ends the running
// animation and fire_hold() ends the hold, so a test reaches the hidden state by calling finish(),
// fire_hold() and finish() again.
class ToastTest : public look_test::LookTest {
 protected:
  void SetUp() override {
    LookTest::SetUp();
    host_.resize(600, 400);
    host_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host_));
  }
  static void finish(const QPointer<QVariantAnimation>& a) {
    ASSERT_TRUE(a);
    // Setting the time to the full duration makes Qt stop the animation and emit finished at once,
    // so the toast's end handling has run before the next check.
    a->setCurrentTime(a->duration());
  }
  static void fire_hold(Toast& t) {
    ASSERT_TRUE(t.hold_timer()->isActive());
    t.hold_timer()->stop();
    // QTimer::timeout is a private signal that outside code cannot emit, so it is invoked by name.
    // The timer is stopped beforehand, as a single-shot timer is when it fires, and so cannot fire
    // a second time later.
    QMetaObject::invokeMethod(t.hold_timer(), "timeout");
  }
  // Outlives the toasts, which are locals of the test bodies: each child is gone before its parent
  // is destroyed.
  QWidget host_;
};

TEST_F(ToastTest, SizeFollowsTheTextWithAFloor) {
  Toast toast(&host_);
  // Empty text has an advance of 0, which with 40 px of padding would give 40; the floor of 140
  // wins.
  toast.show_message(QString());
  EXPECT_EQ(toast.size(), QSize(140, 40));

  QFont f = toast.font();
  f.setPixelSize(13);
  f.setWeight(QFont::DemiBold);
  const QString long_text(60, QChar('W'));
  const int advance = QFontMetrics(f).horizontalAdvance(long_text);
  // Makes sure the text really passes the floor: with an advance of 100 or less both rules would
  // give 140.
  ASSERT_GT(advance + 40, 140);
  toast.show_message(long_text);
  EXPECT_EQ(toast.size(), QSize(advance + 40, 40)) << "never elided, never capped";
}

TEST_F(ToastTest, RestsCentredAboveTheBottomAndSinksWhenGone) {
  Toast toast(&host_);
  toast.show_message(QStringLiteral("Undid · Rename"));
  ASSERT_TRUE(toast.isVisible());
  finish(toast.animation());
  EXPECT_EQ(toast.opacity(), 1.0);
  EXPECT_EQ(toast.lift(), 0.0);
  // QRect::bottom() is y + height − 1, hence the + 1: the lower edge rests at 374 and a 40 px
  // toast starts at y 334.
  EXPECT_EQ(toast.geometry().bottom() + 1, 400 - 26);
  EXPECT_EQ(toast.x(), (600 - toast.width()) / 2);
  EXPECT_TRUE(toast.testAttribute(Qt::WA_TransparentForMouseEvents));

  fire_hold(toast);
  finish(toast.animation());
  toast.show_message(QStringLiteral("Redid · Rename"));
  EXPECT_EQ(toast.geometry().bottom() + 1, 400 - 26 + 14) << "the next arrival starts 14 px low";
}

TEST_F(ToastTest, OneMessageArrivesHoldsAndLeavesIn2480Ms) {
  Toast toast(&host_);
  toast.show_message(QStringLiteral("Nothing to undo"));
  ASSERT_TRUE(toast.animation());
  const int arrive = toast.animation()->duration();
  EXPECT_EQ(arrive, 260);
  EXPECT_EQ(toast.hold_timer()->interval(), Toast::HOLD_MS);
  EXPECT_TRUE(toast.hold_timer()->isSingleShot());
  finish(toast.animation());
  QCoreApplication::processEvents();
  EXPECT_TRUE(toast.isVisible());

  fire_hold(toast);
  ASSERT_TRUE(toast.animation());
  const int leave = toast.animation()->duration();
  // The 260 ms of arrival are not in the sum, because the hold runs from the message itself and
  // covers them.
  EXPECT_EQ(Toast::HOLD_MS + leave, 2480);
  finish(toast.animation());
  EXPECT_FALSE(toast.isVisible());
  EXPECT_EQ(toast.opacity(), 0.0);
  EXPECT_EQ(toast.lift(), 1.0);
}

TEST_F(ToastTest, AMessageWhileLeavingTurnsItRound) {
  Toast toast(&host_);
  toast.show_message(QStringLiteral("first"));
  finish(toast.animation());
  fire_hold(toast);
  QPointer<QVariantAnimation> leaving = toast.animation();
  leaving->setCurrentTime(100);
  const double reached = toast.opacity();
  ASSERT_GT(reached, 0.0);
  ASSERT_LT(reached, 1.0);

  toast.show_message(QStringLiteral("second"));
  // Outside a running event loop a deleteLater() object is not freed by processEvents(), so its
  // deletion is pushed through here before the QPointer is checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(leaving) << "the leaving is stopped and gone";
  ASSERT_TRUE(toast.animation());
  EXPECT_EQ(toast.animation()->duration(), 260);
  EXPECT_EQ(toast.animation()->startValue().toDouble(), reached);
  EXPECT_TRUE(toast.hold_timer()->isActive());
  finish(toast.animation());
  QCoreApplication::processEvents();
  EXPECT_TRUE(toast.isVisible()) << "the interrupted leaving never hides it";
  EXPECT_EQ(toast.text(), QStringLiteral("second"));
}

TEST_F(ToastTest, WiderThanItsParentLandsAtAFlooredNegativeX) {
  QWidget narrow(&host_);
  narrow.setGeometry(0, 0, 101, 200);
  narrow.show();
  Toast toast(&narrow);
  toast.show_message(QString());
  EXPECT_EQ(toast.x(), -20) << "(101 - 140) / 2 floored, not truncated to -19";
}

TEST_F(ToastTest, ResizeMovesAVisibleToastOnly) {
  Toast toast(&host_);
  toast.show_message(QStringLiteral("Saved"));
  finish(toast.animation());
  host_.resize(800, 500);
  QCoreApplication::processEvents();
  EXPECT_EQ(toast.x(), (800 - toast.width()) / 2);
  EXPECT_EQ(toast.geometry().bottom() + 1, 500 - 26);

  fire_hold(toast);
  finish(toast.animation());
  ASSERT_FALSE(toast.isVisible());
  // Hiding keeps the geometry, so a resize that also moved a hidden toast would show up here as a
  // changed rectangle.
  const QRect before = toast.geometry();
  host_.resize(300, 300);
  QCoreApplication::processEvents();
  EXPECT_EQ(toast.geometry(), before);
}

TEST_F(ToastTest, PaintsACapsuleInTheCurrentTheme) {
  Toast toast(&host_);
  toast.show_message(QString());
  finish(toast.animation());
  const theme::ThemeTokens& t = theme::current_tokens();
  const QImage img = widget_test::paint(toast);
  // (70, 20) is the middle of the 140 × 40 toast, where the empty message leaves no letters over
  // the ground.
  EXPECT_TRUE(near_color(img.pixelColor(70, 20), controls::_color(t.bg_elevated), 2));
  EXPECT_EQ(img.pixelColor(1, 1).alpha(), 0) << "outside the capsule the parent shows through";
  EXPECT_TRUE(near_color(img.pixelColor(70, 0), controls::_color(t.line_strong), 40));

  theme::apply_theme(qApp, theme::THEMES().back().id);
  const QImage again = widget_test::paint(toast);
  EXPECT_TRUE(near_color(again.pixelColor(70, 20), controls::_color(theme::current_tokens().bg_elevated), 2));
}

}  // namespace
