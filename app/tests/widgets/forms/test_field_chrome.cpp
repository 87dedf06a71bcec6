// The capsule body every form field paints: fill and line by hover, focus and enabled state.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "look/theme.h"
#include "tests/look/look_test_support.h"
#include "widgets/controls.h"
#include "widgets/forms/field_chrome.h"

using controls::_color;
using look_test::near_color;

namespace {

class FieldChrome : public look_test::LookTest {};

// Channel by channel from `a` toward `b`, halves to even, as the fields blend.
QColor mix(const QColor& a, const QColor& b, double t) {
  // `nearbyint` follows the default rounding mode, so 12.5 becomes 12 and 11.5 becomes 12.
  // `lround` would turn 12.5 into 13 and miss the expected pixel by one.
  auto ch = [t](int x, int y) { return static_cast<int>(std::nearbyint(x + (y - x) * t)); };
  return QColor(ch(a.red(), b.red()), ch(a.green(), b.green()), ch(a.blue(), b.blue()), ch(a.alpha(), b.alpha()));
}

QColor with_alpha(QColor c, double alpha) {
  // The alpha is replaced and not multiplied: a colour that was already translucent ends at
  // exactly the given value.
  c.setAlphaF(static_cast<float>(alpha));
  return c;
}

// `src` laid over `dst` that covers half of the pixel, unpremultiplied.
QColor over_half(const QColor& src, const QColor& dst) {
  // Halving the lower alpha stands for the half-covered pixel. With a source at 0.5 over an opaque
  // colour, `da` is 0.5 and the result alpha is 0.5 + 0.5 * 0.5 = 0.75. Dividing by that alpha
  // below turns the weighted sum back into a plain channel value.
  const double sa = src.alphaF(), da = dst.alphaF() * 0.5;
  const double a = sa + da * (1 - sa);
  auto ch = [&](double s, double d) { return static_cast<int>(std::lround((s * sa + d * da * (1 - sa)) / a * 255)); };
  return QColor(ch(src.redF(), dst.redF()), ch(src.greenF(), dst.greenF()), ch(src.blueF(), dst.blueF()),
                static_cast<int>(std::lround(a * 255)));
}

// The pixels, together with the pen and brush that the capsule call leaves set on the painter.
struct Painted {
  QImage image;
  QColor pen;
  Qt::BrushStyle brush;
};

Painted paint_capsule(QSize size, const fields::CapsuleOptions& options) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  // A transparent ground keeps the painted alpha measurable, which the corner and the disabled
  // cases rely on.
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  fields::capsule(p, QRectF(QPointF(0, 0), QSizeF(size)), options);
  // The pen and brush must be read while the painter is still active; `end()` drops its state. The
  // image is filled in afterwards, once painting is finished.
  Painted out{QImage(), p.pen().color(), p.brush().style()};
  EXPECT_EQ(p.pen().widthF(), 1.0);
  p.end();
  // Straight alpha gives a common format for comparing pixels and whole images.
  out.image = image.convertToFormat(QImage::Format_ARGB32);
  return out;
}

TEST(FieldSizes, SharedConstants) {
  EXPECT_EQ(fields::FIELD_HEIGHT, 40);
  EXPECT_EQ(fields::FIELD_WIDTH, 288);
  EXPECT_STREQ(fields::WEEKDAY_NAMES[0], "Mon");
  EXPECT_STREQ(fields::WEEKDAY_NAMES[6], "Sun");
}

