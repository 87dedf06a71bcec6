// The glass card: its defaults, the radius it hands the painter, and the drop look that only
// the text "true" turns on.
#include <gtest/gtest.h>

#include <QVBoxLayout>

#include "look/glass_card.h"
#include "look/glass_paint.h"
#include "look/theme.h"
#include "tests/look/look_test_support.h"

namespace {

using look_test::LookTest;

// A column of the board declares its own radius and passes it, as the card cannot see it.
class Column : public GlassCard {
 public:
  static constexpr double RADIUS = 26.0;
  Column() : GlassCard(nullptr, {.object_name = QStringLiteral("GenreColumn"), .radius = RADIUS}) {}
};

TEST_F(LookTest, GlassCardDefaults) {
  GlassCard card;
  EXPECT_EQ(card.objectName(), QStringLiteral("GlassCard"));
  EXPECT_EQ(card.body()->contentsMargins(), QMargins(18, 16, 18, 16));
  EXPECT_EQ(card.body()->spacing(), 10);
  EXPECT_EQ(card.layout(), card.body());
  EXPECT_DOUBLE_EQ(card.radius(), 24.0);
  EXPECT_FALSE(card.testAttribute(Qt::WA_StyledBackground));
  EXPECT_TRUE(card.testAttribute(Qt::WA_TranslucentBackground));

  GlassCard square(nullptr, {.margins = QMargins(1, 2, 3, 4), .radius = 0.0});
  EXPECT_DOUBLE_EQ(square.radius(), 0.0);
  EXPECT_EQ(square.body()->contentsMargins(), QMargins(1, 2, 3, 4));
  Column column;
  EXPECT_DOUBLE_EQ(column.radius(), 26.0);
  EXPECT_EQ(column.objectName(), QStringLiteral("GenreColumn"));
}

QImage paint(GlassCard& card) {
  QImage image(card.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  card.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image.convertToFormat(QImage::Format_ARGB32);
}

TEST_F(LookTest, GlassCardDropLookOnlyForTheTextTrue) {
  for (bool tahoe : {true, false}) {
    SCOPED_TRACE(tahoe ? "tahoe" : "minimal");
    theme::set_tahoe(tahoe);
    GlassCard card;
    card.resize(200, 120);
    const QImage rest = paint(card);
    for (const char* other : {"false", "yes", "TRUE"}) {
      card.setProperty("dropTarget", QString::fromLatin1(other));
      EXPECT_EQ(paint(card), rest) << other;
    }
    card.setProperty("dropTarget", QStringLiteral("true"));
    const QImage drop = paint(card);
    // The accent outline on the left rim, half-way down.
    const QColor accent = glass_paint::_parse_color(theme::current_tokens().accent);
    const QColor rim = drop.pixelColor(1, 60);
    EXPECT_TRUE(look_test::near_color(QColor(rim.red(), rim.green(), rim.blue()), accent, 40))
        << rim.name().toStdString();
    EXPECT_NE(rest.pixelColor(1, 60), rim);
  }
}

TEST_F(LookTest, GlassCardSquareCornersReachTheCorner) {
  GlassCard square(nullptr, {.radius = 0.0});
  GlassCard round;
  square.resize(120, 80);
  round.resize(120, 80);
  EXPECT_GT(paint(square).pixelColor(1, 1).alpha(), 0);
  EXPECT_EQ(paint(round).pixelColor(1, 1).alpha(), 0);
}

}  // namespace
