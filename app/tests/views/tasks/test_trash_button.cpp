// The bin: muted at rest on nothing, in the danger colour on an alpha-40 wash of it when hovered
// or held, centred on its 30 by 30 square, in each look and after a theme change.
#include <gtest/gtest.h>

#include "look/theme.h"
#include "tests/look/look_test_support.h"
#include "tests/widgets/widget_test_support.h"
#include "views/tasks/trash_button.h"

namespace {

using look_test::near_color;

class TrashButtonPaint : public look_test::LookTest {};

QColor rgb(const QColor& c) { return QColor(c.red(), c.green(), c.blue()); }

TEST_F(TrashButtonPaint, RestAndHotLooks) {
  for (const char* theme_id : {"moonlight", "ember"}) {
    theme::apply_theme(qApp, QString::fromLatin1(theme_id));
    for (bool tahoe : {true, false}) {
      theme::set_tahoe(tahoe);
      const QColor danger(theme::current_tokens().danger);
      const QColor muted(theme::colors().TEXT_MUTED);
      enum class State { Rest, Hovered, Held } states[] = {State::Rest, State::Hovered, State::Held};
      for (State state : states) {
        SCOPED_TRACE(std::string(theme_id) + (tahoe ? " glass " : " minimal ") + std::to_string(int(state)));
        TrashButton button;
        EXPECT_EQ(button.size(), QSize(30, 30));
        EXPECT_FALSE(button.isCheckable());
        if (state == State::Hovered) button.setAttribute(Qt::WA_UnderMouse, true);
        if (state == State::Held) button.setDown(true);
        EXPECT_EQ(button.hot(), state != State::Rest);
        const QImage image = widget_test::paint(button);
        const QColor ink = state == State::Rest ? muted : danger;
        // The lid from (8, 10) to (22, 10), the ribs at x 13.2 and 16.8, the bottom at y 23.
        for (QPoint p : {QPoint(9, 10), QPoint(15, 10), QPoint(21, 10), QPoint(13, 16), QPoint(15, 23)})
          EXPECT_TRUE(near_color(rgb(image.pixelColor(p)), ink, 3)) << p.x() << "," << p.y();
        // Beside the glyph: the wash or nothing.
        const QColor beside = image.pixelColor(3, 15);
        if (state == State::Rest) {
          EXPECT_EQ(beside.alpha(), 0);
        } else {
          EXPECT_TRUE(near_color(beside, theme::qcolor(theme::current_tokens().danger, 40), 2));
        }
        // The wash covers the square but for corners of radius 8.
        EXPECT_EQ(image.pixelColor(1, 1).alpha(), 0);
        EXPECT_EQ(image.pixelColor(3, 3).alpha(), state == State::Rest ? 0 : 40);
        EXPECT_EQ(image.pixelColor(15, 3).alpha(), state == State::Rest ? 0 : 40);
      }
    }
  }
}

}  // namespace
