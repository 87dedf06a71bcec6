// Glass panels by pixel probes: each panel is painted over opaque black (or transparent) and
// probed where one layer can be told from the others; the expected colour is composed here
// from the alphas the look promises.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <functional>

#include "look/glass_paint.h"
#include "look/layer_cache.h"
#include "look/theme.h"
#include "tests/look/look_test_support.h"

namespace {

using glass_paint::PanelOptions;
using look_test::near_color;

const QColor TINT(168, 184, 255);    // moonlight's tint
const QColor ACCENT(143, 184, 255);  // moonlight's accent

QImage paint(const PanelOptions& o, bool on_black = true, QSize size = {200, 200}) {
  QImage img(size, QImage::Format_ARGB32_Premultiplied);
  img.fill(on_black ? Qt::black : Qt::transparent);
  QPainter p(&img);
  glass_paint::paint_glass_panel(p, QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), o);
  p.end();
  return img;
}

PanelOptions hovered(double hover) {
  PanelOptions o;
  o.hover = hover;
  return o;
}

// Layers laid one over another on opaque black, each a colour at an alpha (0..255, fractional).
QColor compose(std::initializer_list<std::pair<QColor, double>> layers) {
  double r = 0, g = 0, b = 0;
  for (const auto& [c, alpha] : layers) {
    double a = alpha / 255.0;
    r = c.red() * a + r * (1 - a);
    g = c.green() * a + g * (1 - a);
    b = c.blue() * a + b * (1 - a);
  }
  return QColor(qRound(r), qRound(g), qRound(b));
}

class GlassPaint : public look_test::LookTest {};

TEST(GlassAlphas, WholeStepsFromTheClampedHover) {
  struct Case {
    double hover;
    bool muted;
    int wash, sheen, depth, rim;
  } cases[] = {
      {0.0, false, 18, 36, 28, 55},  {1.0, false, 40, 52, 22, 80},  {0.5, false, 29, 44, 25, 67},
      {1.7, false, 40, 52, 22, 80},  {-0.3, false, 18, 36, 28, 55}, {0.5, true, 8, 44, 25, 67},
      {0.99, false, 39, 51, 22, 79},  // truncated, not rounded
  };
  for (const Case& c : cases) {
    glass_paint::GlassAlphas a = glass_paint::_glass_alphas(c.hover, c.muted);
    EXPECT_EQ(a.wash, c.wash) << c.hover;
    EXPECT_EQ(a.sheen, c.sheen) << c.hover;
    EXPECT_EQ(a.depth, c.depth) << c.hover;
    EXPECT_EQ(a.rim, c.rim) << c.hover;
  }
}

TEST_F(GlassPaint, TahoeFillAtRestAndAtFullHoverAtTheCentre) {
  // At the centre: the fill, the wash and half the depth; no sheen or rim reaches it.
  const double half = 100.0 / 199.0;
  EXPECT_TRUE(
      near_color(paint(hovered(0)).pixelColor(100, 100), compose({{TINT, 66}, {TINT, 18}, {Qt::black, 28 * half}}), 2));
  EXPECT_TRUE(
      near_color(paint(hovered(1)).pixelColor(100, 100), compose({{TINT, 97}, {TINT, 40}, {Qt::black, 22 * half}}), 2));
  PanelOptions muted = hovered(1);
  muted.muted = true;
  EXPECT_TRUE(
      near_color(paint(muted).pixelColor(100, 100), compose({{TINT, 26}, {TINT, 8}, {Qt::black, 22 * half}}), 2));
}

