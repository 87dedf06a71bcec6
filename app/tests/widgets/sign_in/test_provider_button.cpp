// The sign-in pill: its figures in the worked states, its pixels at named points with Google's
// colours, its glides and the focus ring under every way in, the keys that click it, and that it
// follows no theme or look and costs nothing while idle.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <stdexcept>

#include "look/theme.h"
#include "tests/support/tab_focus.h"
#include "tests/widgets/sign_in/provider_button_test_access.h"
#include "tests/widgets/widget_event_support.h"
#include "tests/widgets/widget_test_support.h"
#include "widgets/sign_in/provider_button.h"

namespace {

using cloud::providers::AuthProvider;
using login_parts::PillGeometry;
using login_parts::ProviderButton;
using look_test::near_color;
using Access = login_parts::ProviderButtonTestAccess;
using State = ProviderButton::State;

// A flat colour that is neither the white fill nor the dark ink, so a sampled pixel tells the mark
// from the pill and from the label.
const QColor MARK_BLUE(0x2A, 0x7B, 0xDE);

// Fills the whole rectangle it is given, so the centre of the mark is this exact blue and can be
// compared without a tolerance.
void square_mark(QPainter& p, const QRectF& r) { p.fillRect(r, MARK_BLUE); }

// A method of the tests' own with Google's label and colours and a square mark.
AuthProvider google_like(cloud::providers::MarkPainter mark = square_mark, QString id = QStringLiteral("square")) {
  // A test that passes another painter must pass another id with it. With the default id it could
  // be shown the picture kept for the plain square.
  return {.id = std::move(id),
          .name = QStringLiteral("Square"),
          .button_label = QStringLiteral("Continue with Google"),
          .button_bg = QStringLiteral("#FFFFFF"),
          .button_fg = QStringLiteral("#1F1F1F"),
          .paint_mark = std::move(mark)};
}

::testing::AssertionResult near_rect(const QRectF& got, const QRectF& want) {
  // Takes the largest of the four differences, so one wrong side is enough to fail. The limit of
  // 1e-9 lets through just the rounding of doubles such as 284.7.
  const double worst = std::max({std::abs(got.x() - want.x()), std::abs(got.y() - want.y()),
                                 std::abs(got.width() - want.width()), std::abs(got.height() - want.height())});
  if (worst < 1e-9) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got (" << got.x() << ", " << got.y() << ", " << got.width() << ", "
                                       << got.height() << ")";
}

TEST(ProviderButtonFigures, TheWorkedStatesOfAThreeHundredBySixtyButton) {
  struct Case {
    double hover, press;
    QRectF pill;
    double radius, drop;
    int shadows[3];
    int highlight;
  } cases[] = {
      {0.0, 0.0, {4, 3, 292, 52}, 26, 1, {11, 18, 28}, 40},
      {0.5, 0.0, {4, 2, 292, 52}, 26, 2.5, {15, 24, 38}, 65},
      {1.0, 0.0, {4, 1, 292, 52}, 26, 4, {19, 31, 48}, 90},
      {1.0, 1.0, {7.65, 3.65, 284.7, 50.7}, 25.35, 1, {19, 31, 48}, 90},
      // Pressed, the pill has no lift however far it is hovered.
      {0.5, 1.0, {7.65, 3.65, 284.7, 50.7}, 25.35, 1, {15, 24, 38}, 65},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "hover " << c.hover << ", press " << c.press);
    const PillGeometry g = login_parts::pill_geometry(QRectF(0, 0, 300, 60), c.hover, c.press);
    EXPECT_TRUE(near_rect(g.pill, c.pill));
    EXPECT_NEAR(g.radius, c.radius, 1e-9);
    EXPECT_NEAR(g.drop, c.drop, 1e-9);
    for (int i = 0; i < 3; ++i) {
      // Alphas run between their rest and hover values and lose the fraction. The second goes from
      // 18 to 31, so at hover 0.5 it is 24.5 and 24 is expected.
      EXPECT_EQ(g.shadows[i].color.alpha(), c.shadows[i]) << i;
      // QColor::rgb() reports full alpha whatever the colour's own alpha is, which is why it can
      // be compared with qRgb() and the alpha is checked apart.
      EXPECT_EQ(g.shadows[i].color.rgb(), qRgb(0x00, 0x08, 0x14)) << i;
    }
    EXPECT_EQ(g.highlight.alpha(), c.highlight);
    EXPECT_EQ(g.highlight.rgb(), qRgb(255, 255, 255));
  }
  const PillGeometry rest = login_parts::pill_geometry(QRectF(0, 0, 300, 60), 0, 0);
  // The sides lie 5 px outside the pill: 4 - 5 = -1 and 292 + 10 = 302. The bottom is at 1.5 +
  // 59.5 = 61, one pixel below the widget, while the top at 1.5 stays inside it. The radius grows
  // by the same 5, from 26 to 31.
  EXPECT_TRUE(near_rect(rest.shadows[0].rect, QRectF(-1, 1.5, 302, 59.5)));  // past three edges, clipped
  EXPECT_DOUBLE_EQ(rest.shadows[0].radius, 31);
  // The ring is the pill grown by 3.5 on each side: 4 - 3.5 = 0.5, 3 - 3.5 = -0.5, 292 + 7 = 299
  // and 52 + 7 = 59.
  EXPECT_TRUE(near_rect(login_parts::focus_ring(rest.pill), QRectF(0.5, -0.5, 299, 59)));
  EXPECT_EQ(login_parts::focus_ring_color(), QColor(255, 255, 255, 170));
}

// A light fill darkens by up to 4 percent with hover and a dark one lightens by up to 6. The
// product is cut to a whole percent before it is used, so the dark fill at 0.2 gets 6 × 0.2 = 1.2,
// hence lighter(101), and at 0.1 gets 0.6, hence no change.
TEST(ProviderButtonFigures, FillsMoveInWholePercentSteps) {
  const QColor light("#FFFFFF"), dark("#1F1F1F");
  struct Case {
    QColor fill;
    double hover;
    bool enabled;
    QColor want;
  } cases[] = {
      {light, 0.0, true, light},
      {light, 0.2, true, light},  // 4 × 0.2 truncates to 0
      {light, 0.5, true, light.darker(102)},
      {light, 1.0, true, light.darker(104)},
      {dark, 0.1, true, dark},
      {dark, 0.2, true, dark.lighter(101)},
      {dark, 1.0, true, dark.lighter(106)},
      {light, 0.0, false, QColor(255, 255, 255, 110)},
      {dark, 1.0, false, [&] {
         // Disabling does not cancel the hover step: the fill is lightened first and then its
         // alpha is replaced by 110. Setting the alpha first and testing the plain fill would miss
         // that.
         QColor c = dark.lighter(106);
         c.setAlpha(110);
         return c;
       }()},
  };
  for (const Case& c : cases)
    EXPECT_EQ(login_parts::pill_fill(c.fill, c.hover, c.enabled), c.want)
        << c.fill.name().toStdString() << " at " << c.hover << (c.enabled ? "" : ", disabled");
}

// The group is the 20 px mark, a 12 px gap and the text: 20 + 12 + 150 = 182. Centred in 292 it
// leaves 55 on each side, so the mark starts at 4 + 55 = 59 and the label at 59 + 20 + 12 = 91.
// The label's box is 4 px wider than the text, and those 4 px do not count towards the centring.
TEST(ProviderButtonFigures, MarkAndLabelAreCentredAsOneGroup) {
  const QRectF pill(4, 3, 292, 52);
  const auto content = login_parts::pill_content(pill, 150);
  EXPECT_TRUE(near_rect(content.mark, QRectF(59, 19, 20, 20)));
  EXPECT_TRUE(near_rect(content.label, QRectF(91, 3, 154, 52)));
  // Wider than the pill: both ends overhang, the group still centred.
  const auto wide = login_parts::pill_content(pill, 400);
  EXPECT_LT(wide.mark.left(), pill.left());
  EXPECT_GT(wide.label.right() - 4, pill.right());
  // The 4 px of slack come off before the middle is taken. For a text of 400 the group runs from
  // -66 to 366, whose middle is 150, the centre of the pill.
  EXPECT_DOUBLE_EQ((wide.mark.left() + wide.label.right() - 4) / 2, pill.center().x());
}

class ProviderButtonTest : public look_test::LookTest {};

TEST_F(ProviderButtonTest, IsBuiltAtRestWithItsLabel) {
  const AuthProvider google = google_like();
  ProviderButton button(google);
  // The same address is expected, not an equal copy: the button refers to the caller's provider,
  // which must therefore outlive it. The tests here declare the provider before the button for
  // that reason.
  EXPECT_EQ(&button.provider(), &google);
  EXPECT_EQ(button.text(), QStringLiteral("Continue with Google"));
  EXPECT_EQ(button.accessibleName(), QStringLiteral("Continue with Google"));
  EXPECT_EQ(button.sizeHint(), QSize(300, 60));
  EXPECT_EQ(button.minimumHeight(), 60);
  EXPECT_EQ(button.focusPolicy(), Qt::StrongFocus);
  EXPECT_EQ(button.cursor().shape(), Qt::PointingHandCursor);
  EXPECT_TRUE(button.testAttribute(Qt::WA_Hover));
  EXPECT_FALSE(button.isCheckable());
  EXPECT_EQ(button.state().hover, 0.0);
  EXPECT_EQ(button.state().press, 0.0);
  EXPECT_FALSE(button.state().ring);
  EXPECT_FALSE(button.glide());
  EXPECT_EQ(button._font().pixelSize(), 15);
  EXPECT_EQ(button._font().weight(), QFont::DemiBold);
  EXPECT_NE(button.font().pixelSize(), 15);  // the label's font is never the widget's
}

// The most nearly black opaque pixel of a box: the ink of text on an opaque fill.
QColor darkest(const QImage& image, const QRectF& box) {
  // White is the starting value, so a box with no opaque ink in it returns white and the
  // comparisons with the label's colour fail, as they should.
  QColor best(255, 255, 255);
  // Widget coordinates are used directly as image pixels, which holds at a device pixel ratio of
  // 1. Clipping to the image keeps pixelColor() within its range when a box overhangs.
  const QRect area = box.toAlignedRect().intersected(image.rect());
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      const QColor c = image.pixelColor(x, y);
      // Pixels that are not fully opaque are skipped, because a faint shadow is almost black in
      // colour and would otherwise pass for ink.
      if (c.alpha() == 255 && c.red() + c.green() + c.blue() < best.red() + best.green() + best.blue()) best = c;
    }
  return best;
}

