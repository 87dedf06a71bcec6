// The close hint: the round cross at rest, "Press Esc" widened, the ink's switch at half way,
// and presses counting only inside the pill.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QSignalSpy>
#include <QTest>

#include "look/theme.h"
#include "tests/look/look_test_support.h"
#include "tests/widgets/widget_test_support.h"
#include "views/tasks/close_hint.h"
#include "widgets/controls.h"

namespace {

using controls::_color;

TEST(CloseHint, BuiltAtItsWideSizeWithoutFocus) {
  CloseHint hint;
  QFont font = hint.font();
  font.setPixelSize(12);
  font.setWeight(QFont::DemiBold);
  const int wide = QFontMetrics(font).horizontalAdvance(QStringLiteral("Press Esc")) + 22;
  EXPECT_EQ(hint.wide_width(), wide);
  EXPECT_EQ(hint.size(), QSize(wide, 24));
  EXPECT_EQ(hint.text(), "Press Esc");
  EXPECT_EQ(hint.accessibleName(), "Close (Esc)");
  EXPECT_EQ(hint.focusPolicy(), Qt::TabFocus);  // a stop for Tab, never for a click
  EXPECT_TRUE(hint.testAttribute(Qt::WA_Hover));
  EXPECT_EQ(hint.hover(), 0.0);
}

// At rest: a circle of diameter 23 centred 12 px in from the right and the top, the cross at
// its centre, and nothing further left.
TEST(CloseHint, AtRestARoundCross) {
  CloseHint hint;
  const int w = hint.width();
  const QImage image = widget_test::paint(hint);
  EXPECT_EQ(hint._pill(), QRectF(w - 24, 0, 24, 24));
  const QPoint centre(w - 12, 12);
  auto alpha = [&](int x, int y) { return qAlpha(image.pixel(x, y)); };
  EXPECT_GT(alpha(centre.x() + 8, centre.y()), 0);  // inside the disc
  EXPECT_EQ(alpha(w - 24, 0), 0);                   // the square's corner lies outside it
  EXPECT_EQ(alpha(w - 26, 12), 0);                  // left of the disc: transparent
  EXPECT_EQ(alpha(w / 2, 12), 0);
  // The cross's strokes pass the centre and the four 3.6 px diagonals; its ink is text_muted.
  const QColor ink = image.pixelColor(centre);
  EXPECT_GT(ink.alpha(), 200);
  EXPECT_GT(alpha(centre.x() + 2, centre.y() - 3), 200);  // the pixel the up-right arm crosses
  EXPECT_LT(alpha(centre.x() + 3, centre.y()), 100);      // between the arms: only the fill
  EXPECT_EQ(hint._ink(), _color(theme::current_tokens().text_muted));
}

TEST(CloseHint, WidenedReadsPressEscWithoutTheCross) {
  CloseHint hint;
  const int w = hint.width();
  hint.set_hover(1.0);
  EXPECT_EQ(hint._pill(), QRectF(0, 0, w, 24));
  const QImage image = widget_test::paint(hint);
  // The fill reaches both ends; the cross's centre is now plain fill.
  EXPECT_GT(qAlpha(image.pixel(2, 12)), 0);
  EXPECT_EQ(image.pixelColor(w - 12, 12), image.pixelColor(w - 5, 12));
  // Some text pixel carries the text colour at full strength.
  const QColor text = _color(theme::current_tokens().text);
  bool inked = false;
  for (int x = 11; x < w - 11 && !inked; ++x)
    for (int y = 6; y < 18 && !inked; ++y) inked = look_test::near_color(image.pixelColor(x, y), text, 2);
  EXPECT_TRUE(inked);
}

TEST(CloseHint, InkSwitchesJustAboveHalfWay) {
  const theme::ThemeTokens& t = theme::current_tokens();
  CloseHint hint;
  struct Case {
    double hover;
    QString token;
  } cases[] = {{0.0, t.text_muted}, {0.5, t.text_muted}, {0.5001, t.text}, {1.0, t.text}};
  for (const auto& c : cases) {
    hint.set_hover(c.hover);
    EXPECT_EQ(hint._ink(), _color(c.token)) << c.hover;
  }
}

TEST(CloseHint, PressCountsOnlyInsideThePill) {
  CloseHint hint;
  QSignalSpy clicked(&hint, &QAbstractButton::clicked);
  QTest::mouseClick(&hint, Qt::LeftButton, Qt::NoModifier, QPoint(4, 12));
  EXPECT_EQ(clicked.count(), 0);
  QTest::mouseClick(&hint, Qt::LeftButton, Qt::NoModifier, QPoint(hint.width() - 12, 12));
  EXPECT_EQ(clicked.count(), 1);
  hint.set_hover(1.0);
  QTest::mouseClick(&hint, Qt::LeftButton, Qt::NoModifier, QPoint(4, 12));
  EXPECT_EQ(clicked.count(), 2);
}

TEST(CloseHint, GlideReversesFromWhereItStands) {
  CloseHint hint;
  hint._glide(1.0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return hint.hover() > 0.2; }, 2000));
  const double reached = hint.hover();
  hint._glide(0.0);
  EXPECT_LE(hint.hover(), reached);  // no jump to either end
  EXPECT_GT(hint.hover(), 0.0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return hint.hover() == 0.0; }, 2000));
}

}  // namespace
