/*
 * Checks the button that asks for a new project, on its own and without the page around it: its
 * hover glide, the disc and hint it paints, its pressed look and its focus ring. Hover begins with
 * events sent straight to the button, and the animation is then moved to a chosen time by hand, so
 * no test waits for it to play. Painted results are compared with a reference picture or colour
 * made by the fixture's helpers, or with the button in another state or size. A window is shown
 * only for the focus test, which needs real focus.
 */
#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <cmath>

#include "look/glass_paint.h"
#include "tests/look/look_test_support.h"
#include "tests/support/tab_focus.h"
#include "tests/widgets/widget_test_support.h"
#include "views/projects/new_project_button.h"

namespace {

class NewProjectBar : public look_test::LookTest {
 protected:
  static void enter(NewProjectButton& b) {
    QEnterEvent e(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(&b, &e);
  }
  static void leave(NewProjectButton& b) {
    QEvent e(QEvent::Leave);
    QCoreApplication::sendEvent(&b, &e);
  }
  // The glass bar alone at a hover, for what the disc lies over.
  static QImage panel_only(QSize size, double hover) {
    // The image starts out transparent, so the panel keeps its own alpha for over() to blend with.
    // The panel is inset by half a pixel on each side: a 480 by 52 bar spans 0.5 to 479.5 across
    // and 0.5 to 51.5 down.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    glass_paint::PanelOptions o;
    o.radius = NewProjectButton::RADIUS;
    o.hover = hover;
    glass_paint::paint_glass_panel(p, QRectF(QPointF(0, 0), QSizeF(size)).adjusted(0.5, 0.5, -0.5, -0.5), o);
    p.end();
    return image.convertToFormat(QImage::Format_ARGB32);
  }
  // Source-over blending on colours that are not premultiplied: each channel is weighted by its
  // alpha and divided by the resulting one. With alpha 0.24 over an opaque base, a channel of 200
  // over 100 gives 200 * 0.24 + 100 * 0.76 = 124. The alpha of top itself is ignored, and alpha
  // must be above 0 when the base is fully transparent, or the division is by zero.
  static QColor over(const QColor& base, QColor top, double alpha) {
    const double a = alpha, b = base.alphaF() * (1 - a), out = a + b;
    auto mix = [&](double t, double u) { return static_cast<int>(std::lround((t * a + u * b) / out)); };
    return QColor(mix(top.red(), base.red()), mix(top.green(), base.green()), mix(top.blue(), base.blue()),
                  static_cast<int>(std::lround(out * 255)));
  }
};

TEST_F(NewProjectBar, GlidesItsHoverLevelOverOneHundredEightyMilliseconds) {
  NewProjectButton b;
  b.resize(480, NewProjectButton::HEIGHT);
  EXPECT_EQ(b.height(), 52);
  EXPECT_EQ(b.accessibleName(), QStringLiteral("New project"));
  EXPECT_EQ(b.hover_level(), 0.0);
  enter(b);
  ASSERT_TRUE(b.hover_animation());
  EXPECT_EQ(b.hover_animation()->duration(), 180);
  // Half of the 180 ms. A linear glide would stand at exactly 0.5 here, so a level above that
  // shows the easing.
  b.hover_animation()->setCurrentTime(90);
  const double half = b.hover_level();
  EXPECT_GT(half, 0.5);  // eased out
  EXPECT_LT(half, 1.0);
  leave(b);  // back from where it stands, without a jump
  ASSERT_TRUE(b.hover_animation());
  EXPECT_DOUBLE_EQ(b.hover_animation()->startValue().toDouble(), half);
  b.hover_animation()->setCurrentTime(180);
  EXPECT_EQ(b.hover_level(), 0.0);
}

TEST_F(NewProjectBar, PaintsTheDiscBrighterWithTheLevel) {
  const QColor accent(theme::current_tokens().accent);
  // This is x = 36 on the middle row, 26 of 52.
  const QPoint probe(16 + 12 + 8, 26);  // inside the disc, off the plus
  for (const double level : {0.0, 1.0}) {
    NewProjectButton b;
    b.resize(480, NewProjectButton::HEIGHT);
    if (level > 0) {
      enter(b);
      b.hover_animation()->setCurrentTime(180);
    }
    const QImage image = widget_test::paint(b);
    // The level drives two things at once, the glass and the disc. At level 0 the panel has hover
    // 0 and the disc alpha 0.24; at level 1 they are 0.55 and 0.24 + 0.2 = 0.44.
    const QColor base = panel_only(b.size(), 0.55 * level).pixelColor(probe);
    EXPECT_TRUE(look_test::near_color(image.pixelColor(probe), over(base, accent, 0.24 + 0.2 * level), 3)) << level;
  }
}

TEST_F(NewProjectBar, DrawsTheHintOnlyWithMoreThanSixtyPixelsOfRoom) {
  NewProjectButton b;
  // The name is measured in the font the bar must draw it in, 15 px demi-bold. Another size or
  // weight there would shift the width at which the hint appears.
  QFont name = b.font();
  name.setPixelSize(15);
  name.setWeight(QFont::DemiBold);
  const double name_width = QFontMetricsF(name).horizontalAdvance(b.text());
  // room = width - 0.5 - 18 - (0.5 + 52 + name_width + 14)
  auto room_at = [&](int width) { return width - 85.0 - name_width; };
  // The last whole width whose room is not above 60. With a name 80.4 px wide this is floor(225.4)
  // = 225, which leaves 59.6 and no hint, while 226 leaves 60.6 and shows it. The loop thus covers
  // two widths without a hint and three with one.
  int width = static_cast<int>(std::floor(85.0 + name_width + 60.0));
  for (int w = width - 1; w <= width + 3; ++w) {
    b.resize(w, NewProjectButton::HEIGHT);
    const auto hint = b.hint_box();
    EXPECT_EQ(hint.has_value(), room_at(w) > 60.0) << w;
    if (!hint) continue;
    QFont small = b.font();
    small.setPixelSize(13);
    small.setWeight(QFont::Normal);
    // So little room cannot hold the whole hint, so it must come back shortened to fit and end in
    // an ellipsis.
    EXPECT_LE(QFontMetricsF(small).horizontalAdvance(hint->text), std::floor(room_at(w)));
    EXPECT_TRUE(hint->text.endsWith(QChar(0x2026))) << hint->text.toStdString();
  }
  b.resize(600, NewProjectButton::HEIGHT);
  EXPECT_EQ(b.hint_box()->text, NewProjectButton::HINT);
}

TEST_F(NewProjectBar, HeldDownEverythingMovesInTwoPixelsAtTheSidesAndOneAtTopAndBottom) {
  NewProjectButton pressed;
  pressed.resize(400, NewProjectButton::HEIGHT);
  pressed.setDown(true);
  NewProjectButton smaller;
  // The pressed bar should look like an unpressed one of the smaller size: 400 - 2 * 2 = 396 wide
  // and 52 - 2 * 1 = 50 high.
  smaller.setFixedSize(396, 50);
  const QImage down = widget_test::paint(pressed);
  const QImage inner = widget_test::paint(smaller).copy();
  EXPECT_LE(look_test::worst_gap(down.copy(2, 1, 396, 50), inner), 2);
  pressed.setDown(false);
  // The same cut-out from the released bar must differ, or the match above would prove nothing
  // about pressing.
  EXPECT_GT(look_test::worst_gap(widget_test::paint(pressed).copy(2, 1, 396, 50), inner), 2);
}

// The ring shows while Tab brought the focus, not after a click.
TEST_F(NewProjectBar, WearsTheFocusRingOnlyWhenTabFocusedAndNotUnderThePointer) {
  const QColor accent(theme::current_tokens().accent);
  const QPoint ring(200, 1);  // on the top edge, 1 px in
  QWidget window;
  auto* b = new NewProjectButton(&window);
  b->resize(400, NewProjectButton::HEIGHT);
  window.move(400, 400);  // away from the pointer
  window.show();
  window.activateWindow();
  b->setFocus(Qt::MouseFocusReason);
  ASSERT_TRUE(QTest::qWaitFor([&] { return b->hasFocus(); }));
  // The attribute is set by hand before each picture, so the result does not depend on where the
  // real pointer happens to be.
  b->setAttribute(Qt::WA_UnderMouse, false);
  const QImage clicked_into = widget_test::paint(*b);
  b->clearFocus();
  app_testing::focus_by_tab(b);
  b->setAttribute(Qt::WA_UnderMouse, false);
  const QImage focused = widget_test::paint(*b);
  b->setAttribute(Qt::WA_UnderMouse, true);
  const QImage hovered = widget_test::paint(*b);
  b->setAttribute(Qt::WA_UnderMouse, false);
  b->clearFocus();
  const QImage plain = widget_test::paint(*b);
  EXPECT_EQ(look_test::worst_gap(hovered, plain), 0);
  EXPECT_EQ(look_test::worst_gap(clicked_into, plain), 0);
  EXPECT_GT(look_test::worst_gap(focused, plain), 20);
  // Sum of the channel differences from the accent. The ring pixel only has to come nearer to the
  // accent than the plain edge does, since it may be blended with the glass.
  auto distance = [&](const QColor& c) {
    return std::abs(c.red() - accent.red()) + std::abs(c.green() - accent.green()) + std::abs(c.blue() - accent.blue());
  };
  EXPECT_LT(distance(focused.pixelColor(ring)), distance(plain.pixelColor(ring)));
  b->setFocus();
  QSignalSpy clicked(b, &QAbstractButton::clicked);
  QTest::keyClick(b, Qt::Key_Space);
  EXPECT_EQ(clicked.count(), 1);
}

}  // namespace
