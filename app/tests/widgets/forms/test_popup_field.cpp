// The popup field base: its face (capsule, text box, icon pen), the disabled look, and opening
// on a click without taking the focus.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPen>
#include <QTest>

#include "look/theme.h"
#include "tests/look/look_test_support.h"
#include "tests/support/tab_focus.h"
#include "tests/widgets/widget_test_support.h"
#include "widgets/controls.h"
#include "widgets/forms/popup_field.h"

namespace {

using controls::_color;
using look_test::near_color;

// The full block glyph fills its cell, so a pixel sampled inside it is solid ink and not the edge
// of a letter.
const QString BLOCK = QString(QChar(0x2588));

// Stands in for a real field and records what the base class hands to its hooks.
class ProbeField : public PopupField {
 public:
  using PopupField::PopupField;
  QString text = BLOCK;
  int opened = 0;
  // Taken inside `_open`, because the focus could have changed by the time the test looks.
  bool focused_when_opened = false;
  // Holds the colour from the latest paint, so the field must be painted before this is read.
  QColor icon_pen;

  QString text_value() const override { return text; }

 protected:
  void _open() override {
    ++opened;
    focused_when_opened = hasFocus();
  }
  void _paint_icon(QPainter&, const QPen& pen) override { icon_pen = pen.color(); }
};

// `src` laid over `dst` as the painter composes them.
QColor over(const QColor& src, const QColor& dst) {
  const double sa = src.alphaF(), da = dst.alphaF();
  // Source-over with straight alpha. For 0.45 over 0.55 the result alpha is 0.45 + 0.55 * 0.55 =
  // 0.7525, and the channels are divided by it.
  const double a = sa + da * (1 - sa);
  auto ch = [&](double s, double d) { return (s * sa + d * da * (1 - sa)) / a; };
  return QColor::fromRgbF(ch(src.redF(), dst.redF()), ch(src.greenF(), dst.greenF()), ch(src.blueF(), dst.blueF()), a);
}

TEST(PopupField, SizedAsAFormFieldAndFocusedByTabOnly) {
  ProbeField field;
  EXPECT_EQ(field.sizeHint(), QSize(288, 40));
  EXPECT_EQ(field.minimumWidth(), 288);
  EXPECT_EQ(field.height(), 40);
  EXPECT_EQ(field.maximumHeight(), 40);
  EXPECT_EQ(field.focusPolicy(), Qt::TabFocus);
  EXPECT_EQ(field.cursor().shape(), Qt::PointingHandCursor);
}

TEST(PopupField, DisabledFaceHasNoHoverAndFadedInks) {
  const theme::ThemeTokens& t = theme::current_tokens();
  ProbeField hovered, resting;
  for (ProbeField* f : {&hovered, &resting}) {
    f->resize(288, 40);
    f->setEnabled(false);
  }
  // The hover is forced to full on one of two disabled fields; equal images then prove that it has
  // no effect. Painting here also sets the `icon_pen` checked next.
  hovered.hover().set(1.0);
  EXPECT_EQ(widget_test::paint(hovered), widget_test::paint(resting));

  QColor icon = _color(t.text_muted);
  icon.setAlphaF(0.4f);
  EXPECT_TRUE(near_color(hovered.icon_pen, icon, 1));

  // Inside the block glyph: the text at 0.45 over the disabled fill (surface_2 at 0.55).
  QColor ink = _color(t.text);
  ink.setAlphaF(0.45f);
  QColor fill = _color(t.surface_2);
  fill.setAlphaF(0.55f);
  // The pixel at 19, 20 lies 5 px inside the text box and at mid-height, well within the first
  // block. The tolerance takes up the rounding of two translucent layers.
  EXPECT_TRUE(near_color(widget_test::paint(resting).pixelColor(19, 20), over(ink, fill), 3));
}

TEST(PopupField, IconFollowsHoverAndTheTextDoesNot) {
  const theme::ThemeTokens& t = theme::current_tokens();
  ProbeField field;
  field.resize(288, 40);
  // Painting at rest comes first, since the next paint overwrites `icon_pen`.
  const QImage rest = widget_test::paint(field);
  EXPECT_EQ(field.icon_pen, _color(t.text_muted));
  field.hover().set(1.0);
  const QImage lifted = widget_test::paint(field);
  EXPECT_EQ(field.icon_pen, _color(t.text));
  EXPECT_EQ(rest.pixelColor(19, 20), _color(t.text));
  EXPECT_EQ(lifted.pixelColor(19, 20), _color(t.text));
}

// The text box starts 14 px in and ends 38 px short of the right edge at every width; a long
// text is cut there, with no ellipsis.
TEST(PopupField, TextBoxIsCutNotElided) {
  for (int width : {288, 400}) {
    ProbeField field;
    // The blocks must be enough to run past the box, which is 288 - 14 - 38 = 236 px wide, or 348
    // at a width of 400.
    field.text = BLOCK.repeated(60);
    field.resize(width, 40);
    const QImage image = widget_test::paint(field);
    // An empty field of the same size gives the bare background, so any pixel that differs from it
    // is text.
    ProbeField empty;
    empty.text.clear();
    empty.resize(width, 40);
    const QImage bare = widget_test::paint(empty);
    EXPECT_EQ(image.pixelColor(13, 20), bare.pixelColor(13, 20)) << width;
    // At 288 the box covers pixels 14 to 249, and the loop starts one in to avoid the glyph's
    // edge. An ellipsis would leave background between its dots and fail here. The assertion stops
    // at the first miss, sparing a failure for every further pixel.
    for (int x = 15; x <= width - 39; ++x) ASSERT_NE(image.pixelColor(x, 20), bare.pixelColor(x, 20)) << x;
    // Pixels 251 to 254 at a width of 288 must be free of text, which shows the cut on the right.
    for (int x = width - 37; x < width - 33; ++x) EXPECT_EQ(image.pixelColor(x, 20), bare.pixelColor(x, 20)) << x;
  }
}

TEST(PopupField, ClickOpensWithoutTakingFocusAndDisabledNeverOpens) {
  QWidget window;
  auto* field = new ProbeField(&window);
  field->setGeometry(0, 0, 288, 40);
  auto* other = new QLineEdit(&window);
  other->setGeometry(0, 50, 288, 30);
  window.show();
  // Keyboard focus is only real in an active window, so without this the focus checks would mean
  // nothing.
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  // The focus is parked on another widget, so a click that took it would be noticed.
  other->setFocus();
  ASSERT_TRUE(other->hasFocus());

  QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, QPoint(100, 20));
  EXPECT_EQ(field->opened, 1);
  EXPECT_FALSE(field->focused_when_opened);
  EXPECT_TRUE(other->hasFocus());

  // The keyboard way in: once Tab has brought the focus, Space opens the field and the count goes
  // to 2. It must still be 2 after the click on the disabled field.
  app_testing::focus_by_tab(field);
  QTest::keyClick(field, Qt::Key_Space);
  EXPECT_EQ(field->opened, 2);

  field->setEnabled(false);
  QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, QPoint(100, 20));
  EXPECT_EQ(field->opened, 2);
}

}  // namespace
