// The curves the sidebar moves by, the entrance pop a row or button applies to its painter, and
// a new list's arrival: numbers and painter state read from a painter on an image.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>

#include "look/anim.h"
#include "views/sidebar/genre_rail_paint.h"

namespace {

TEST(RailCurves, TableOfValues) {
  struct Case {
    const char* curve;
    double (*f)(double);
    double in;
    double out;
  };
  const Case cases[] = {
      {"overshoot", anim::overshoot, 0.0, 0.0}, {"overshoot", anim::overshoot, 0.5, 1.05},
      {"overshoot", anim::overshoot, 1.0, 1.0}, {"ease_out", anim::ease_out, -0.5, 0.0},
      {"ease_out", anim::ease_out, 0.5, 0.875}, {"ease_out", anim::ease_out, 1.5, 1.0},
      {"pop", anim::pop, 0.0, 0.0},             {"pop", anim::pop, 0.12, 0.0},
      {"pop", anim::pop, 0.2, 0.7952},          {"pop", anim::pop, 0.32, 1.175},
      {"pop", anim::pop, 0.52, 1.0},            {"pop", anim::pop, 1.0, 1.0},
  };
  for (const Case& c : cases) EXPECT_NEAR(c.f(c.in), c.out, 1e-9) << c.curve << "(" << c.in << ")";
}

TEST(BeginPop, OpacityAndScaleAboutTheMarker) {
  const QRectF rect(2, 1, 196, 32);
  const QPointF c(rect.left() + 18, rect.center().y());
  struct Case {
    double pop;
    double opacity_before;
    double opacity;
    double scale;
    bool untouched;
  };
  const Case cases[] = {{1.0, 1.0, 1.0, 1.0, true},
                        {1.3, 0.7, 0.7, 1.0, true},
                        {0.0, 1.0, 0.0, 0.6, false},
                        {0.5, 0.5, 0.45, 1.02, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.pop);
    QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setOpacity(k.opacity_before);
    genre_rail::begin_pop(p, rect, k.pop);
    EXPECT_NEAR(p.opacity(), k.opacity, 1e-9);
    const QTransform t = p.transform();
    if (k.untouched) {
      EXPECT_TRUE(t.isIdentity());
      continue;
    }
    EXPECT_NEAR(t.m11(), k.scale, 1e-9);
    EXPECT_NEAR(t.m22(), k.scale, 1e-9);
    // The marker's centre stays where it is; a point 10 px right of it moves by the scale.
    EXPECT_NEAR(t.map(c).x(), c.x(), 1e-9);
    EXPECT_NEAR(t.map(c).y(), c.y(), 1e-9);
    EXPECT_NEAR(t.map(c + QPointF(10, 0)).x(), c.x() + 10 * k.scale, 1e-9);
  }
}

// The strongest alpha along row y of an image.
int peak_alpha(const QImage& image, int y, int x0 = 0, int x1 = -1) {
  if (x1 < 0) x1 = image.width();
  int peak = 0;
  for (int x = x0; x < x1; ++x) peak = std::max(peak, image.pixelColor(x, y).alpha());
  return peak;
}

QImage arrival(double p, const QColor& colour = QColor(255, 0, 0)) {
  QImage image(260, 80, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(30, 23);  // room for the ripple around the dot and the band past the end
  const QRectF row(0, 0, 200, 34);
  const QPointF dot(20, 17);
  painter.setOpacity(0.8);
  painter.setPen(QPen(Qt::blue, 3));
  const QTransform before = painter.transform();
  genre_rail::_paint_arrival(painter, row, dot, colour, p);
  EXPECT_EQ(painter.transform(), before);
  EXPECT_DOUBLE_EQ(painter.opacity(), 0.8);
  EXPECT_EQ(painter.pen().color(), QColor(Qt::blue));
  EXPECT_EQ(painter.pen().widthF(), 3.0);
  painter.end();
  return image.convertToFormat(QImage::Format_ARGB32);
}

TEST(PaintArrival, RippleAndBand) {
  for (double p : {0.2, 1.0}) {
    const QImage image = arrival(p);
    for (int y = 0; y < image.height(); ++y) ASSERT_EQ(peak_alpha(image, y), 0) << p << " row " << y;
  }
  // p 0.5: ring = 0.444.., radius 5 + 14 × ease_out(ring) ≈ 16.6, alpha 0.65 × (1 − ring) ≈ 0.361
  // (× the painter's 0.8); sweep = 0.2308, band peak 0.32 × (1 − sweep) ≈ 0.246.
  const QImage image = arrival(0.5);
  const double ring = (0.5 - 0.3) / 0.45;
  const double radius = 5.0 + 14.0 * anim::ease_out(ring);
  EXPECT_NEAR(radius, 16.6, 0.05);
  // Straight above the dot the ring crosses at y = 17 − r, well clear of the band's reach.
  const int ring_y = 23 + static_cast<int>(std::lround(17 - radius));
  const int ring_alpha = image.pixelColor(50, ring_y).alpha();
  EXPECT_NEAR(ring_alpha, 0.361 * 0.8 * 255, 12);
  EXPECT_EQ(image.pixelColor(50, 23 + 17 - 22).alpha(), 0);  // beyond the ring, above the row
  const double sweep = (0.5 - 0.35) / 0.65;
  const double x = (200 + 80) * anim::ease_out(sweep) - 40;
  // The band's strongest column lies 2 px left of x, inside the row's body.
  const int peak = peak_alpha(image, 23 + 30, 70, 230);  // right of the ring
  EXPECT_NEAR(peak, 0.246 * 0.8 * 255, 3);
  EXPECT_EQ(image.pixelColor(30 + static_cast<int>(x) - 2, 23 + 30).alpha(), peak);
  // Its hue is the list's own, also where it fades.
  const QColor faint = image.pixelColor(30 + static_cast<int>(x) - 50, 23 + 30);
  ASSERT_GT(faint.alpha(), 0);
  EXPECT_EQ(faint.red(), 255);
  EXPECT_EQ(faint.green(), 0);
}

TEST(PaintArrival, BandPositionAtHalfSweep) {
  // p 0.675 is sweep 0.5: x = 0 + 280 × 0.875 − 40 = 205, its strongest point at 203, past the
  // 200 px row; the row's own last column carries only the rising side of the band.
  const QImage image = arrival(0.675);
  const int inside = image.pixelColor(30 + 199, 23 + 17).alpha();
  const int earlier = image.pixelColor(30 + 150, 23 + 17).alpha();
  EXPECT_GT(inside, earlier);
  EXPECT_EQ(image.pixelColor(30 + 201, 23 + 17).alpha(), 0);  // nothing outside the row
  // The gradient runs from 135 to 215 with its 0.16 stop at 203.
  EXPECT_NEAR(inside, 0.16 * ((199.5 - 135) / 80 / 0.85) * 0.8 * 255, 3);
}

TEST(ListColor, UnreadableTextFallsBack) {
  const QColor accent(10, 20, 30);
  EXPECT_EQ(genre_rail::list_color(QStringLiteral("#4A9FFF"), accent), QColor(0x4A, 0x9F, 0xFF));
  for (const char* text : {"", "not a colour", "#12345", "rgb(1,2,3"})
    EXPECT_EQ(genre_rail::list_color(QString::fromLatin1(text), accent), accent) << text;
}

TEST(RailAlpha, HalvesGoToTheEvenNeighbour) {
  EXPECT_EQ(genre_rail::alpha_255(18 * 0.25), 4);
  EXPECT_EQ(genre_rail::alpha_255(5.5), 6);
  EXPECT_EQ(genre_rail::alpha_255(20 * 0.41), 8);
  EXPECT_EQ(genre_rail::alpha_255(20.0), 20);
}

}  // namespace
