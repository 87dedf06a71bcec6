// The painted add-calendar button: its four looks probed at named pixels in every theme, and the
// widget painting the same face from Qt's hover and down states, enabled or not.
#include <gtest/gtest.h>

#include <QPainter>

#include "look/theme.h"
#include "tests/look/look_test_support.h"
#include "tests/widgets/widget_test_support.h"
#include "widgets/imports/add_calendar_button.h"

namespace {

using look_test::near_color;

// Draws the static paint_face alone, with no widget involved, so the result can serve as the
// expected picture for a real button. The image is cleared first because a new QImage holds
// uninitialised memory, and the pixels the face leaves alone must read as alpha 0.
QImage face(bool hovered, bool down, const theme::ThemeTokens& t) {
  QImage image(AddCalendarButton::SIZE, AddCalendarButton::SIZE, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  AddCalendarButton::paint_face(p, hovered, down, t);
  // Painting ends before the image is read, since p is still in scope at the return.
  p.end();
  return image.convertToFormat(QImage::Format_ARGB32);
}

class AddCalendar : public look_test::LookTest {};

TEST_F(AddCalendar, IsAThirtyPixelSquareNamedWithoutTextOrTip) {
  AddCalendarButton b;
  EXPECT_EQ(b.size(), QSize(30, 30));
  EXPECT_EQ(b.minimumSize(), b.maximumSize());
  EXPECT_EQ(b.accessibleName(), QStringLiteral("Add another calendar"));
  EXPECT_TRUE(b.text().isEmpty());
  EXPECT_TRUE(b.toolTip().isEmpty());
  EXPECT_EQ(b.cursor().shape(), Qt::PointingHandCursor);
  EXPECT_TRUE(b.testAttribute(Qt::WA_Hover));
}

TEST_F(AddCalendar, FourLooksInEveryTheme) {
  const QColor backdrop(255, 255, 255, 22);
  // The fourth row, down without hover, separates the two inputs: the backdrop is lit, yet the
  // outline keeps the muted colour.
  const struct {
    bool hovered, down;
  } rows[] = {{false, false}, {true, false}, {true, true}, {false, true}};
  for (const theme::ThemeTokens& t : theme::THEMES())
    for (const auto& r : rows) {
      SCOPED_TRACE(t.id.toStdString() + (r.hovered ? " hovered" : "") + (r.down ? " down" : ""));
      const QImage image = face(r.hovered, r.down, t);
      // Either input lights the backdrop. At rest the same pixel must be fully clear, not merely
      // faint.
      const bool lit = r.hovered || r.down;
      if (lit) {
        EXPECT_TRUE(near_color(image.pixelColor(1, 15), backdrop, 2));
      } else {
        EXPECT_EQ(image.pixelColor(1, 15).alpha(), 0);
      }
      // The body's left edge: the outline follows only the pointer.
      EXPECT_TRUE(near_color(image.pixelColor(6, 15), QColor(r.hovered ? t.text : t.text_muted), 2));
      EXPECT_TRUE(near_color(image.pixelColor(21, 24), QColor(t.accent), 2)) << "the badge";
      // Four pixels above the accent sample, still on the badge, the theme's bg colour shows where
      // the plus is drawn.
      EXPECT_TRUE(near_color(image.pixelColor(21, 20), QColor(t.bg), 2)) << "the plus at the badge's centre";
      // The rings stand 2 px above the body; the badge stays inside the button.
      EXPECT_TRUE(near_color(image.pixelColor(10, 7), QColor(r.hovered ? t.text : t.text_muted), 2));
      // Off the drawing: the backdrop or nothing; its rounded corners always nothing.
      for (const QPoint off : {QPoint(15, 1), QPoint(28, 15), QPoint(15, 28), QPoint(28, 22), QPoint(22, 28)}) {
        if (lit) {
          EXPECT_TRUE(near_color(image.pixelColor(off), backdrop, 2)) << off.x() << "," << off.y();
        } else {
          EXPECT_EQ(image.pixelColor(off).alpha(), 0) << off.x() << "," << off.y();
        }
      }
      // These four pixels stay clear even when the backdrop is lit, so a backdrop filled as a
      // plain square would fail here.
      for (const QPoint corner : {QPoint(0, 0), QPoint(29, 0), QPoint(0, 29), QPoint(29, 29)})
        EXPECT_EQ(image.pixelColor(corner).alpha(), 0) << corner.x() << "," << corner.y();
    }
}

TEST_F(AddCalendar, TheWidgetPaintsItsQtStateAndLooksTheSameDisabled) {
  theme::apply_theme(qApp, QStringLiteral("aurora"));
  // Read after apply_theme, so the expected face is drawn with the tokens the widget itself paints
  // from.
  const theme::ThemeTokens& t = theme::current_tokens();
  for (const bool hovered : {false, true})
    for (const bool down : {false, true})
      for (const bool enabled : {true, false}) {
        SCOPED_TRACE(std::string(hovered ? "hovered" : "") + (down ? " down" : "") + (enabled ? "" : " disabled"));
        AddCalendarButton b;
        b.setEnabled(enabled);
        // The attribute is set by hand, so the hovered state does not depend on where the real
        // pointer is.
        b.setAttribute(Qt::WA_UnderMouse, hovered);
        b.setDown(down);
        // A gap of 0 demands identical pictures. face takes no enabled argument, so the disabled
        // button is held to the same image as the enabled one.
        EXPECT_EQ(look_test::worst_gap(widget_test::paint(b), face(hovered, down, t)), 0);
      }
}

}  // namespace
