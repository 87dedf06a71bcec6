// The circle check: what a person's tick starts, what setChecked does not, the disc colours,
// and an owner that rebuilds the card holding the tick while the burst plays.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include "look/anim_overlays.h"
#include "look/theme.h"
#include "tests/widgets/widget_test_support.h"
#include "widgets/check.h"

using look_test::near_color;
using widget_test::paint;

namespace {

// The tick sits on a card inside the window rather than on the window itself, so a test can
// destroy the card and its tick while the window lives on.
class Check : public look_test::LookTest {
 protected:
  void SetUp() override {
    LookTest::SetUp();
    window.resize(200, 120);
    card = new QWidget(&window);
    card->setGeometry(0, 0, 200, 120);
    tick = new CircleCheck(card);
    tick->move(60, 40);
    window.show();
    // A fatal failure here keeps the test body from running against a window that never appeared.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  QWidget window;
  QWidget* card = nullptr;
  CircleCheck* tick = nullptr;
};

TEST_F(Check, SetCheckedShowsTheDiscWithoutMotion) {
  EXPECT_EQ(tick->size(), QSize(22, 22));
  int toggles = 0;
  QObject::connect(tick, &QAbstractButton::toggled, [&toggles](bool) { ++toggles; });
  tick->setChecked(true);
  // toggled still goes out, so listeners hear of the change even though nothing moves.
  EXPECT_EQ(toggles, 1);
  EXPECT_FALSE(tick->pop_animation());
  EXPECT_FALSE(tick->burst_animation());
  EXPECT_EQ(window.findChild<anim::Burst*>(), nullptr);
}

TEST_F(Check, AClickPopsAndBurstsBeforeToggled) {
  bool burst_seen = false, pop_seen = false;
  // Both are read inside the slot, because what matters is the order: the burst and the pop must
  // already exist when toggled reaches its listeners.
  QObject::connect(tick, &QAbstractButton::toggled, [&](bool on) {
    if (!on) return;
    burst_seen = window.findChild<anim::Burst*>() != nullptr;
    pop_seen = !tick->pop_animation().isNull();
  });
  QTest::mouseClick(tick, Qt::LeftButton, {}, QPoint(11, 11));
  EXPECT_TRUE(tick->isChecked());
  EXPECT_TRUE(burst_seen);
  EXPECT_TRUE(pop_seen);
  // Unticking pops nothing.
  QTRY_VERIFY_WITH_TIMEOUT(!tick->pop_animation(), 2000);
  // This point is about 12.7 px from the centre (11, 11), outside the 11 px circle, so the whole
  // square takes the click and not just the disc.
  QTest::mouseClick(tick, Qt::LeftButton, {}, QPoint(20, 20));
  EXPECT_FALSE(tick->isChecked());
  EXPECT_FALSE(tick->pop_animation());
}

TEST_F(Check, DiscColourFollowsDone) {
  const theme::ColorVars& c = theme::colors();
  // A disc pixel clear of the tick mark.
  auto disc = [this] { return paint(*tick).pixelColor(11, 5); };
  tick->setChecked(true);
  EXPECT_TRUE(near_color(disc(), QColor(c.TODAY), 2));
  tick->setProperty("done", true);
  EXPECT_TRUE(near_color(disc(), QColor(c.SUCCESS), 2));
  tick->setChecked(false);
  EXPECT_LT(disc().alpha(), 40) << "the faint ring's fill, whatever done holds";
}

// The disc is copied from a kept picture: a theme with other colours paints its own.
TEST_F(Check, DiscColourFollowsTheTheme) {
  tick->setChecked(true);
  for (const theme::ThemeTokens& t : theme::THEMES()) {
    theme::apply_theme(qApp, t.id);
    SCOPED_TRACE(t.id.toStdString());
    EXPECT_TRUE(near_color(paint(*tick).pixelColor(11, 5), QColor(theme::colors().TODAY), 2));
  }
  // The theme belongs to the application, not to this tick, so the loop's last one must not stay
  // applied.
  theme::apply_theme(qApp, QStringLiteral("moonlight"));
}

TEST_F(Check, AnOwnerRebuildingTheCardInToggledRunsClean) {
  QPointer<QWidget> old_card(card);
  // The card is the connection's context, so the connection ends with it. deleteLater is needed
  // because the slot runs inside the tick's own signal: deleting the card at once would destroy
  // the tick while it is still emitting.
  QObject::connect(tick, &QAbstractButton::toggled, card, [this](bool) {
    card->deleteLater();
    card = new QWidget(&window);
    card->show();
  });
  QTest::mouseClick(tick, Qt::LeftButton, {}, QPoint(11, 11));
  QTRY_VERIFY_WITH_TIMEOUT(old_card.isNull(), 2000);
  EXPECT_NE(window.findChild<anim::Burst*>(), nullptr) << "the burst plays on over the window";
  QTRY_COMPARE_WITH_TIMEOUT(window.findChild<anim::Burst*>(), nullptr, 3000);
}

}  // namespace
