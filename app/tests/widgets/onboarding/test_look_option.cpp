// The look step's miniatures: size, name and clicks; the loop while on screen; and the frames
// of both looks at fixed phases, read by pixel probes.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "look/anim.h"
#include "look/theme.h"
#include "tests/support/app_test_support.h"
#include "tests/widgets/widget_test_support.h"
#include "widgets/controls.h"
#include "widgets/onboarding/look_option.h"
#include "widgets/painted_text.h"
#include "widgets/onboarding/onboarding_common.h"

namespace {

using widgets::onboarding::LookOption;
namespace ob = widgets::onboarding;

class Look : public widget_test::MotionTest {};

// Pixels of the fixed picture: the first card's dot, a spot of bare screen, the frame's left
// edge and fill, the badge's inside and ring.
constexpr QPoint DOT(90, 77);
constexpr QPoint SCREEN(74, 100);
constexpr QPoint EDGE(1, 107);
constexpr QPoint FILL(6, 107);
constexpr QPoint BADGE_IN(243, 175);
constexpr QPoint BADGE_RING(245, 175);

QImage at_phase(LookOption& option, double ph) {
  option._set_phase(ph);
  return widget_test::paint(option);
}

// `over` with `ink` laid on it at `alpha` of 255.
QColor blend(const QColor& over, const QColor& ink, int alpha) {
  const double a = alpha / 255.0;
  return QColor(static_cast<int>(std::lround(over.red() * (1 - a) + ink.red() * a)),
                static_cast<int>(std::lround(over.green() * (1 - a) + ink.green() * a)),
                static_cast<int>(std::lround(over.blue() * (1 - a) + ink.blue() * a)), over.alpha());
}

TEST_F(Look, SizeNameAndClicks) {
  LookOption glass(true, QStringLiteral("Tahoe"), QStringLiteral("Glass and depth"));
  LookOption flat(false, QString(200, QLatin1Char('M')), QString(300, QLatin1Char('n')));
  EXPECT_EQ(glass.size(), QSize(263, 214));
  EXPECT_EQ(flat.size(), QSize(263, 214));
  EXPECT_EQ(2 * glass.width() + LookOption::GAP, ob::CONTENT_W);
  EXPECT_EQ(glass.text(), QStringLiteral("Tahoe"));
  EXPECT_EQ(glass.accessibleName(), QStringLiteral("Tahoe look"));
  EXPECT_TRUE(glass.accessibleDescription().isEmpty());
  LookOption minimal(false, QStringLiteral("Minimal"), QStringLiteral("Flat and quiet"));
  EXPECT_EQ(minimal.accessibleName(), QStringLiteral("Minimal look"));
  EXPECT_EQ(minimal.cursor().shape(), Qt::PointingHandCursor);
  EXPECT_TRUE(minimal.testAttribute(Qt::WA_Hover));
  QSignalSpy clicked(&minimal, &QAbstractButton::clicked);
  minimal.show();
  QTest::mouseClick(&minimal, Qt::LeftButton);
  EXPECT_TRUE(minimal.isChecked());
  QTest::mouseClick(&minimal, Qt::LeftButton);
  EXPECT_FALSE(minimal.isChecked());
  EXPECT_EQ(clicked.count(), 2);
}

TEST_F(Look, LoopsOnlyWhileOnScreen) {
  QWidget page;
  auto* option = new LookOption(true, QStringLiteral("Tahoe"), QStringLiteral("Glass and depth"), &page);
  EXPECT_FALSE(option->animating());
  EXPECT_EQ(option->phase(), 0.0);
  EXPECT_EQ(option->_timer()->interval(), 33);
  page.show();
  EXPECT_TRUE(option->animating());
  QTest::qWait(60);
  const double ran = option->phase();
  EXPECT_GT(ran, 0.0);
  EXPECT_LT(ran, LookOption::CYCLE);
  page.hide();  // the page going hides the option with it
  EXPECT_FALSE(option->animating());
  page.show();
  EXPECT_TRUE(option->animating());
  EXPECT_LT(option->phase(), ran);  // the loop began again
  option->hide();
  EXPECT_FALSE(option->animating());
  app_testing::ScopedEnv calm(anim::REDUCE_MOTION_ENV, "1");
  option->show();
  EXPECT_FALSE(option->animating());
  LookOption still(true, QStringLiteral("Tahoe"), QStringLiteral("Glass and depth"));
  still.show();
  EXPECT_FALSE(still.animating());
  EXPECT_EQ(still.phase(), 0.0);
}

TEST_F(Look, TheCardTicksOffAndBack) {
  const theme::ThemeTokens& t = theme::current_tokens();
  for (bool tahoe : {true, false}) {
    SCOPED_TRACE(tahoe ? "glass" : "flat");
    LookOption option(tahoe, QStringLiteral("Tahoe"), QStringLiteral("Glass and depth"));
    // At rest: the list's dot of radius 4.5, the title bar at alpha 150.
    QImage img = at_phase(option, 0.0);
    EXPECT_TRUE(look_test::near_color(img.pixelColor(DOT), QColor(0x4A, 0x9F, 0xFF), 2));
    EXPECT_FALSE(look_test::near_color(img.pixelColor(DOT + QPoint(5, 0)), QColor(t.success), 40));
    const QPoint bar(120, 72), above(120, 68);
    EXPECT_TRUE(look_test::near_color(img.pixelColor(bar), blend(img.pixelColor(above), QColor(t.text), 150), 4));
    // Ticked: a success disc of radius 5.5 with a check in bg, the title bar at alpha 70.
    img = at_phase(option, 2.5);
    EXPECT_TRUE(look_test::near_color(img.pixelColor(DOT + QPoint(5, 0)), QColor(t.success), 10));
    bool check = false;
    for (int y = -3; y <= 3; ++y)
      for (int x = -3; x <= 3; ++x) check |= look_test::near_color(img.pixelColor(DOT + QPoint(x, y)), QColor(t.bg), 60);
    EXPECT_TRUE(check);
    EXPECT_TRUE(look_test::near_color(img.pixelColor(bar), blend(img.pixelColor(above), QColor(t.text), 70), 4));
    // Back to the dot at the loop's end.
    img = at_phase(option, 3.57);
    EXPECT_TRUE(look_test::near_color(img.pixelColor(DOT), QColor(0x4A, 0x9F, 0xFF), 2));
  }
}

TEST_F(Look, GlassLightAndFlatPanels) {
  const theme::ThemeTokens& t = theme::current_tokens();
  LookOption glass(true, QStringLiteral("Tahoe"), QStringLiteral("Glass and depth"));
  LookOption flat(false, QStringLiteral("Minimal"), QStringLiteral("Flat and quiet"));
  const QImage g0 = at_phase(glass, 0.0), f0 = at_phase(flat, 0.0);
  // Flat: bare screen, 3 px panels of surface_2 edged with line, for every phase.
  EXPECT_EQ(f0.pixelColor(SCREEN), QColor(t.bg));
  EXPECT_EQ(f0.pixelColor(30, 100), QColor(t.surface_2));
  EXPECT_TRUE(look_test::near_color(f0.pixelColor(19, 100), QColor(t.line), 3));
  EXPECT_FALSE(look_test::near_color(f0.pixelColor(20, 20), QColor(t.bg), 8));
  EXPECT_EQ(at_phase(flat, 0.8).pixelColor(SCREEN), QColor(t.bg));
  // Glass: the wallpaper tints the screen, the panels are light glass with 8 px corners.
  EXPECT_NE(g0.pixelColor(SCREEN), QColor(t.bg));
  EXPECT_NE(g0.pixelColor(30, 100), QColor(t.surface_2));
  EXPECT_TRUE(look_test::near_color(g0.pixelColor(20, 20), g0.pixelColor(15, 20), 30));
  // At rest the wallpaper runs corner to corner: its start colour at the top left.
  const QColor bg(t.bg);
  EXPECT_TRUE(look_test::near_color(g0.pixelColor(20, 16), blend(blend(bg, QColor(t.accent), 70), Qt::white, 33), 8));
  // The shine: the top of the screen lighter than lower down by the shine alone (flat has none).
  EXPECT_GT(g0.pixelColor(74, 15).lightness(), g0.pixelColor(74, 60).lightness());
  // The sheen crosses from 80 px left of the screen to 80 px right of it, eased out, and is
  // gone from 0.55 of the loop on.
  EXPECT_FALSE(LookOption::sheen_x(0.0));
  EXPECT_NEAR(*LookOption::sheen_x(1e-9), -66.5, 1e-6);
  EXPECT_NEAR(*LookOption::sheen_x(0.99), -66.5 + 396 * (1 - 0.125), 1e-6);
  EXPECT_NEAR(*LookOption::sheen_x(1.979), 329.5, 0.01);
  EXPECT_FALSE(LookOption::sheen_x(2.0));
  EXPECT_FALSE(LookOption::sheen_x(2.5));
}

TEST_F(Look, FrameAndBadge) {
  const theme::ThemeTokens& t = theme::current_tokens();
  struct Case {
    bool checked, hover, focus;
    QString edge;
  };
  for (const Case& c : {Case{false, false, false, t.line}, Case{false, true, false, t.line_strong},
                        Case{false, false, true, t.line_strong}, Case{true, true, true, t.accent},
                        Case{true, false, false, t.accent}}) {
    SCOPED_TRACE(testing::Message() << "checked " << c.checked << " hover " << c.hover << " focus " << c.focus);
    LookOption option(false, QStringLiteral("Minimal"), QStringLiteral("Flat and quiet"));
    option.setChecked(c.checked);
    ASSERT_TRUE(widget_test::pose(option, c.hover, c.focus));
    const QImage img = widget_test::paint(option);
    EXPECT_TRUE(look_test::near_color(img.pixelColor(EDGE), QColor(c.edge), 3));
    const QColor fill = c.checked ? ob::_alpha(t.accent, 26) : controls::_color(t.panel_soft);
    EXPECT_TRUE(widget_test::near_ink(img.pixelColor(FILL), fill));
    if (c.checked) {
      EXPECT_TRUE(look_test::near_color(img.pixelColor(BADGE_IN), QColor(t.accent), 2));
      EXPECT_TRUE(look_test::near_color(img.pixelColor(0, 107), QColor(t.accent), 130));  // 2 px wide
    } else {
      EXPECT_TRUE(widget_test::near_ink(img.pixelColor(BADGE_IN), fill));
      EXPECT_TRUE(look_test::near_color(img.pixelColor(BADGE_RING), QColor(t.line_strong), 40));
    }
  }
}

TEST_F(Look, ALongNoteIsElidedTheNameOnlyClipped) {
  LookOption empty(false, QString(), QString());
  LookOption noted(false, QString(), QStringLiteral("Flat and quiet, with a note far too long for its line"));
  LookOption named(false, QStringLiteral("Minimal Minimal Minimal Minimal"), QString());
  const QImage e = widget_test::paint(empty), n = widget_test::paint(noted), m = widget_test::paint(named);
  const auto same = [](const QImage& a, const QImage& b, int x0, int x1, int y0, int y1) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (a.pixel(x, y) != b.pixel(x, y)) return false;
    return true;
  };
  // Both stop at their 200 px: the note ends in an ellipsis, the name is cut off in a letter.
  EXPECT_FALSE(same(e, n, 190, 218, 178, 197));
  EXPECT_TRUE(same(e, n, 218, 224, 178, 197));
  EXPECT_FALSE(same(e, m, 212, 218, 156, 177));
  EXPECT_TRUE(same(e, m, 218, 224, 156, 177));
  const QFont note_font = sized_font(noted.font(), 12, QFont::Normal);
  const QString shown = QFontMetrics(note_font).elidedText(noted.note(), Qt::ElideRight, 200);
  EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
}

TEST_F(Look, DeletedWhileLooping) {
  auto option = widget_test::shown<LookOption>(true, QStringLiteral("Tahoe"), QStringLiteral("Glass and depth"));
  QTest::qWait(40);
  option.reset();
  QApplication::processEvents();
}

}  // namespace