TEST_F(GlassPaint, SheenAndRimLightAtTheTopAtHalfHover) {
  const QImage img = paint(hovered(0.5));
  // Row 5: fill 81, wash 29, the sheen 5/36 of the way down its band, a trace of depth.
  EXPECT_TRUE(near_color(img.pixelColor(100, 5),
                         compose({{TINT, 81}, {TINT, 29}, {TINT, 44 * (1 - 5.0 / 36)}, {Qt::black, 25 * 5.0 / 199}}),
                         2));
  // Row 1 holds 0.7 px of the rim line, near its peak at the middle.
  EXPECT_TRUE(near_color(img.pixelColor(100, 1),
                         compose({{TINT, 81}, {TINT, 29}, {TINT, 44 * (1 - 1.0 / 36)}, {TINT, 67 * 0.7 * 0.995}}), 3));
}

TEST_F(GlassPaint, QuietHasNoSheenOrDepth) {
  PanelOptions o = hovered(0.5);
  o.quiet = true;
  const QImage img = paint(o);
  const QColor flat = compose({{TINT, 81}, {TINT, 29}});
  EXPECT_TRUE(near_color(img.pixelColor(100, 3), flat, 1));
  EXPECT_TRUE(near_color(img.pixelColor(100, 100), flat, 1));
  EXPECT_TRUE(near_color(img.pixelColor(100, 196), flat, 1));
}

TEST_F(GlassPaint, EdgeTurnsStrongOnlyAboveHoverPointFortyFive) {
  auto edge = [](double hover) { return paint(hovered(hover)).pixelColor(0, 100); };
  EXPECT_LE(std::abs(edge(0.45).green() - edge(0.44).green()), 2);
  EXPECT_GT(edge(0.46).green() - edge(0.45).green(), 20);

  theme::set_tahoe(false);
  EXPECT_TRUE(near_color(edge(0.45), QColor("#4a4f70"), 1));
  EXPECT_TRUE(near_color(edge(0.46), QColor("#68709d"), 1));
}

TEST_F(GlassPaint, StripeIsSolidWhenQuietAndFadesOtherwise) {
  PanelOptions o;
  o.accent = "#4A9FFF";
  o.quiet = true;
  EXPECT_TRUE(near_color(paint(o).pixelColor(2, 100), QColor(74, 159, 255), 1));
  o.quiet = false;
  const QImage faded = paint(o);
  EXPECT_TRUE(near_color(faded.pixelColor(1, 100), QColor(74, 159, 255), 12));
  EXPECT_GT(faded.pixelColor(1, 100).green() - faded.pixelColor(3, 100).green(), 5);
  // No colour, or a text that is none, paints no stripe.
  for (const char* none : {"", "not a colour"}) {
    o.accent = none;
    const QImage plain = paint(o);
    EXPECT_TRUE(near_color(plain.pixelColor(2, 100), plain.pixelColor(20, 100), 1)) << none;
  }
}

TEST_F(GlassPaint, DropTargetIsATwoPixelAccentOutlineInEveryLook) {
  PanelOptions o;
  o.drop_target = true;
  o.muted = true;
  for (int variant = 0; variant < 3; ++variant) {
    theme::set_tahoe(variant != 2);
    o.quiet = variant == 1;
    const QImage img = paint(o);
    EXPECT_TRUE(near_color(img.pixelColor(0, 100), ACCENT, 1)) << variant;
    EXPECT_TRUE(near_color(img.pixelColor(100, 0), ACCENT, 1)) << variant;
    // The second pixel holds half the pen.
    EXPECT_LT(img.pixelColor(1, 100).green(), 184) << variant;
    EXPECT_GT(img.pixelColor(1, 100).green(), img.pixelColor(3, 100).green()) << variant;
  }
  // The Tahoe fill is drop_fill and the wash the muted one.
  theme::set_tahoe(true);
  o.quiet = true;
  EXPECT_TRUE(near_color(paint(o).pixelColor(100, 100), compose({{ACCENT, 56}, {TINT, 8}}), 1));
}

