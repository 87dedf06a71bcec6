// Colour reading and blending, the hover level, the chip, the round and chevron buttons and
// the progress bar.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <vector>

#include "look/layer_cache.h"
#include "look/theme.h"
#include "tests/support/tab_focus.h"
#include "tests/widgets/widget_test_support.h"
#include "widgets/controls.h"

using controls::_color;
using controls::_lerp;
using look_test::near_color;
using widget_test::paint;

namespace {

class Controls : public look_test::LookTest {};

// A given alpha replaces the text's own and is clamped to 0..1, then scaled to 255: 0.5 gives
// 127.5, stored as 128, and 0.3 gives 76.5, stored as 77. Text that cannot be read, a gradient or
// a channel of 256 included, falls back to white at alpha 40, or at the given alpha: 0.9 gives
// 230.
TEST(ControlColors, ColorReadsTokensAndAlphas) {
  struct Case {
    const char* text;
    std::optional<double> alpha;
    QColor want;
  } cases[] = {
      {"#4A9FFF", std::nullopt, QColor(74, 159, 255, 255)},
      {"#4A9FFF", 0.5, QColor(74, 159, 255, 128)},
      {"#4A9FFF", 1.7, QColor(74, 159, 255, 255)},
      {"#4A9FFF", -0.2, QColor(74, 159, 255, 0)},
      {"  rgba( 168, 184, 255, 0.300 )  ", std::nullopt, QColor(168, 184, 255, 77)},
      {"rgba(168, 184, 255, 0.300)", 0.55, QColor(168, 184, 255, 140)},
      {"abc", std::nullopt, QColor(255, 255, 255, 40)},
      {"", std::nullopt, QColor(255, 255, 255, 40)},
      {"qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #fff, stop:1 #000)", std::nullopt, QColor(255, 255, 255, 40)},
      {"abc", 0.9, QColor(255, 255, 255, 230)},
      {"rgba(256, 0, 0, 0.5)", std::nullopt, QColor(255, 255, 255, 40)},
      {"rgba(1, 2, 3, 0.5.1)", std::nullopt, QColor(255, 255, 255, 40)},
      // No blank before a comma.
      {"rgba(1 , 2, 3, 0.5)", std::nullopt, QColor(255, 255, 255, 40)},
  };
  for (const Case& c : cases) EXPECT_EQ(_color(c.text, c.alpha).rgba(), c.want.rgba()) << c.text;
  // An alpha stored as 77 of 255 reads back as 0.302, which this tolerance still accepts.
  EXPECT_NEAR(_color("rgba(168, 184, 255, 0.300)").alphaF(), 0.3, 0.003);
}

TEST(ControlColors, LerpClampsAndRoundsHalfToEven) {
  const QColor a(10, 20, 30, 40), b(200, 100, 0, 250);
  EXPECT_EQ(_lerp(a, b, -1.0), a);
  EXPECT_EQ(_lerp(a, b, 2.0), b);
  // Each channel lands on a half: 127.5 goes to 128, 0.5 to 0 and 1.5 to 2. Rounding halves up
  // would give a green of 1.
  EXPECT_EQ(_lerp(QColor(0, 0, 0, 0), QColor(255, 1, 3, 255), 0.5), QColor(128, 0, 2, 128));
}

TEST_F(Controls, HoverFallsBackFromTheLevelReached) {
  ChipButton chip;
  EXPECT_EQ(chip.hover().level(), 0.0);
  EXPECT_TRUE(chip.testAttribute(Qt::WA_Hover));
  chip.hover().animate_to(1.0);
  // The wait must end part way through the animation. The two assertions below stop the test if it
  // did not, since a level of 0 or 1 would prove nothing about turning back.
  QTest::qWait(80);
  const double reached = chip.hover().level();
  ASSERT_GT(reached, 0.0);
  ASSERT_LT(reached, 1.0);
  chip.hover().animate_to(0.0);
  std::vector<double> seen;
  QElapsedTimer clock;
  clock.start();
  // animation() turns null once the run has ended; the clock keeps a run that never ends from
  // hanging the test.
  while (chip.hover().animation() && clock.elapsed() < 2000) {
    QTest::qWait(5);
    seen.push_back(chip.hover().level());
  }
  ASSERT_FALSE(seen.empty());
  // The way back starts at the level reached. A restart from 1.0 would show here as a first sample
  // above it.
  EXPECT_LE(seen.front(), reached);
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_LE(seen[i], seen[i - 1]);
  EXPECT_EQ(chip.hover().level(), 0.0);
}

TEST_F(Controls, ChipShape) {
  ChipButton plain;
  // Without text the width would be only the 26 px of padding, so the 48 px minimum decides.
  EXPECT_EQ(plain.sizeHint(), QSize(48, 32));
  EXPECT_EQ(plain.minimumSizeHint(), QSize(48, 32));
  EXPECT_EQ(plain.minimumHeight(), 32);
  EXPECT_EQ(plain.maximumHeight(), 32);
  EXPECT_EQ(plain.objectName(), "chipButton");
  EXPECT_TRUE(plain.isCheckable());
  EXPECT_FALSE(plain.isChecked());
  EXPECT_EQ(plain.focusPolicy(), Qt::TabFocus);

  EXPECT_EQ(ChipButton("x", nullptr, 36).height(), 36);
  // Half of the height less one pixel: (36 - 1) / 2.
  EXPECT_DOUBLE_EQ(ChipButton("x", nullptr, 36).corner_radius(), 17.5);
  // A height of 0 means the default of 32, not a chip without height.
  EXPECT_EQ(ChipButton("x", nullptr, 0).maximumHeight(), 32);

  ChipButton chip("a");
  EXPECT_EQ(chip.sizeHint().width(), 48);
  const QString long_text = QStringLiteral("Tomorrow afternoon");
  chip.setText(long_text);
  EXPECT_EQ(chip.sizeHint().width(), QFontMetrics(chip._font()).horizontalAdvance(long_text) + 26);
  EXPECT_GT(chip.sizeHint().width(), 48);
}

TEST_F(Controls, ChipTextIsANameNotAMnemonic) {
  ChipButton built(QStringLiteral("R&D"));
  // An abstract button turns an ampersand in its text into an Alt shortcut, here Alt+D. The
  // constructor and setText are separate ways in, so both are tested.
  EXPECT_TRUE(built.shortcut().isEmpty());
  ChipButton renamed;
  renamed.setText(QStringLiteral("Q&A"));
  EXPECT_EQ(renamed.text(), "Q&A");
  EXPECT_TRUE(renamed.shortcut().isEmpty());
}

TEST_F(Controls, ChipFillsByState) {
  const theme::ThemeTokens& t = theme::current_tokens();
  ChipButton chip;
  chip.resize(80, 32);
  // The chip has no text, so its middle pixel shows the fill alone.
  auto centre = [&chip] { return paint(chip).pixelColor(40, 16); };
  const QColor rest = _color(t.chip), hovered = _color(t.glass_hover), active = _color(t.chip_active);
  EXPECT_TRUE(near_color(centre(), rest, 2));
  chip.hover().set(1.0);
  EXPECT_TRUE(near_color(centre(), hovered, 2));
  chip.setChecked(true);
  EXPECT_TRUE(near_color(centre(), active, 2));
  // Checked wins over hover: the fill is the same with the level at 1.0 above and at 0.0 here.
  chip.hover().set(0.0);
  EXPECT_TRUE(near_color(centre(), active, 2));
  chip.setChecked(false);
  chip.setDown(true);
  // Pressing moves the resting fill a quarter of the way towards a translucent black.
  EXPECT_TRUE(near_color(centre(), _lerp(rest, QColor(0, 0, 0, 90), 0.25), 2));
  chip.setDown(false);
  chip.setEnabled(false);
  QColor half = rest;
  half.setAlphaF(rest.alphaF() * 0.5f);
  // A faint fill: premultiplied storage loses a few steps per channel.
  EXPECT_TRUE(near_color(centre(), half, 6));
}

// A chip's capsule is copied from a kept picture: each theme, size and state gets its own, the
// same a chip painted with nothing kept shows.
TEST_F(Controls, ChipRepaintsInEachThemeStateAndSize) {
  ChipButton chip(QStringLiteral("Today"));
  chip.resize(80, 32);
  // Clearing the cache forces the chip to be drawn anew. Call it only after the picture under test
  // was taken, or that picture would not come from the cache either.
  auto fresh = [&chip] {
    layer_cache::clear();
    return paint(chip);
  };
  struct Case {
    const char* change;
    std::function<void()> apply;
  } cases[] = {
      {"wider", [&chip] { chip.resize(120, 32); }},
      {"hovered", [&chip] { chip.hover().set(0.5); }},
      {"checked", [&chip] { chip.setChecked(true); }},  // the same at any hover
      {"pressed", [&chip] { chip.setDown(true); }},
      {"disabled", [&chip] { chip.setEnabled(false); }},
  };
  // The changes pile up on one chip, so their order counts: hover has to come before checked,
  // which hides it. Each step must differ from the one before it and match a fresh drawing; a
  // cache key lacking that state would return the old picture.
  for (const Case& c : cases) {
    const QImage before = paint(chip);
    c.apply();
    const QImage after = paint(chip);
    EXPECT_NE(after, before) << c.change;
    EXPECT_EQ(after, fresh()) << c.change;
  }
  QImage previous = paint(chip);
  for (const theme::ThemeTokens& t : theme::THEMES()) {
    theme::apply_theme(qApp, t.id);
    const QImage img = paint(chip);
    // Where moonlight is already applied, painting it again rightly gives the same picture, so
    // only the other themes must differ from the one before.
    if (t.id != QLatin1String("moonlight")) {
      EXPECT_NE(img, previous) << t.id.toStdString();
    }
    EXPECT_EQ(img, fresh()) << t.id.toStdString();
    previous = img;
  }
}

TEST_F(Controls, ChipFocusRingOnlyByTab) {
  QWidget window;
  // Holds the focus first, so the window's activation does not hand it to the chip.
  auto* field = new QLineEdit(&window);
  field->setGeometry(10, 50, 80, 20);
  auto* chip = new ChipButton(QString(), &window);
  chip->setCheckable(false);  // the checked outline would hide what the click did to focus
  chip->setGeometry(10, 10, 80, 32);
  window.resize(120, 80);
  window.show();
  QApplication::setActiveWindow(&window);
  // A widget has the focus only while its window is active, so every check below depends on this.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  field->setFocus();
  ASSERT_TRUE(field->hasFocus());
  // The outline's top edge, half a pixel in.
  auto edge = [chip] { return paint(*chip).pixelColor(40, 0); };
  const QColor plain_edge = edge();

  QTest::mouseClick(chip, Qt::LeftButton);
  // The chip's Tab-only focus policy refuses focus from a click, so the field keeps it and the
  // outline stays plain.
  EXPECT_FALSE(chip->hasFocus());
  EXPECT_EQ(edge(), plain_edge);

  app_testing::focus_by_tab(chip);
  ASSERT_TRUE(chip->hasFocus());
  EXPECT_GT(edge().alpha(), plain_edge.alpha());

  // The ring also depends on the policy: the outline is plain again with no call to clear the
  // focus in between.
  chip->setFocusPolicy(Qt::NoFocus);
  EXPECT_EQ(edge(), plain_edge);
}

TEST_F(Controls, RoundButtonDiscFollowsHoverAndPress) {
  const QColor token = _color(theme::current_tokens().glass_hover);
  RoundIconButton button;
  EXPECT_EQ(button.size(), QSize(28, 28));
  // Left of the middle, on the disc but clear of the centre where an icon would lie.
  auto disc = [&button] { return paint(button).pixelColor(5, 14); };
  EXPECT_EQ(disc().alpha(), 0);
  button.setDown(true);
  // A press shows the disc even without hover, at 0.56 of the token's own alpha.
  EXPECT_NEAR(disc().alpha(), token.alphaF() * 0.56 * 255, 2);
  button.setDown(false);
  button.hover().set(0.01);
  // So faint a hover level draws no disc at all.
  EXPECT_EQ(disc().alpha(), 0);
  button.hover().set(1.0);
  EXPECT_NEAR(disc().alpha(), token.alpha(), 2);
}

TEST_F(Controls, ChevronTurns) {
  EXPECT_EQ(ChevronButton().open_level(), 1.0);
  ChevronButton chevron(false);
  EXPECT_EQ(chevron.open_level(), 0.0);
  EXPECT_EQ(chevron.focusPolicy(), Qt::NoFocus);

  chevron.set_expanded(true);
  QTest::qWait(70);
  const double reached = chevron.open_level();
  ASSERT_GT(reached, 0.0);
  ASSERT_LT(reached, 1.0);
  chevron.set_expanded(false);
  // Read before any time passes: reversing goes on from the angle reached and does not jump to an
  // end first.
  EXPECT_EQ(chevron.open_level(), reached);
  QTest::qWait(30);
  EXPECT_LT(chevron.open_level(), reached);
  QTRY_COMPARE_WITH_TIMEOUT(chevron.open_level(), 0.0, 2000);

  chevron.set_expanded(true);
  // The second argument skips the animation. It comes while the opening turn has just begun, so
  // the wait below shows whether that turn would still move the level.
  chevron.set_expanded(false, false);
  EXPECT_EQ(chevron.open_level(), 0.0);
  QTest::qWait(60);
  EXPECT_EQ(chevron.open_level(), 0.0) << "the jump stops the running turn";

  // No disc at a hover of 0.01, even pressed.
  chevron.hover().set(0.01);
  chevron.setDown(true);
  EXPECT_EQ(paint(chevron).pixelColor(3, 12).alpha(), 0);
}

TEST_F(Controls, ProgressBarValueAndFill) {
  ProgressBar bar;
  EXPECT_TRUE(bar.testAttribute(Qt::WA_TransparentForMouseEvents));
  struct Case {
    double in;
    // Values are cut to whole numbers and held to 0..100. 1e12 fits no int, so it must be clamped
    // while still a double; converting it first would be undefined.
    int want;
  } cases[] = {{150, 100}, {-3, 0}, {42.9, 42}, {-0.5, 0}, {1e12, 100}};
  for (const Case& c : cases) {
    bar.set_value(c.in);
    EXPECT_EQ(bar.value(), c.want) << c.in;
  }

  bar.resize(300, 5);
  // 1% of 300 px is 3 px, less than the bar's height of 5, so the fill is widened to a round dot.
  // x = 2 lies in the dot and x = 8 past it, on the bare track.
  bar.set_value(1);
  const QImage img = paint(bar);
  const QColor accent = _color(theme::current_tokens().accent);
  EXPECT_TRUE(near_color(img.pixelColor(2, 2), accent, 2)) << "a 5 px dot, not 3 px";
  EXPECT_TRUE(near_color(img.pixelColor(8, 2), QColor(255, 255, 255, 22), 1));
}

TEST_F(Controls, ProgressBarColourFollowsThemeUnlessGiven) {
  ProgressBar themed, red(QStringLiteral("#FF0000"));
  for (ProgressBar* bar : {&themed, &red}) {
    bar->resize(100, 5);
    bar->set_value(100);
  }
  for (const char* id : {"moonlight", "ember"}) {
    // Without this check a renamed theme could leave the earlier one applied, and the loop would
    // test the same colours twice.
    ASSERT_NE(theme::find_theme(id), nullptr);
    theme::apply_theme(qApp, id);
    EXPECT_TRUE(near_color(paint(themed).pixelColor(50, 2), _color(theme::current_tokens().accent), 2)) << id;
    EXPECT_TRUE(near_color(paint(red).pixelColor(50, 2), QColor(255, 0, 0), 2)) << id;
  }
}

}  // namespace
