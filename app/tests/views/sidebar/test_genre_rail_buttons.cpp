// The sidebar's painted buttons: the five destination icons, the count, the eased pill that
// turns back mid-way, and the New List row at rest, hovered and held; probed on images.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPaintEvent>

#include "look/theme.h"
#include "tests/look/look_test_support.h"
#include "tests/widgets/widget_test_support.h"
#include "views/sidebar/genre_rail_buttons.h"

namespace {

using genre_rail::NavButton;
using genre_rail::NewListButton;
using look_test::near_color;

class RailButtons : public look_test::LookTest {};

// Drops the alpha, so a half-covered edge pixel can be compared by colour alone.
QColor rgb(const QColor& c) { return QColor(c.red(), c.green(), c.blue()); }

TEST_F(RailButtons, EachIconPaintsItsShapes) {
  const QColor muted(theme::current_tokens().text_muted);
  // Button coordinates: the icon's centre line at x 22, its centre at y 17, the base at 23.
  struct Case {
    const char* icon;
    std::vector<QPoint> ink;
    std::vector<QPoint> bare;
  };
  const std::vector<Case> cases = {
      {"grid", {{19, 14}, {25, 14}, {19, 20}, {25, 20}}, {{22, 8}, {22, 26}}},
      {"calendar", {{22, 13}, {15, 17}, {29, 17}, {19, 10}, {18, 17}, {22, 17}}, {{20, 17}, {22, 8}}},
      {"feed", {{22, 12}, {15, 21}, {22, 23}, {29, 21}}, {{17, 12}, {27, 12}}},
      {"steps", {{16, 13}, {25, 13}, {25, 19}, {25, 24}}, {{22, 9}, {10, 17}}},
      {"bars", {{17, 21}, {22, 14}, {26, 17}}, {{17, 15}, {26, 13}}},
      {"anything", {{17, 21}, {22, 14}, {26, 17}}, {{17, 15}, {26, 13}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.icon);
    // An empty label keeps text away from the probes, so the ink found belongs to the icon. The
    // name anything is no known icon and must paint the same shapes as bars.
    NavButton button(QString(), QString::fromLatin1(c.icon));
    button.resize(200, 34);
    const QImage image = widget_test::paint(button);
    // The wide tolerance allows for colour lost to rounding in partly transparent pixels.
    for (QPoint p : c.ink) EXPECT_TRUE(near_color(rgb(image.pixelColor(p)), muted, 40)) << p.x() << "," << p.y();
    // The colour check ignores alpha, so this one makes sure there is real paint at the point.
    for (QPoint p : c.ink) EXPECT_GT(image.pixelColor(p).alpha(), 120) << p.x() << "," << p.y();
    for (QPoint p : c.bare) EXPECT_EQ(image.pixelColor(p).alpha(), 0) << p.x() << "," << p.y();
  }
}

// Counts paint events through a subclass, because an image shows what was painted but not whether
// a repaint was needless.
TEST_F(RailButtons, CountShowsOnlyWhenSetAndRepaintsOnlyOnChange) {
  struct Counting : NavButton {
    using NavButton::NavButton;
    int paints = 0;
    void paintEvent(QPaintEvent* e) override {
      ++paints;
      NavButton::paintEvent(e);
    }
  } button(QStringLiteral("All tasks"), QStringLiteral("grid"));
  button.resize(200, 34);
  // Answers the strongest alpha in the right-hand 50 px, where the count stands clear of icon and
  // label; 0 means nothing is drawn there.
  auto right_ink = [&] {
    const QImage image = widget_test::paint(button);
    int found = 0;
    for (int x = 150; x < 200; ++x)
      for (int y = 8; y < 26; ++y) found = std::max(found, image.pixelColor(x, y).alpha());
    return found;
  };
  EXPECT_EQ(right_ink(), 0);
  button.show();
  QApplication::processEvents();
  button.set_count(12);
  EXPECT_GT(right_ink(), 100);
  // Lets the repaint owed to the new count happen before the number is noted, or it would be
  // blamed on the repeated call that follows.
  QApplication::processEvents();
  const int paints = button.paints;
  button.set_count(12);
  QApplication::processEvents();
  EXPECT_EQ(button.paints, paints);
  button.set_count(0);
  EXPECT_EQ(right_ink(), 0);
}

// Moves the animation by hand through a turn in mid-course. The level must start back from where
// it stood, or the pill would flash to full or vanish.
TEST_F(RailButtons, PillTurnsBackWithoutAJump) {
  const QColor accent(theme::current_tokens().accent);
  NavButton button(QStringLiteral("Calendar"), QStringLiteral("calendar"));
  button.resize(200, 34);
  EXPECT_EQ(button.height(), 34);
  EXPECT_EQ(button.focusPolicy(), Qt::TabFocus);
  EXPECT_EQ(button.on_level(), 0.0);
  button.setChecked(true);
  ASSERT_TRUE(button.on_animation());
  EXPECT_EQ(button.on_animation()->duration(), 200);
  button.on_animation()->setCurrentTime(100);
  const double mid = button.on_level();
  // Half the time gives more than half the level, so the curve is faster at its start than at its
  // end.
  EXPECT_GT(mid, 0.5);
  EXPECT_LT(mid, 1.0);
  // At full level the pill has alpha 0.24, scaled by the level. The point (150, 17) lies right of
  // the label, so it sees the pill alone.
  EXPECT_NEAR(widget_test::paint(button).pixelColor(150, 17).alphaF(), 0.24 * mid, 2.0 / 255);
  button.setChecked(false);
  ASSERT_TRUE(button.on_animation());
  // 1 ms is close enough to the start to show the value the way back begins with; begun from 1 it
  // would be well outside the 0.02 allowed.
  button.on_animation()->setCurrentTime(1);
  EXPECT_NEAR(button.on_level(), mid, 0.02);  // from where it was, not from 1 or 0
  button.on_animation()->setCurrentTime(200);
  EXPECT_EQ(button.on_level(), 0.0);
  EXPECT_EQ(widget_test::paint(button).pixelColor(150, 17).alpha(), 0);
  (void)accent;
}

TEST_F(RailButtons, PopNeverWrittenPaintsAsWhole) {
  NavButton button(QStringLiteral("Insights"));
  button.resize(200, 34);
  EXPECT_EQ(button.pop(), 1.0);
  // A button built without an icon name gets bars.
  EXPECT_EQ(button.icon_name(), QStringLiteral("bars"));
  const QImage whole = widget_test::paint(button);
  button.set_pop(1.0);
  // Equal pixel for pixel: at pop 1 the painter is left alone, so a button outside any entrance
  // has no trace of scaling or fading.
  EXPECT_EQ(widget_test::paint(button), whole);
  button.set_pop(0.0);
  const QImage hidden = widget_test::paint(button);
  for (int y = 0; y < hidden.height(); ++y)
    for (int x = 0; x < hidden.width(); ++x) ASSERT_EQ(hidden.pixelColor(x, y).alpha(), 0);
}

TEST_F(RailButtons, NewListAtRestHoveredAndHeld) {
  const theme::ThemeTokens& t = theme::current_tokens();
  NewListButton button;
  // Asks for 80 px, yet the button keeps its fixed height of 36.
  button.resize(200, 80);
  EXPECT_EQ(button.height(), 36);
  EXPECT_EQ(button.accessibleName(), QStringLiteral("Add list"));
  // The name read aloud and the painted label are both fixed, so a changed text property must
  // reach neither.
  button.setText(QStringLiteral("Something else"));
  EXPECT_EQ(button.accessibleName(), QStringLiteral("Add list"));
  const QImage rest = widget_test::paint(button);
  // The disc of radius 9 about (20, 18) at alpha 0.2; the plus in the full accent.
  EXPECT_NEAR(rest.pixelColor(20 - 6, 18).alpha(), 0.2 * 255, 2);
  // The plus crosses the disc's centre, so this pixel is accent on accent; 30 allows for its soft
  // edges.
  EXPECT_TRUE(near_color(rgb(rest.pixelColor(20, 18)), QColor(t.accent), 30));
  // 10 px from the centre is just outside the radius of 9, where nothing may be painted.
  EXPECT_EQ(rest.pixelColor(20 - 10, 18).alpha(), 0);
  EXPECT_EQ(rest.pixelColor(150, 18).alpha(), 0);  // no wash
  // The label from x 40 reads "New List" in text_muted whatever the text property says.
  QColor best(0, 0, 0, 0);
  for (int x = 40; x < 120; ++x)
    for (int y = 8; y < 28; ++y)
      if (rest.pixelColor(x, y).alpha() > best.alpha()) best = rest.pixelColor(x, y);
  // The most opaque pixel of the label is the one least thinned by smoothing, so it shows the text
  // colour best.
  EXPECT_TRUE(near_color(rgb(best), QColor(t.text_muted), 10));
  QFont f(button.font());
  f.setPixelSize(15);
  f.setWeight(QFont::Medium);
  int last = 0;
  for (int x = 40; x < 200; ++x)
    for (int y = 8; y < 28; ++y)
      if (rest.pixelColor(x, y).alpha() > 60) last = x;
  // The last column with clear ink, counted from the label's start at 40, must match the width of
  // New List at 15 px medium. The replaced text would end elsewhere.
  EXPECT_NEAR(last - 40, QFontMetrics(f).horizontalAdvance(QStringLiteral("New List")), 3);

  button.setDown(true);
  const QImage held = widget_test::paint(button);
  // Holding gives the full wash of white at alpha 18 at once, with the hover level still at rest.
  EXPECT_EQ(held.pixelColor(150, 18).alpha(), 18);
  EXPECT_TRUE(near_color(held.pixelColor(150, 18), QColor(255, 255, 255, 18), 15));
  button.setDown(false);

  button.hover().set(0.25);
  EXPECT_EQ(widget_test::paint(button).pixelColor(150, 18).alpha(), 4);  // 18 × 0.25 = 4.5 → 4
  button.hover().set(0.01);
  // 18 × 0.01 = 0.18 rounds to 0, so the faint end of a fade leaves no wash.
  EXPECT_EQ(widget_test::paint(button).pixelColor(150, 18).alpha(), 0);
}

}  // namespace
