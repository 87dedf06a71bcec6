// The round minus and plus buttons of the number fields.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "look/theme.h"
#include "tests/widgets/widget_test_support.h"
#include "widgets/controls.h"
#include "widgets/forms/step_button.h"

using controls::_color;
using look_test::near_color;
using widget_test::paint;

namespace {

// Checks a small round button by the alpha and colour of single painted pixels, then by real
// clicks and a held press. hover().set() puts the hover amount straight to a value between 0 and
// 1, so the painting tests need neither a mouse nor a wait. The disc's strength comes from hover
// and press together, while the glyph's colour follows hover and its opacity the enabled state.
// The last two tests show a window because they depend on focus and on auto-repeat.
class StepButtons : public look_test::LookTest {};

// A point on the disc away from the bars.
int disc_alpha(StepButton& b) { return paint(b).pixelColor(5, 15).alpha(); }

// NoFocus leaves the keyboard with the field beside the button. The repeat times are in
// milliseconds: a held button first repeats after 380, then every 70.
TEST_F(StepButtons, Settings) {
  StepButton b(QStringLiteral("minus"));
  EXPECT_EQ(b.size(), QSize(30, 30));
  EXPECT_EQ(b.focusPolicy(), Qt::NoFocus);
  EXPECT_TRUE(b.autoRepeat());
  EXPECT_EQ(b.autoRepeatDelay(), 380);
  EXPECT_EQ(b.autoRepeatInterval(), 70);
  EXPECT_FALSE(b.isCheckable());
  EXPECT_TRUE(b.testAttribute(Qt::WA_Hover));
  EXPECT_EQ(b.cursor().shape(), Qt::PointingHandCursor);
}

// At rest the disc is invisible. Above a hover of 0.01 its alpha is token * (0.5 + 0.5 * hover),
// and a press multiplies that by 1.5, up to fully opaque.
TEST_F(StepButtons, DiscByHoverAndPress) {
  const double token = _color(theme::current_tokens().glass_hover).alphaF();
  StepButton b(QStringLiteral("plus"));
  EXPECT_EQ(disc_alpha(b), 0);
  // 0.01 itself still paints nothing; the next value, 0.011, jumps straight to about half the
  // token's alpha.
  b.hover().set(0.01);
  EXPECT_EQ(disc_alpha(b), 0);
  b.hover().set(0.011);
  EXPECT_NEAR(disc_alpha(b), token * (0.5 + 0.5 * 0.011) * 255, 1.5);
  b.hover().set(1.0);
  EXPECT_NEAR(disc_alpha(b), token * 255, 1.5);
  b.hover().set(0.0);
  b.setDown(true);
  // A press shows the disc even without hover: 0.5 * 1.5 gives 0.75 of the token.
  EXPECT_NEAR(disc_alpha(b), token * 0.75 * 255, 1.5);
  b.hover().set(1.0);
  EXPECT_NEAR(disc_alpha(b), std::min(1.0, token * 1.5) * 255, 1.5);
  // Disabled (which also releases it), the disc still shows.
  b.setEnabled(false);
  // Hover is still 1.0 and the press is gone, so the factor falls from 1.5 back to 1.
  EXPECT_NEAR(disc_alpha(b), token * 255, 1.5);
}

// Only the exact, case-sensitive name "plus" adds the upright bar; any other text, even an empty
// one, paints a minus.
TEST_F(StepButtons, GlyphBarsAndDimming) {
  struct Case {
    const char* glyph;
    bool vertical;
  } cases[] = {{"plus", true}, {"minus", false}, {"", false}, {"Plus", false}};
  for (const Case& c : cases) {
    StepButton b(QString::fromLatin1(c.glyph));
    const QImage img = paint(b);
    // The bars cross at 15, 15. A point 4 px left of it meets only the level bar, and one 4 px
    // above it only the upright bar.
    EXPECT_GT(img.pixelColor(11, 15).alpha(), 150) << c.glyph << ": the minus bar";
    EXPECT_EQ(img.pixelColor(15, 11).alpha() > 150, c.vertical) << c.glyph;
    EXPECT_EQ(img.pixelColor(15, 22).alpha(), 0) << c.glyph << ": bars 10 px long";
  }

  StepButton b(QStringLiteral("minus"));
  const QColor muted = _color(theme::current_tokens().text_muted);
  const QColor lit = paint(b).pixelColor(11, 15);
  // The bar's pixel is 90 % covered, so its colour reads back with a little rounding.
  EXPECT_TRUE(near_color(QColor(lit.rgb()), QColor(muted.rgb()), 2)) << "muted at rest";
  // rgb() drops the alpha, so these comparisons look at the ink's colour alone and not at how much
  // of the pixel it covers.
  b.hover().set(1.0);
  const QColor text = _color(theme::current_tokens().text);
  EXPECT_TRUE(near_color(QColor(paint(b).pixelColor(11, 15).rgb()), QColor(text.rgb()), 2)) << "full text when hovered";
  b.hover().set(0.0);
  b.setEnabled(false);
  // With hover back at 0 there is no disc under the bar. Dividing by the enabled alpha cancels the
  // pixel's partial coverage and leaves the dimming itself, 0.3.
  const QColor dim = paint(b).pixelColor(11, 15);
  EXPECT_NEAR(dim.alphaF() / lit.alphaF(), 0.3, 0.02);
}

TEST_F(StepButtons, ClickKeepsFocusAndEmitsOnce) {
  QWidget window;
  auto* field = new QLineEdit(&window);
  field->setGeometry(10, 50, 80, 20);
  auto* b = new StepButton(QStringLiteral("plus"), &window);
  b->move(10, 10);
  window.resize(120, 80);
  window.show();
  QApplication::setActiveWindow(&window);
  // A widget only reports hasFocus() in an active window, so without this wait the focus checks
  // would fail for the wrong reason.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  field->setFocus();
  ASSERT_TRUE(field->hasFocus());
  QSignalSpy clicked(b, &QAbstractButton::clicked);
  QTest::mouseClick(b, Qt::LeftButton);
  EXPECT_EQ(clicked.count(), 1);
  EXPECT_TRUE(field->hasFocus());
}

TEST_F(StepButtons, HoldingRepeats) {
  StepButton b(QStringLiteral("plus"));
  b.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&b));
  QSignalSpy clicked(&b, &QAbstractButton::clicked);
  QTest::mousePress(&b, Qt::LeftButton);
  // At 380 ms and then every 70 ms the third repeat is due after about 520 ms. The test asks for
  // at least three because the exact count depends on timer load.
  QTRY_VERIFY_WITH_TIMEOUT(clicked.count() >= 3, 3000);
  QTest::mouseRelease(&b, Qt::LeftButton);
}

}  // namespace