TEST_F(FieldChrome, FillAndLineFollowHoverFocusAndEnabled) {
  for (const char* id : {"moonlight", "ember"}) {
    theme::apply_theme(qApp, id);
    const theme::ThemeTokens& t = theme::current_tokens();
    const QColor surface = _color(t.surface_2), lift = _color(t.glass_hover);
    const QColor line = _color(t.line), strong = _color(t.line_strong), accent = _color(t.accent);
    // These two checks guard the test itself. With an opaque or plain white hover colour, a blend
    // that ignored the alpha or the colour channels could still pass.
    ASSERT_LT(lift.alpha(), 255) << "glass_hover reads as its own translucent colour";
    ASSERT_NE(QColor(lift.red(), lift.green(), lift.blue()), QColor(Qt::white));

    // Hover moves the fill 0.35 of the way to the lift colour but takes the line all the way to
    // the strong one. Below zero it counts as zero. Above one, the fill goes on (2.0 gives 0.7)
    // while the line stops at strong. Focus decides the line whatever the hover is, and the
    // disabled alphas are applied after the blending.
    struct Case {
      fields::CapsuleOptions options;
      QColor fill;
      QColor line;
    } cases[] = {
        {{}, surface, line},
        {{.hover = 1.0}, mix(surface, lift, 0.35), strong},
        {{.hover = 0.5}, mix(surface, lift, 0.175), mix(line, strong, 0.5)},
        {{.hover = -1.0}, surface, line},
        {{.hover = 2.0}, mix(surface, lift, 0.7), strong},
        {{.focus = true}, surface, accent},
        {{.hover = 1.0, .focus = true}, mix(surface, lift, 0.35), accent},
        {{.enabled = false}, with_alpha(surface, 0.55), with_alpha(line, 0.5)},
        {{.hover = 1.0, .enabled = false}, with_alpha(mix(surface, lift, 0.35), 0.55), with_alpha(strong, 0.5)},
        {{.focus = true, .enabled = false}, with_alpha(surface, 0.55), with_alpha(accent, 0.5)},
    };
    for (const Case& c : cases) {
      const auto& o = c.options;
      SCOPED_TRACE(testing::Message() << id << " hover " << o.hover << " focus " << o.focus << " enabled "
                                      << o.enabled);
      const Painted got = paint_capsule(QSize(288, 40), o);
      // The pen is compared before looking at pixels, so a wrong colour choice can be told from a
      // wrong placement of the line.
      EXPECT_EQ(got.pen.rgba(), c.line.rgba());
      EXPECT_EQ(got.brush, Qt::NoBrush);
      const int tol = c.fill.alpha() == 255 ? 0 : 1;  // premultiplied storage of a translucent fill
      EXPECT_TRUE(near_color(got.image.pixelColor(144, 20), c.fill, tol));
      // The top edge row: the whole line over the half-covered fill.
      const QColor edge = c.line.alpha() == 255 ? c.line : over_half(c.line, c.fill);
      // The line is 1 px wide and centred half a pixel in, so it covers row 0 fully while the fill
      // beneath reaches only half of it. An opaque line hides that fill and must match exactly; a
      // translucent one is composed in 8-bit steps and gets a tolerance of 2.
      EXPECT_TRUE(near_color(got.image.pixelColor(144, 0), edge, c.line.alpha() == 255 ? 0 : 2));
      EXPECT_TRUE(near_color(got.image.pixelColor(287, 20), edge, c.line.alpha() == 255 ? 0 : 2));
      EXPECT_EQ(got.image.pixelColor(0, 0).alpha(), 0) << "a rounded corner";
    }
  }
}

// Each radius is limited to half its own side: 12 across, 9.5 down.
TEST_F(FieldChrome, LowRectKeepsHalfHeightCorners) {
  const QSize size(120, 20);
  const Painted got = paint_capsule(size, {});
  const theme::ThemeTokens& t = theme::current_tokens();
  QImage want(size, QImage::Format_ARGB32_Premultiplied);
  want.fill(Qt::transparent);
  {
    // The inner scope ends the painter before the image is converted and compared.
    QPainter p(&want);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The rectangle is inset by half the line's width, so 120 by 20 becomes 119 by 19. Half of 19
    // is the 9.5 used for the vertical radius, while 12 is well under half of 119 and stays.
    path.addRoundedRect(QRectF(0.5, 0.5, 119, 19), 12, 9.5);
    p.fillPath(path, _color(t.surface_2));
    // The line goes on after the fill, so it lies on top where the two overlap; the other order
    // would change the edge pixels.
    p.setPen(QPen(_color(t.line), 1.0));
    p.drawPath(path);
  }
  EXPECT_EQ(got.image, want.convertToFormat(QImage::Format_ARGB32));
  // The left end is a half circle: the line reaches the very edge only at mid-height.
  EXPECT_GT(got.image.pixelColor(0, 9).alpha(), 200);
  // At row 3 the curve has already moved inward, so column 0 holds little more than a trace of the
  // line.
  EXPECT_LT(got.image.pixelColor(0, 3).alpha(), 40);
}

}  // namespace