TEST_F(GlassPaint, MinimalLookIsAFlatWhiteLiftWithCornersOfTwelve) {
  theme::set_tahoe(false);
  EXPECT_TRUE(near_color(paint(hovered(0)).pixelColor(100, 100), QColor(10, 10, 10), 1));
  EXPECT_TRUE(near_color(paint(hovered(1)).pixelColor(100, 100), QColor(18, 18, 18), 1));
  PanelOptions muted;
  muted.muted = true;
  EXPECT_TRUE(near_color(paint(muted).pixelColor(100, 100), QColor(5, 5, 5), 1));
  EXPECT_TRUE(near_color(paint(muted).pixelColor(100, 5), QColor(5, 5, 5), 1));  // no sheen

  // Radius 24 reaches the flat painter as 12: (5, 5) lies inside a corner of 12, outside one of 24.
  PanelOptions round;
  round.radius = 24;
  EXPECT_GT(paint(round, false).pixelColor(5, 5).alpha(), 0);
  theme::set_tahoe(true);
  EXPECT_EQ(paint(round, false).pixelColor(5, 5).alpha(), 0);
}

TEST_F(GlassPaint, ThePainterKeepsAntialiasingTheEdgePenAndNoBrush) {
  QImage img(60, 40, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  for (bool tahoe : {true, false}) {
    theme::set_tahoe(tahoe);
    QPainter p(&img);
    p.setBrush(Qt::red);
    p.setClipRect(0, 0, 30, 40);
    glass_paint::paint_glass_panel(p, QRectF(0.5, 0.5, 59, 39));
    EXPECT_TRUE(p.testRenderHint(QPainter::Antialiasing));
    EXPECT_EQ(p.brush().style(), Qt::NoBrush);
    EXPECT_DOUBLE_EQ(p.pen().widthF(), 1.0);
    EXPECT_EQ(p.clipBoundingRect(), QRectF(0, 0, 30, 40));
  }
}

TEST_F(GlassPaint, FocusRingLeavesThePainterAsItWas) {
  QImage img(60, 40, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::black);
  QPainter p(&img);
  p.setPen(QPen(Qt::red, 3));
  p.setBrush(Qt::blue);
  p.setRenderHint(QPainter::Antialiasing, false);
  glass_paint::paint_focus_ring(p, QRectF(0, 0, 60, 40), 0.5);
  EXPECT_EQ(p.pen(), QPen(Qt::red, 3));
  EXPECT_EQ(p.brush(), QBrush(Qt::blue));
  EXPECT_FALSE(p.testRenderHint(QPainter::Antialiasing));
  p.end();
  // The line lies inside the rectangle, in the accent; the middle holds only the faint wash.
  EXPECT_GT(img.pixelColor(1, 20).blue(), 200);
  EXPECT_TRUE(near_color(img.pixelColor(30, 20), compose({{ACCENT, 0.08 * 255}}), 1));
}

// A panel copied from its kept picture matches one painted layer by layer, and whatever decides
// its pixels (the theme's tokens, the look, the size, the options, the position within a pixel,
// the device scale) makes a new picture rather than showing the one kept before.
TEST_F(GlassPaint, KeptPicturesFollowEveryChangeAndMatchDirectPainting) {
  struct Case {
    const char* change;
    std::function<void(PanelOptions&, QRectF&, double&)> apply;
    int tolerance = 0;  // levels a channel may differ from the layers
  } cases[] = {
      {"theme", [](PanelOptions&, QRectF&, double&) { theme::apply_theme(qApp, QStringLiteral("ember")); }},
      {"look", [](PanelOptions&, QRectF&, double&) { theme::set_tahoe(false); }},
      {"width", [](PanelOptions&, QRectF& r, double&) { r.setWidth(r.width() + 23); }},
      {"height", [](PanelOptions&, QRectF& r, double&) { r.setHeight(r.height() - 31); }},
      {"hover", [](PanelOptions& o, QRectF&, double&) { o.hover = 0.6; }},
      {"stripe", [](PanelOptions& o, QRectF&, double&) { o.accent = QStringLiteral("#FF6B6B"); }},
      {"drop", [](PanelOptions& o, QRectF&, double&) { o.drop_target = true; }},
      // A gradient's colour table may round a column the other way at another distance from 0.
      {"quarter pixel", [](PanelOptions&, QRectF& r, double&) { r.translate(0.25, 0.25); }, 1},
      {"scale", [](PanelOptions&, QRectF&, double& scale) { scale = 2.0; }},
  };
  // Over transparent pixels a copy and the layers give the same bytes.
  auto paint_at = [](const PanelOptions& o, const QRectF& r, double scale, bool direct) {
    QImage img(QSize(180, 120) * scale, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(scale);
    img.fill(Qt::transparent);
    QPainter p(&img);
    if (direct) glass_paint::_paint_panel_layers(p, r, o);
    else glass_paint::paint_glass_panel(p, r, o);
    p.end();
    return img;
  };
  for (const Case& c : cases) {
    theme::apply_theme(qApp, QStringLiteral("moonlight"));
    theme::set_tahoe(true);
    PanelOptions o;
    o.accent = QStringLiteral("#4A9FFF");
    QRectF r(10.5, 10.5, 140, 90);
    double scale = 1.0;
    const QImage before = paint_at(o, r, scale, false);
    EXPECT_EQ(before, paint_at(o, r, scale, false)) << c.change;  // the kept picture, unchanged
    c.apply(o, r, scale);
    const QImage after = paint_at(o, r, scale, false);
    EXPECT_NE(after, before) << c.change;
    EXPECT_LE(look_test::worst_gap(after, paint_at(o, r, scale, true)), c.tolerance) << c.change;
  }
}

// Where a copy could differ from the layers, the panel is painted layer by layer.
TEST_F(GlassPaint, FadedOrTurnedPaintersPaintTheLayers) {
  struct Case {
    const char* painter;
    std::function<void(QPainter&)> set;
  } cases[] = {
      {"faded", [](QPainter& p) { p.setOpacity(0.5); }},
      {"turned", [](QPainter& p) { p.rotate(3); }},
      {"stretched", [](QPainter& p) { p.scale(1.5, 1.0); }},
      {"multiplied", [](QPainter& p) { p.setCompositionMode(QPainter::CompositionMode_Multiply); }},
  };
  for (const Case& c : cases) {
    QImage kept(160, 100, QImage::Format_ARGB32_Premultiplied), layers(kept.size(), kept.format());
    for (QImage* img : {&kept, &layers}) {
      img->fill(QColor(30, 40, 50));
      QPainter p(img);
      c.set(p);
      if (img == &kept) glass_paint::paint_glass_panel(p, QRectF(0.5, 0.5, 120, 80));
      else glass_paint::_paint_panel_layers(p, QRectF(0.5, 0.5, 120, 80), {});
    }
    EXPECT_EQ(look_test::worst_gap(kept, layers), 0) << c.painter;
  }
}

TEST(GlassParts, AccentCutFollowsTheCorners) {
  struct Case {
    QRectF rect;
    double radius, width;
    QRectF inner;
    double x_radius;
  } cases[] = {
      {QRectF(0, 0, 100, 50), 20, 4, QRectF(4, 0, 96, 50), 18.6},
      {QRectF(0, 0, 100, 50), 2, 10, QRectF(10, 0, 90, 50), 1.0},
      {QRectF(0, 0, 3, 50), 10, 4, QRectF(4, 0, 1.0, 50), 8.6},
  };
  for (const Case& c : cases) {
    glass_paint::AccentCut cut = glass_paint::_accent_cut(c.rect, c.radius, c.width);
    EXPECT_EQ(cut.rect, c.inner);
    EXPECT_NEAR(cut.x_radius, c.x_radius, 1e-9);
    EXPECT_DOUBLE_EQ(cut.y_radius, c.radius);
  }
  // Square corners: a plain band as wide as the stripe.
  QPainterPath band = glass_paint::_accent_path(QRectF(0, 0, 100, 50), 0, 4);
  EXPECT_TRUE(band.contains(QPointF(2, 25)));
  EXPECT_TRUE(band.contains(QPointF(2, 1)));
  EXPECT_FALSE(band.contains(QPointF(6, 25)));
  EXPECT_FALSE(band.contains(QPointF(98, 25)));
}

TEST(GlassParts, ParseColorReadsBothFormsAndFallsBackToFaintWhite) {
  struct Case {
    const char* text;
    QColor want;
  } cases[] = {
      {"rgba(74, 159, 255, 0.220)", QColor(74, 159, 255, 56)},
      {" rgba(1,2,3,1.5) ", QColor(1, 2, 3, 255)},
      {"#4A9FFF", QColor(74, 159, 255)},
      {"transparent", QColor(0, 0, 0, 0)},
      {"abc", QColor(255, 255, 255, 40)},
      {"rgba(1,2,3,1.2.3)", QColor(255, 255, 255, 40)},
      {"rgba(300, 2, 3, 0.5)", QColor(255, 255, 255, 40)},
      {"", QColor(255, 255, 255, 40)},
  };
  for (const Case& c : cases) EXPECT_EQ(glass_paint::_parse_color(c.text).rgba(), c.want.rgba()) << c.text;
  EXPECT_NEAR(glass_paint::_parse_color("rgba(74, 159, 255, 0.220)").alphaF(), 0.22, 0.003);
}

TEST(GlassParts, MixAndQuietEdge) {
  const QColor a(10, 20, 30, 40), b(110, 120, 130, 21);
  EXPECT_EQ(glass_paint::_mix(a, b, -1), a);
  EXPECT_EQ(glass_paint::_mix(a, b, 3), b);
  EXPECT_EQ(glass_paint::_mix(a, b, 0.5), QColor(60, 70, 80, 30));  // 30.5 truncated
  EXPECT_EQ(glass_paint::_quiet_edge(QColor(9, 9, 9, 100), QColor(0, 0, 0, 255), 0), QColor(9, 9, 9, 55));
  EXPECT_EQ(glass_paint::_quiet_edge(QColor(9, 9, 9, 100), QColor(0, 0, 0, 255), 1), QColor(0, 0, 0, 255));
}

}  // namespace

namespace {

// A frame of a hover ease is the two ends' pictures mixed: inside the edge, whose colour steps
// at 0.45, it looks as the panel painted at its level does, in every look and density, and a
// second frame at another level keeps no picture of its own.
TEST_F(GlassPaint, AnEasingFrameLooksAsItsLevelAndKeepsNoPictureOfItsOwn) {
  for (const bool tahoe : {true, false}) {
    for (const bool quiet : {false, true}) {
      theme::set_tahoe(tahoe);
      layer_cache::clear();
      qint64 with_ends = -1;
      for (const double level : {0.2, 0.5, 0.8}) {
        SCOPED_TRACE(testing::Message() << (tahoe ? "glass" : "minimal") << (quiet ? " quiet" : "") << " at " << level);
        PanelOptions o = hovered(level);
        o.quiet = quiet;
        o.accent = QStringLiteral("#81C784");
        const QImage direct = paint(o, true, {200, 90});
        o.easing = true;
        const qint64 before = layer_cache::_bytes();
        const QImage frame = paint(o, true, {200, 90});
        if (with_ends < 0) with_ends = layer_cache::_bytes();
        else EXPECT_EQ(layer_cache::_bytes(), before);
        int worst = 0;
        // Inside the edge and its rounded corners.
        for (int y = 3; y < 87; ++y)
          for (int x = 24; x < 176; ++x) {
            const QColor a = frame.pixelColor(x, y), b = direct.pixelColor(x, y);
            worst = std::max({worst, std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                              std::abs(a.blue() - b.blue())});
          }
        EXPECT_LE(worst, 4);
        EXPECT_NE(frame, paint(hovered(0.0), true, {200, 90}));
      }
    }
  }
}

}  // namespace
