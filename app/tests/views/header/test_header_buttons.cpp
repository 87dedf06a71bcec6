// The header's hand-painted buttons: the Completed pill and the chart and search buttons (the gear
// and the lens have their own tests beside them).
#include <QFontMetrics>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <cmath>

#include "look/theme.h"
#include "tests/views/header/header_test_support.h"
#include "views/header/header_buttons.h"
#include "widgets/overview.h"

namespace {

using header_test::point_at;
using look_test::near_color;

// Paints the buttons into images and compares chosen pixels with theme colours at set opacities,
// next to plain checks of text, size, names and focus. The paint tests share ButtonPaint, which
// runs them once with the tahoe flag on and once with it off, each time from the moonlight theme.
// Pointer and press are simulated with point_at and setDown, and a fresh image is painted after
// each change. Sample points are tied to the painted geometry, so moving a shape means moving its
// points.
QColor alpha_of(QColor c, double a) {
  c.setAlphaF(a);
  return c;
}

TEST(CompletedPill, TextNamesTheCountAndTheNameTheState) {
  CompletedPill pill;
  EXPECT_TRUE(pill.isCheckable());
  EXPECT_TRUE(pill.isChecked());
  EXPECT_EQ(pill.text(), "Completed");
  EXPECT_EQ(pill.accessibleName(), "Completed tasks are showing. Click to hide them.");
  // Zero is a real count and is shown, and 1000 gets no thousands separator. Only nullopt, further
  // down, removes the number.
  for (const auto& [count, text] : {std::pair<std::int64_t, const char*>{0, "0 Completed"}, {1000, "1000 Completed"}}) {
    pill.set_count(count);
    EXPECT_EQ(pill.text(), text);
    const int advance = QFontMetrics(overview::_font(12, QFont::DemiBold, pill.font())).horizontalAdvance(pill.text());
    // The width follows the text in the 12 pixel demi-bold font: an advance of 90 would give 114
    // by 28.
    EXPECT_EQ(pill.sizeHint(), QSize(advance + 24, 28));
    EXPECT_EQ(pill.minimumSizeHint(), pill.sizeHint());
  }
  pill.set_count(std::nullopt);
  EXPECT_EQ(pill.text(), "Completed");
  QTest::mouseClick(&pill, Qt::LeftButton);
  EXPECT_FALSE(pill.isChecked());
  EXPECT_EQ(pill.accessibleName(), "Completed tasks are hidden. Click to show them.");
  // The pill was never shown or resized here, so this height is one it sets itself.
  EXPECT_EQ(pill.height(), 28);
  EXPECT_EQ(pill.focusPolicy(), Qt::TabFocus);
  EXPECT_TRUE(pill.testAttribute(Qt::WA_Hover));
  EXPECT_EQ(pill.cursor().shape(), Qt::PointingHandCursor);
}

class ButtonPaint : public look_test::LookTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    LookTest::SetUp();
    // Both settings outlive a test, so they are set again each time; the pill test, for one, ends
    // in another theme.
    theme::set_tahoe(GetParam());
    theme::apply_theme(qApp, QStringLiteral("moonlight"));
  }
};

TEST_P(ButtonPaint, PillInItsFourLooks) {
  CompletedPill pill;
  // An unshown widget keeps a default size until resized, and the sample points below assume the
  // real capsule.
  pill.resize(pill.sizeHint());
  const theme::ThemeTokens& t = theme::current_tokens();
  const QColor accent = overview::_qc(t.accent);
  const QPoint fill(6, 14);  // inside the capsule, left of the text
  struct Case {
    bool checked, lit;
    QColor fill;
  };
  // The accent fills have alphas of about 66 and 87, too far apart for the tolerance of 3 to
  // confuse idle with lit.
  for (const Case& c : std::vector<Case>{{true, false, alpha_of(accent, 0.26)},
                                         {true, true, alpha_of(accent, 0.34)},
                                         {false, false, QColor(0, 0, 0, 0)},
                                         {false, true, QColor(255, 255, 255, 16)}}) {
    SCOPED_TRACE(testing::Message() << c.checked << c.lit);
    pill.setChecked(c.checked);
    point_at(pill, c.lit);
    const QImage img = widget_test::paint(pill);
    const QColor got = img.pixelColor(fill);
    // A fully transparent pixel has no meaningful colour, so only its alpha is compared.
    if (c.fill.alpha() == 0) {
      EXPECT_EQ(got.alpha(), 0);
    } else {
      EXPECT_TRUE(near_color(got, c.fill, 3));
    }
  }
  // The outline: border_strong under the pointer, border otherwise, accent while checked.
  pill.setChecked(false);
  point_at(pill, false);
  // The middle of the top row lies on the outline. The test asks only that it grow stronger, not
  // for an exact value.
  const int idle_edge = widget_test::paint(pill).pixelColor(pill.width() / 2, 0).alpha();
  point_at(pill, true);
  EXPECT_GT(widget_test::paint(pill).pixelColor(pill.width() / 2, 0).alpha(), idle_edge);
  // Held down counts as lit, the pointer away.
  point_at(pill, false);
  pill.setChecked(true);
  pill.setDown(true);
  EXPECT_TRUE(near_color(widget_test::paint(pill).pixelColor(fill), alpha_of(accent, 0.34), 3));
  pill.setDown(false);
  // A theme change shows at the next paint.
  theme::apply_theme(qApp, QStringLiteral("ember"));
  // The tokens are read again because the local accent is a copy of the moonlight colour.
  EXPECT_TRUE(near_color(widget_test::paint(pill).pixelColor(fill),
                         alpha_of(overview::_qc(theme::current_tokens().accent), 0.26), 3));
}