// Source-over blending on plain, not premultiplied, colours. Each channel is weighted by its alpha
// and divided by the resulting alpha. When both colours are fully transparent that alpha is 0, and
// the guard avoids dividing by it.
QColor over(const QColor& top, const QColor& under) {
  const double ta = top.alphaF(), ua = under.alphaF(), a = ta + ua * (1 - ta);
  auto ch = [&](double t, double u) { return a > 0 ? (t * ta + u * ua * (1 - ta)) / a : 0.0; };
  return QColor::fromRgbF(ch(top.redF(), under.redF()), ch(top.greenF(), under.greenF()), ch(top.blueF(), under.blueF()),
                          a);
}

// The button rendered on white through a painter at half opacity: one a kept picture could
// differ on, so the mark is painted without the layer cache.
QImage at_half_opacity(ProviderButton& button) {
  QImage image(button.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setOpacity(0.5);
  button.render(&p);
  // The painter is ended before the image is handed back, so nothing is still painting on it when
  // the caller reads it.
  p.end();
  return image;
}

// A picture together with the places of mark and label in that same state, so that a test samples
// where they were really drawn.
struct Probed {
  QImage image;
  login_parts::PillContent content;
};

// Sets the state directly, with no glide, then works out the mark and label boxes with the same
// functions the figures tests pin. The sample points thus follow the lift and the press. The text
// is measured with the button's own label font; the widget's font would give another width and
// shift both boxes.
Probed probe(ProviderButton& button, State state) {
  Access::set(button, state);
  const PillGeometry g = login_parts::pill_geometry(QRectF(button.rect()), state.hover, state.press);
  const int text_w = QFontMetrics(button._font()).horizontalAdvance(button.text());
  return {widget_test::paint(button), login_parts::pill_content(g.pill, text_w)};
}

// The point (20, 29) lies inside the pill both at rest, where it spans y 3 to 55, and hovered,
// where it spans 1 to 53. It is near the left end, clear of the centred mark and label, so it
// shows the bare fill.
TEST_F(ProviderButtonTest, PaintsGooglesFillLabelAndMarkAtTheirPoints) {
  const AuthProvider google = google_like();
  ProviderButton button(google);
  button.resize(300, 60);

  const Probed rest = probe(button, {});
  EXPECT_EQ(rest.image.pixelColor(20, 29), QColor(255, 255, 255));
  EXPECT_EQ(rest.image.pixelColor(rest.content.mark.center().toPoint()), MARK_BLUE);
  EXPECT_TRUE(near_color(darkest(rest.image, rest.content.label), QColor("#1F1F1F"), 3));
  EXPECT_GT(rest.image.pixelColor(150, 58).alpha(), 0);  // below the pill: the faint shadows alone
  // The shadows' alphas at rest are 11, 18 and 28. Even fully stacked they cannot exceed their sum
  // of 57, so 60 is a bound that the pill itself would break.
  EXPECT_LT(rest.image.pixelColor(150, 58).alpha(), 60);

  const Probed hovered = probe(button, {.hover = 1.0});
  EXPECT_TRUE(near_color(hovered.image.pixelColor(20, 29), QColor(255, 255, 255).darker(104), 1));
  EXPECT_EQ(hovered.image.pixelColor(hovered.content.mark.center().toPoint()), MARK_BLUE);
  EXPECT_TRUE(near_color(darkest(hovered.image, hovered.content.label), QColor("#1F1F1F"), 3));
  EXPECT_LT(hovered.content.mark.top(), rest.content.mark.top());  // lifted with the pill

  // Disabled: the fill at alpha 110 over the three shadows, all else as usual.
  button.setEnabled(false);
  const Probed disabled = probe(button, {});
  QColor want(0, 0, 0, 0);
  // Stacks the shadows from a transparent start, as the widget's own background is. They share one
  // colour, so their order does not matter, and together they reach an alpha of about 53. The
  // white fill at 110 over them then gives about 140.
  for (const auto& shadow : login_parts::pill_geometry(QRectF(0, 0, 300, 60), 0, 0).shadows) want = over(shadow.color, want);
  want = over(QColor(255, 255, 255, 110), want);
  EXPECT_TRUE(near_color(disabled.image.pixelColor(20, 29), want, 3));
  EXPECT_EQ(disabled.image.pixelColor(disabled.content.mark.center().toPoint()), MARK_BLUE);
}

TEST_F(ProviderButtonTest, TheRingShowsOnlyForFocusThatDidNotComeFromAClick) {
  const AuthProvider google = google_like();
  ProviderButton button(google);
  button.resize(300, 60);
  // The pen covers x from -0.5 to 1.5, so pixel column 0 is wholly inside the ring, while the pill
  // begins only at x 4.
  const QPoint on_ring(0, 29);  // the ring's left edge at rest: x 0.5, a 2 px pen

  ASSERT_TRUE(widget_test::pose(button, false, true));
  // setFocus() on a widget that already has the focus sends no new focus event. The focus is
  // dropped before each new way in, so that the button sees a fresh FocusIn with its reason.
  button.clearFocus();
  app_testing::focus_by_tab(&button);
  ASSERT_TRUE(button.hasFocus());
  ASSERT_TRUE(button.state().ring);
  const QColor ring = widget_test::paint(button).pixelColor(on_ring);
  // The ring's own alpha is 170. The bound sits below that, and well above the 40 that is allowed
  // for the shadow's edge when no ring is drawn.
  EXPECT_GT(ring.alpha(), 150);
  EXPECT_GT(ring.red(), 230);

  button.clearFocus();
  button.setFocus(Qt::MouseFocusReason);
  ASSERT_TRUE(button.hasFocus());
  EXPECT_FALSE(button.state().ring);
  EXPECT_LT(widget_test::paint(button).pixelColor(on_ring).alpha(), 40);

  // The flag alone draws nothing without the focus.
  button.clearFocus();
  // Sets the flag behind the button's back while it has no focus. Painting has to ask for both, or
  // a stale flag would leave a ring on an unfocused button.
  Access::set(button, {.ring = true});
  EXPECT_LT(widget_test::paint(button).pixelColor(on_ring).alpha(), 40);
}

// Covers a painter that fails halfway with its state changed. If the shift by 40 px leaked out,
// the label's line, near y 29, would land near 69, below the 60 px widget, and the darkest pixel
// in its box would be white.
TEST_F(ProviderButtonTest, AMarkThatThrowsLeavesPillAndLabelPainted) {
  // Its own id: kept pictures of marks are told apart by id.
  const AuthProvider broken = google_like(
      [](QPainter& p, const QRectF& r) {
        p.save();
        p.translate(40, 40);  // left unrestored by the failure
        p.fillRect(r, Qt::red);
        throw std::runtime_error("mark broke");
      },
      QStringLiteral("broken"));
  ProviderButton button(broken);
  button.resize(300, 60);
  const Probed shot = probe(button, {});
  EXPECT_EQ(shot.image.pixelColor(20, 29), QColor(255, 255, 255));
  EXPECT_TRUE(near_color(darkest(shot.image, shot.content.label), QColor("#1F1F1F"), 3));
  EXPECT_EQ(shot.image.pixelColor(shot.content.mark.center().toPoint()), QColor(255, 255, 255));

  // Painted without the layer cache: the label stays in place.
  const QImage image = at_half_opacity(button);
  // Ink of 0x1F, which is 31, at half opacity on white becomes (31 + 255) / 2 = 143. A red below
  // 160 therefore means that the label was drawn in its place.
  EXPECT_LT(darkest(image, shot.content.label).red(), 160);
  EXPECT_EQ(image.pixelColor(shot.content.mark.center().toPoint()), QColor(255, 255, 255));
}

TEST_F(ProviderButtonTest, AMarkIsPaintedAlsoWhereItCannotBeCopied) {
  const AuthProvider google = google_like();
  ProviderButton button(google);
  button.resize(300, 60);
  const Probed shot = probe(button, {});
  const QColor mark = at_half_opacity(button).pixelColor(shot.content.mark.center().toPoint());
  // Half of the mark's colour and half of the white below it: 42, 123 and 222 become 148, 189 and
  // 238. The tolerance takes up the rounding of the blend.
  EXPECT_TRUE(near_color(mark, QColor((0x2A + 255) / 2, (0x7B + 255) / 2, (0xDE + 255) / 2), 3));
}

// Sends one mouse event straight to the widget, at the middle of a 300 by 60 button, so a release
// counts as inside it. A press lists its button among those held down and a release lists none, as
// real events do.
void mouse(QWidget& w, QEvent::Type type, Qt::MouseButton button) {
  const QPointF at(150, 30);
  QMouseEvent e(type, at, w.mapToGlobal(at), button, type == QEvent::MouseButtonPress ? button : Qt::NoButton,
                Qt::NoModifier);
  QCoreApplication::sendEvent(&w, &e);
}

// Runs the running glide to its end; false when none runs or it is not the one expected.
::testing::AssertionResult finish(ProviderButton& button, int ms) {
  // Jumps the glide to its last millisecond instead of waiting, which stops it. The pointer is
  // guarded because the glide is freed on the way. Duration and curve are checked first, so a call
  // names which glide it expects: 180 for hover, 80 for press, 220 for release.
  const QPointer<QVariantAnimation> glide = button.glide();
  if (!glide) return ::testing::AssertionFailure() << "no glide";
  if (glide->duration() != ms) return ::testing::AssertionFailure() << "a glide of " << glide->duration() << " ms";
  if (glide->easingCurve().type() != QEasingCurve::OutQuint) return ::testing::AssertionFailure() << "not OutQuint";
  glide->setCurrentTime(ms);
  widget_test::drop_stopped_animations();
  if (button.glide()) return ::testing::AssertionFailure() << "the glide outlived its end";
  return ::testing::AssertionSuccess();
}

TEST_F(ProviderButtonTest, APressFreezesTheHoverUntilThePointerLeaves) {
  const AuthProvider google = google_like();
  ProviderButton button(google);
  button.resize(300, 60);
  int clicks = 0;
  QObject::connect(&button, &QAbstractButton::clicked, [&] { ++clicks; });

  QEnterEvent enter(QPointF(150, 30), QPointF(150, 30), QPointF(150, 30));
  QCoreApplication::sendEvent(&button, &enter);
  const QPointer<QVariantAnimation> hovering = button.glide();
  ASSERT_TRUE(hovering);
  EXPECT_EQ(hovering->duration(), 180);
  // At 15 of 180 ms the curve gives 1 - (1 - 1/12)^5, about 0.35. That is far enough from both
  // ends to show later whether the hover stood still or ran on.
  hovering->setCurrentTime(15);
  const double halfway = button.state().hover;
  ASSERT_GT(halfway, 0.1);
  ASSERT_LT(halfway, 0.9);

  mouse(button, QEvent::MouseButtonPress, Qt::LeftButton);
  ASSERT_TRUE(finish(button, 80));
  EXPECT_FALSE(hovering);  // stopped and freed
  // The press replaced the hover glide and left the hover where it was. It neither jumps to 1 nor
  // goes back to 0.
  EXPECT_EQ(button.state().hover, halfway);
  EXPECT_EQ(button.state().press, 1.0);

  mouse(button, QEvent::MouseButtonRelease, Qt::LeftButton);
  EXPECT_EQ(clicks, 1);
  ASSERT_TRUE(finish(button, 220));
  // After the release the hover still does not resume, although the pointer never left. Just the
  // Leave below moves it again, from this value down to 0 over the full 180 ms.
  EXPECT_EQ(button.state().hover, halfway);
  EXPECT_EQ(button.state().press, 0.0);

  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(&button, &leave);
  ASSERT_TRUE(finish(button, 180));
  EXPECT_EQ(button.state().hover, 0.0);

  QCoreApplication::sendEvent(&button, &enter);
  ASSERT_TRUE(finish(button, 180));
  EXPECT_EQ(button.state().hover, 1.0);
}

// The base class clicks for the left button alone, but the press and release glides answer to any
// of the three.
TEST_F(ProviderButtonTest, RightAndMiddlePressesGlideButNeverClick) {
  const AuthProvider google = google_like();
  ProviderButton button(google);
  button.resize(300, 60);
  int clicks = 0;
  QObject::connect(&button, &QAbstractButton::clicked, [&] { ++clicks; });
  for (const Qt::MouseButton which : {Qt::RightButton, Qt::MiddleButton}) {
    mouse(button, QEvent::MouseButtonPress, which);
    ASSERT_TRUE(finish(button, 80));
    EXPECT_EQ(button.state().press, 1.0);
    mouse(button, QEvent::MouseButtonRelease, which);
    ASSERT_TRUE(finish(button, 220));
    EXPECT_EQ(button.state().press, 0.0);
  }
  EXPECT_EQ(clicks, 0);
}

TEST_F(ProviderButtonTest, EveryWayInButAClickSetsTheRingAndPressOrFocusOutClearsIt) {
  const AuthProvider google = google_like();
  ProviderButton button(google);
  // Delivers the focus event by hand, which allows any reason to be given and needs no active
  // window. It tests the flag alone, since the application's real focus does not change.
  auto focus = [&](QEvent::Type type, Qt::FocusReason reason) {
    QFocusEvent e(type, reason);
    QCoreApplication::sendEvent(&button, &e);
    return button.state().ring;
  };
  struct Case {
    Qt::FocusReason reason;
    bool ring;
  } cases[] = {{Qt::TabFocusReason, true},          {Qt::BacktabFocusReason, true}, {Qt::OtherFocusReason, true},
               {Qt::ActiveWindowFocusReason, true}, {Qt::ShortcutFocusReason, true}, {Qt::MouseFocusReason, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(focus(QEvent::FocusIn, c.reason), c.ring) << c.reason;
    // The reason given on the way out plays no part: the ring goes even when Tab is the reason for
    // leaving.
    EXPECT_FALSE(focus(QEvent::FocusOut, Qt::TabFocusReason)) << c.reason;
  }
  // Focus from a click, then the window is left and activated again: now it rings.
  EXPECT_FALSE(focus(QEvent::FocusIn, Qt::MouseFocusReason));
  mouse(button, QEvent::MouseButtonPress, Qt::LeftButton);
  mouse(button, QEvent::MouseButtonRelease, Qt::LeftButton);
  EXPECT_FALSE(focus(QEvent::FocusOut, Qt::ActiveWindowFocusReason));
  // The ring follows the reason of the latest FocusIn. Nothing remembers that the focus first came
  // from a click.
  EXPECT_TRUE(focus(QEvent::FocusIn, Qt::ActiveWindowFocusReason));
  // A press takes the ring away.
  mouse(button, QEvent::MouseButtonPress, Qt::LeftButton);
  EXPECT_FALSE(button.state().ring);
}

// The page is the button's parent and records the keys that reach it. Qt passes an ignored key
// press on to the parent, so an empty record proves that the button accepted Return and Enter.
TEST_F(ProviderButtonTest, ReturnAndEnterClickOncePerPressAndStayWithTheButton) {
  const AuthProvider google = google_like();
  widget_test::KeyRecorder page;
  page.resize(320, 80);
  auto* button = new ProviderButton(google);
  button->setParent(&page);
  button->setGeometry(10, 10, 300, 60);
  int clicks = 0;
  // Starts at -1, a value no press can have, so a click that never came is told apart from one at
  // 0 or 1.
  double pressed_at_click = -1;
  QObject::connect(button, &QAbstractButton::clicked, [&] {
    ++clicks;
    pressed_at_click = button->state().press;
  });
  struct Case {
    Qt::Key key;
    bool repeat;
  } cases[] = {{Qt::Key_Return, false}, {Qt::Key_Return, true}, {Qt::Key_Return, true},
               {Qt::Key_Enter, false},  {Qt::Key_Enter, true}};
  int n = 0;
  for (const Case& c : cases) {
    // An auto-repeated press clicks too, once per event. Holding Return therefore clicks again and
    // again, and the count rises by one in each row.
    QKeyEvent key(QEvent::KeyPress, c.key, Qt::NoModifier, QString(), c.repeat);
    QCoreApplication::sendEvent(button, &key);
    EXPECT_TRUE(key.isAccepted());
    EXPECT_EQ(clicks, ++n);
    EXPECT_EQ(pressed_at_click, 1.0);  // the press shows before the click
    EXPECT_EQ(button->state().press, 1.0);
    // The press stands at 1 when the key is handled and then glides back over the release time. No
    // key release is sent, so the way back does not depend on one.
    EXPECT_TRUE(finish(*button, 220));
    EXPECT_EQ(button->state().press, 0.0);
  }
  EXPECT_TRUE(page.keys.empty());

  // Other keys go on to the page; Space clicks the base class's way, on release, with no glide.
  QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
  QCoreApplication::sendEvent(button, &other);
  EXPECT_EQ(page.keys, std::vector<int>{Qt::Key_A});
  QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
  QCoreApplication::sendEvent(button, &space);
  // The base class holds Space as down until its release. The press figure stays at 0 throughout,
  // which the click's own recorded value confirms below.
  EXPECT_TRUE(button->isDown());
  EXPECT_FALSE(button->glide());
  EXPECT_EQ(button->state().press, 0.0);
  QKeyEvent space_up(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
  QCoreApplication::sendEvent(button, &space_up);
  EXPECT_EQ(clicks, n + 1);
  EXPECT_EQ(pressed_at_click, 0.0);
}

// The receiver deletes the sender in the middle of its key handling. After emitting, the handler
// must not touch a member unless it knows that the button still exists. The event belongs to the
// test, so its accepted flag can still be read once the button is gone.
TEST_F(ProviderButtonTest, AReceiverMayFreeTheButtonInsideTheClick) {
  const AuthProvider google = google_like();
  auto* button = new ProviderButton(google);
  const QPointer<ProviderButton> watch(button);
  QObject::connect(button, &QAbstractButton::clicked, [&] { delete button; });
  QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QCoreApplication::sendEvent(button, &key);
  EXPECT_FALSE(watch);
  EXPECT_TRUE(key.isAccepted());
  widget_test::drop_stopped_animations();
}

// Compares two ways of painting the same state: from the kept picture at rest, and directly while
// a glide runs. If they differed, the button would flicker when a glide starts or ends.
TEST_F(ProviderButtonTest, ThePictureKeptAtRestMatchesOnePaintedInMotion) {
  const AuthProvider google = google_like();
  ProviderButton button(google);
  button.resize(300, 60);
  Access::set(button, {.hover = 1.0});
  widget_test::paint(button);  // the first paint at rest keeps the picture
  const QImage kept = widget_test::paint(button);
  // Entering again glides hover from 1 to 1: the same state, painted directly while it runs.
  QEnterEvent enter(QPointF(150, 30), QPointF(150, 30), QPointF(150, 30));
  QCoreApplication::sendEvent(&button, &enter);
  ASSERT_TRUE(button.glide());
  button.glide()->setCurrentTime(90);
  ASSERT_EQ(button.state().hover, 1.0);
  // One step per channel is allowed, as composing through a kept picture may round differently
  // from painting straight to the target.
  EXPECT_LE(look_test::worst_gap(widget_test::paint(button), kept), 1);
}

// Takes reference pictures under one theme and look, then compares all six combinations with them
// at a gap of 0. A colour read from the theme, or a kept picture spoiled by a switch, would show
// here.
TEST_F(ProviderButtonTest, SamePixelsUnderEveryThemeAndLook) {
  const AuthProvider google = google_like();
  ProviderButton button(google);
  button.resize(300, 60);
  theme::set_tahoe(true);
  theme::apply_theme(qApp, QStringLiteral("moonlight"));
  const QImage rest = probe(button, {}).image, hovered = probe(button, {.hover = 1.0}).image;
  for (const char* id : {"moonlight", "ember", "aurora"})
    for (const bool tahoe : {true, false}) {
      theme::set_tahoe(tahoe);
      theme::apply_theme(qApp, QString::fromLatin1(id));
      EXPECT_EQ(look_test::worst_gap(probe(button, {}).image, rest), 0) << id << tahoe;
      EXPECT_EQ(look_test::worst_gap(probe(button, {.hover = 1.0}).image, hovered), 0) << id << tahoe;
    }
}

TEST_F(ProviderButtonTest, AnIdleButtonIsNotRepainted) {
  const AuthProvider google = google_like();
  ProviderButton button(google);
  button.resize(300, 60);
  button.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
  QEnterEvent enter(QPointF(150, 30), QPointF(150, 30), QPointF(150, 30));
  QCoreApplication::sendEvent(&button, &enter);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !button.glide(); }, 2000));
  // Lets paints still queued from the end of the glide go by before the counter is installed, so
  // they are not taken for idle ones.
  QTest::qWait(30);
  widget_test::EventCounter paints(QEvent::Paint);
  button.installEventFilter(&paints);
  for (int i = 0; i < 5; ++i) QTest::qWait(20);
  EXPECT_EQ(paints.count, 0);
  // The button idles fully hovered, which is the harder case: resting at the end of a glide must
  // need no repaints either.
  EXPECT_EQ(button.state().hover, 1.0);
}

}  // namespace
