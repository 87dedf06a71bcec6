// The sign-in backdrop: the veil's alpha over the intro, and the painted gradient, light and
// veil probed at named points, inside the caller's rect only and with the caller's painter kept.
#include <gtest/gtest.h>

#include <QImage>
#include <QLinearGradient>
#include <QRadialGradient>
#include <QPainter>
#include <limits>

#include "tests/look/look_test_support.h"
#include "widgets/sign_in/login_brand.h"

namespace {

using look_test::near_color;

// Checks the backdrop first as numbers, then as pixels. The veil's alpha and the light's radius
// are compared with worked values, and scene paints a whole image at a given centre and age for
// the probes to read. Images at or past LIGHTS_UP carry no veil, so they serve as the base from
// which the veiled colours are calculated. The last tests call the painter directly to see what it
// leaves alone outside its rect and in the caller's state.
TEST(LoginBrand, VeilFallsAlongTheEaseOutAndIsGoneFromLightsUp) {
  // The alpha is 235 × (1 − age / 0.6)³ with the fraction cut off: at 0.3 it is 235 × 0.125 =
  // 29.375, so 29. Ages below 0 count as 0. At 0.59 there is still a veil with alpha 0, while from
  // 0.6 on, and for NaN, there is no value at all.
  struct Case {
    double age;
    std::optional<int> want;
  } cases[] = {{-1.0, 235}, {0.0, 235},         {0.05, 181},          {0.1, 135},  // 135.995, truncated
               {0.3, 29},   {0.45, 3},          {0.59, 0},            {0.6, std::nullopt},
               {5.0, std::nullopt}, {std::numeric_limits<double>::quiet_NaN(), std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(login_brand::veil_alpha(c.age), c.want) << c.age;
  EXPECT_DOUBLE_EQ(login_brand::LIGHTS_UP, 0.6);
}

TEST(LoginBrand, TheLightReachesFortyFivePercentOfTheLongerSide) {
  // 0.45 × 800 = 360 for a wide rect and 0.45 × 900 = 405 for a tall one, so both orientations are
  // covered.
  EXPECT_DOUBLE_EQ(login_brand::light_radius(QRectF(0, 0, 800, 600)), 360.0);
  EXPECT_DOUBLE_EQ(login_brand::light_radius(QRectF(0, 0, 600, 900)), 405.0);
}

QImage scene(QSize size, QPointF centre, double age, double t = 0.0, const QVariantMap& cache = {}) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  // Magenta is far from the backdrop's colours, so any pixel the scene fails to cover stands out.
  image.fill(Qt::magenta);
  QPainter p(&image);
  login_brand::paint_scene(p, QRectF(QPointF(0, 0), QSizeF(size)), t, cache, centre, age);
  p.end();
  return image;
}

QColor at(const QImage& image, int x, int y) { return image.pixelColor(x, y); }

// `top` veiled with NAVY_TOP at `alpha` of 255.
QColor veiled(const QColor& under, int alpha) {
  const QColor navy(login_brand::NAVY_TOP);
  // Plain source-over blending in whole numbers. With alpha 235, a channel of 255 over a navy
  // channel of 0 gives 255 × 20 / 255 = 20. The division cuts off the fraction, which is why
  // callers allow a gap of 1.
  auto ch = [alpha](int u, int v) { return (u * (255 - alpha) + v * alpha) / 255; };
  return QColor(ch(under.red(), navy.red()), ch(under.green(), navy.green()), ch(under.blue(), navy.blue()));
}

TEST(LoginBrand, GradientLightAndVeilAtTheirPoints) {
  const QPointF centre(400, 200);
  const QImage lit = scene({800, 600}, centre, login_brand::LIGHTS_UP);
  // The corners lie beyond the light: the gradient's two ends.
  EXPECT_TRUE(near_color(at(lit, 0, 0), QColor(login_brand::NAVY_TOP), 1));
  EXPECT_TRUE(near_color(at(lit, 799, 0), QColor(login_brand::NAVY_TOP), 1));
  EXPECT_TRUE(near_color(at(lit, 0, 599), QColor(login_brand::NAVY_BOTTOM), 1));
  EXPECT_TRUE(near_color(at(lit, 799, 599), QColor(login_brand::NAVY_BOTTOM), 1));
  // Along the light's row: white at alpha 14 on the centre, nothing from the radius on.
  const QColor bare = at(lit, 10, 200);
  // The gradient changes only from top to bottom, so pixels on one row share the same base and
  // their difference is the light alone. The probe at x 10 is 390 px out, beyond the radius of
  // 360.
  EXPECT_GE(at(lit, 400, 200).red() - bare.red(), 11);
  EXPECT_GE(at(lit, 400, 200).red() - at(lit, 580, 200).red(), 5);  // half the radius out
  EXPECT_TRUE(near_color(at(lit, 400 + 362, 200), bare, 0));

  const QImage dark = scene({800, 600}, centre, 0.0);
  // The expected colour is worked out from the lit image, so this checks that the veil lies over
  // both the gradient and the light.
  for (const QPoint p : {QPoint(0, 0), QPoint(400, 200), QPoint(799, 599)})
    EXPECT_TRUE(near_color(at(dark, p.x(), p.y()), veiled(at(lit, p.x(), p.y()), 235), 1)) << p.x() << "," << p.y();
  EXPECT_LT(at(dark, 400, 200).red(), at(lit, 400, 200).red() - 10);
  const QImage later = scene({800, 600}, centre, 0.3);
  EXPECT_TRUE(near_color(at(later, 400, 200), veiled(at(lit, 400, 200), 29), 1));
}

// The light filled only within its reach paints what a fill of the whole rect paints.
TEST(LoginBrand, TheLightsReachCutsNothingVisible) {
  const QSize size(640, 400);
  // The reach is 288 px here. The centres lie inside, near a corner, and outside past the left
  // edge and past the top right corner, so the light's area is cut by the image in different ways.
  for (const QPointF centre : {QPointF(320, 120), QPointF(20, 390), QPointF(-150, 200), QPointF(700, -40)}) {
    QImage whole(size, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&whole);
    // paint_scene turns antialiasing on, so the reference needs it too for a comparison that
    // allows no gap.
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF rect(QPointF(0, 0), QSizeF(size));
    QLinearGradient base(rect.topLeft(), rect.bottomLeft());
    base.setColorAt(0.0, QColor(login_brand::NAVY_TOP));
    base.setColorAt(1.0, QColor(login_brand::NAVY_BOTTOM));
    p.fillRect(rect, base);
    QRadialGradient light(centre, 640 * 0.45);
    light.setColorAt(0.0, QColor(255, 255, 255, 14));
    light.setColorAt(1.0, QColor(255, 255, 255, 0));
    p.fillRect(rect, light);
    p.end();
    EXPECT_EQ(look_test::worst_gap(scene(size, centre, 1.0), whole), 0) << centre.x() << "," << centre.y();
  }
}

TEST(LoginBrand, TheClockAndTheCacheChangeNothing) {
  const QImage plain = scene({320, 200}, {160, 60}, 0.1);
  QVariantMap cache{{QStringLiteral("kept"), 7}};
  const QVariantMap before = cache;
  // A late clock and a filled cache must give the same pixels as time 0 with no cache, and the
  // cache must come back unchanged.
  EXPECT_EQ(look_test::worst_gap(scene({320, 200}, {160, 60}, 0.1, 987.25, cache), plain), 0);
  EXPECT_EQ(cache, before);
}

TEST(LoginBrand, PaintsOnlyTheRectWhereverTheCentreLies) {
  QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::magenta);
  QPainter p(&image);
  const QRectF rect(50, 40, 200, 100);
  // The centre 10 px left of the rect: only the light's right part falls inside.
  login_brand::paint_scene(p, rect, 0.0, {}, QPointF(40, 90), 1.0);
  login_brand::paint_scene(p, QRectF(300, 200, 0, 50), 0.0, {}, QPointF(300, 220), 0.0);  // empty
  p.end();
  // The rect covers x 50 to 249 and y 40 to 139, so the first four of these points include the
  // pixels just outside its edges. The point at 300, 220 belongs to the rect of zero width, which
  // must paint nothing even at age 0, when the veil is strongest.
  for (const QPoint q : {QPoint(49, 90), QPoint(40, 90), QPoint(150, 39), QPoint(250, 90), QPoint(150, 140),
                         QPoint(300, 220), QPoint(10, 10)})
    EXPECT_EQ(image.pixelColor(q), QColor(Qt::magenta)) << q.x() << "," << q.y();
  // The radius is 0.45 × 200 = 90. Pixel 51 is about 11 px from the centre and gets most of the
  // light, while pixel 240 is 200 px away and gets none.
  EXPECT_GE(image.pixelColor(51, 90).red() - image.pixelColor(240, 90).red(), 9);
}

TEST(LoginBrand, LeavesAntialiasingOnAndTheCallersPenBrushAndTransform) {
  QImage image(100, 80, QImage::Format_ARGB32_Premultiplied);
  QPainter p(&image);
  // Antialiasing starts off, so finding it on afterwards shows that the call set it and left it
  // set. A caller that needs it off has to reset it, while pen, brush and transform come back as
  // they were.
  p.setRenderHint(QPainter::Antialiasing, false);
  const QPen pen(QColor(200, 10, 10), 3.0);
  const QBrush brush(QColor(10, 10, 200));
  p.setPen(pen);
  p.setBrush(brush);
  p.translate(5, 7);
  login_brand::paint_scene(p, QRectF(0, 0, 90, 70), 0.0, {}, QPointF(45, 20), 0.2);
  EXPECT_TRUE(p.testRenderHint(QPainter::Antialiasing));
  EXPECT_EQ(p.pen(), pen);
  EXPECT_EQ(p.brush(), brush);
  EXPECT_EQ(p.transform(), QTransform::fromTranslate(5, 7));
}

}  // namespace