TEST_P(ButtonPaint, ChartBarsAndBackdrop) {
  ChartButton b;
  EXPECT_EQ(b.size(), QSize(30, 30));
  EXPECT_EQ(b.toolTip(), "Insights");
  EXPECT_EQ(b.accessibleName(), "Insights");
  EXPECT_EQ(b.focusPolicy(), Qt::TabFocus);
  EXPECT_TRUE(b.testAttribute(Qt::WA_Hover));
  const theme::ThemeTokens& t = theme::current_tokens();
  // Bars on y 22 from x 7.5, 13, 18.5 with tops 15, 9, 12.
  const QImage idle = widget_test::paint(b);
  for (const QPoint in : {QPoint(9, 16), QPoint(9, 21), QPoint(15, 10), QPoint(20, 13)})
    EXPECT_TRUE(near_color(idle.pixelColor(in), overview::_qc(t.text_muted), 8)) << in.x() << "," << in.y();
  // These sit just past each shape: above the three tops, on row 22 where the bars have ended, in
  // the gap between the first two bars, and at (2, 15), where an idle button has no backdrop.
  for (const QPoint out : {QPoint(9, 13), QPoint(9, 22), QPoint(15, 7), QPoint(20, 10), QPoint(12, 18), QPoint(2, 15)})
    EXPECT_EQ(idle.pixelColor(out).alpha(), 0) << out.x() << "," << out.y();
  point_at(b, true);
  const QImage lit = widget_test::paint(b);
  // The same (2, 15) that was empty when idle now shows the backdrop alone, clear of the bars.
  EXPECT_TRUE(near_color(lit.pixelColor(2, 15), QColor(255, 255, 255, 22), 2));
  EXPECT_EQ(lit.pixelColor(0, 0).alpha(), 0);  // the radius-8 corner
  EXPECT_TRUE(near_color(lit.pixelColor(15, 10), overview::_qc(t.text), 8));
  point_at(b, false);
  b.setDown(true);  // held with the keyboard, the pointer away
  EXPECT_TRUE(near_color(widget_test::paint(b).pixelColor(2, 15), QColor(255, 255, 255, 22), 2));
}

TEST_P(ButtonPaint, SearchLensFaintUntilPointedAt) {
  SearchButton b;
  EXPECT_EQ(b.size(), QSize(30, 30));
  EXPECT_EQ(b.accessibleName(), "Search");
  EXPECT_TRUE(b.toolTip().isEmpty());
  // Without this attribute Qt does not repaint on enter and leave by itself. The test paints
  // explicitly, so it does not rely on that.
  EXPECT_FALSE(b.testAttribute(Qt::WA_Hover));
  EXPECT_EQ(b.focusPolicy(), Qt::StrongFocus);  // the button default
  const theme::ThemeTokens& t = theme::current_tokens();
  // Ring centred (13.7, 13.7), radius 5.2; handle (17.6, 17.6) to (21.5, 21.5).
  const QImage idle = widget_test::paint(b);
  const QColor faint = alpha_of(QColor(t.text_muted), 0.55);
  // The centre of pixel (13, 8) is (13.5, 8.5), about 5.2 from the ring's centre and so on the
  // stroke. The wide tolerance leaves room for antialiasing along the thin curve.
  EXPECT_TRUE(near_color(idle.pixelColor(13, 8), faint, 40));
  EXPECT_TRUE(near_color(idle.pixelColor(19, 19), faint, 20));
  // The ring is hollow at its centre, and (24, 24) lies past the handle's end at 21.5.
  EXPECT_EQ(idle.pixelColor(13, 13).alpha(), 0);
  EXPECT_EQ(idle.pixelColor(24, 24).alpha(), 0);
  point_at(b, true);
  const QImage lit = widget_test::paint(b);
  EXPECT_TRUE(near_color(lit.pixelColor(19, 19), QColor(t.text), 20));
  // This point is about 10 from the ring's centre, outside its radius of 5.2, so only the backdrop
  // colours it.
  EXPECT_TRUE(near_color(lit.pixelColor(3, 15), QColor(255, 255, 255, 22), 2));
}

// The values are the tahoe flag, so the three paint tests run as six.
INSTANTIATE_TEST_SUITE_P(BothLooks, ButtonPaint, ::testing::Values(true, false));

}  // namespace
