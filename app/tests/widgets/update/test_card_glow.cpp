// The update card's own light: the ring glow, the edge light, the room the success light keeps
// from the card's text, and the pulse and sparkles, as planned and a few as painted.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

#include "look/theme.h"
#include "widgets/sheet_paint.h"
#include "widgets/update/card_glow.h"

namespace {

using update_aura::CardGlow;
using update_aura::Look;
using update_aura::Room;

// A moment of the light halfway through an update: warm, fully arrived, progress 0.5. t is the
// clock and success the seconds since the success, with no value while there is none; still stands
// for reduced motion.
Look frame_at(double t, std::optional<double> success = std::nullopt, bool still = false) {
  return {.t = t,
          .still = still,
          .colours = {QColor("#8FB8FF"), QColor("#C4A8FF"), QColor("#FFD89A")},
          .muted = QColor("#6B7280"),
          .done = QColor("#81C784"),
          .warmth = 1.0,
          .progress = 0.5,
          .arrive = 1.0,
          .success = success,
          .ambient = true};
}

// A 500 × 320 card as the update panel lays it out: four labels, the 132 px rings, the status.
struct Card : update_aura::GlowHost {
  // Parent of the widgets below, which it deletes. It is never shown, so isVisible() is false for
  // its children; a label drops out of clear_room() by its own hide().
  QWidget card;
  std::array<QLabel*, 4> text{};
  QWidget* ring_widget;
  QWidget* status_line;
  // Handed out through look(), so a test changes the light by assigning here between two calls of
  // paint(); an empty value means no light.
  std::optional<Look> frame = frame_at(0.0);
  CardGlow* glow;

  Card() {
    card.resize(500, 320);
    // Bottom margins inside the labels: the text ends that much above the label's own bottom, and
    // clear_room() measures to the text.
    const int margins[] = {6, 8, 6, 6};
    for (int i = 0; i < 4; ++i) {
      text[static_cast<std::size_t>(i)] = new QLabel(QStringLiteral("Line %1").arg(i), &card);
      text[static_cast<std::size_t>(i)]->setContentsMargins(0, 0, 0, margins[i]);
      text[static_cast<std::size_t>(i)]->setGeometry(20, 10 + 20 * i, 460, 20);  // the lead ends at 89
    }
    ring_widget = new QWidget(&card);
    ring_widget->setGeometry(184, 100, 132, 132);  // centre (249, 165): Qt's integer centre
    status_line = new QWidget(&card);
    status_line->setGeometry(20, 250, 460, 20);
    glow = new CardGlow(&card, this);
    glow->setGeometry(card.rect());
  }
  std::optional<Look> look() const override { return frame; }
  std::array<const QLabel*, 4> labels() const override { return {text[0], text[1], text[2], text[3]}; }
  const QWidget* status() const override { return status_line; }
  const QWidget* rings() const override { return ring_widget; }

  QImage paint() {
    QImage image(500, 320, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Without flags render() leaves out the window background and children, so the image holds
    // just what the glow paints.
    glow->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
  }
};

TEST(CardGlow, SetsItselfUnderTheCardAndFindsTheRings) {
  Card c;
  EXPECT_TRUE(c.glow->testAttribute(Qt::WA_TransparentForMouseEvents));
  EXPECT_TRUE(c.glow->testAttribute(Qt::WA_NoSystemBackground));
  EXPECT_EQ(c.glow->focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(c.card.children().first(), c.glow);
  EXPECT_EQ(c.glow->ring_centre(), QPointF(249, 165));
  EXPECT_EQ(c.glow->ring_rect(), QRect(249 - 166, 165 - 166, 332, 332));
}

TEST(CardGlow, TheRingGlowBreathesAndFlashes) {
  const QPointF centre(249, 165);
  // 1.25 is the peak of the flash, chosen so that a flash of 0 here can come from still alone.
  const Look still = frame_at(3.0, 1.25, true);
  const auto rest = update_aura::plan_ring_glow(centre, still);
  const double s = still.strength() * still.arrive;
  EXPECT_EQ(rest.flash, 0.0);
  EXPECT_EQ(rest.outer.r, 155);
  EXPECT_EQ(rest.core.r, 87);
  EXPECT_EQ(rest.outer.stops[0].second.alpha(), static_cast<int>(41 * s));
  EXPECT_EQ(rest.outer.stops[1].second.alpha(), static_cast<int>(15 * s));
  EXPECT_EQ(rest.core.stops[0].second.alpha(), static_cast<int>(38 * s));
  EXPECT_EQ(rest.outer.stops[2].second.alpha(), 0);

  const Look l = frame_at(0.7, 1.25);
  const auto bright = update_aura::plan_ring_glow(centre, l);
  const double b = update_aura::breath(0.7, false);
  EXPECT_NEAR(bright.flash, 1.0, 1e-12);
  // At a full flash the outer glow's alpha runs from 64 to 78 with the breath, times the strength,
  // and the fraction is cut off, not rounded.
  EXPECT_EQ(bright.outer.stops[0].second.alpha(), static_cast<int>((64 + 14 * b) * l.strength()));
  for (const double at : {0.80, 1.70, 5.0}) EXPECT_NEAR(update_aura::plan_ring_glow(centre, frame_at(0.7, at)).flash, 0.0, 1e-9) << at;
  EXPECT_EQ(update_aura::plan_ring_glow(centre, frame_at(0.7)).flash, 0.0);
}

TEST(CardGlow, TheEdgeLightLapsOnlyWhileAnUpdateRuns) {
  const QRectF glow(0, 0, 500, 320);
  const auto at = [&](double t, bool ambient = true, double warmth = 1.0) {
    Look l = frame_at(t);
    l.ambient = ambient;
    l.warmth = warmth;
    return update_aura::plan_edge_light(l, glow, 16);
  };
  EXPECT_FALSE(at(1.2, false));
  EXPECT_FALSE(at(1.2, true, 0.0));
  // 2.4 is the end of a lap and 7.4 lies in the pause; −1 falls 6.5 s into the 7.5 s period, also
  // in the pause. At 0.0 a lap begins, but without any light yet.
  for (const double t : {0.0, 2.4, 7.4, -1.0}) EXPECT_FALSE(at(t)) << t;
  Look half = frame_at(1.2);
  half.arrive = 0.8;
  half.warmth = 0.5;
  const auto mid = update_aura::plan_edge_light(half, glow, 20);
  ASSERT_TRUE(mid);
  // 1.2 of the 2.4 s lap is half. The envelope is at its full height there, so only the look
  // scales it: 0.8 × 0.5 = 0.4. The rectangle lies 0.75 px inside the card on each side.
  EXPECT_NEAR(mid->phase, 0.5, 1e-12);
  EXPECT_NEAR(mid->angle, -90, 1e-9);
  EXPECT_NEAR(mid->envelope, 0.4, 1e-12);
  EXPECT_EQ(mid->rect, QRectF(0.75, 0.75, 498.5, 318.5));
  EXPECT_EQ(mid->stops[0].second.alpha(), static_cast<int>(190 * 0.4));
  EXPECT_EQ(mid->radius, 20);
}

TEST(CardGlow, TheEdgeRadiusFollowsTheSheetAndTheBandHoldsTheStroke) {
  Card c;
  c.card.setProperty("sheet", true);
  theme::set_tahoe(true);
  EXPECT_EQ(sheet::sheet_radius(&c.card), 20.0);
  theme::set_tahoe(false);
  EXPECT_EQ(sheet::sheet_radius(&c.card), 16.0);
  EXPECT_EQ(c.glow->edge_region(), QRegion(0, 0, 500, 320).subtracted(QRegion(5, 5, 490, 310)));
  // A band of 5 px on each side uses up a width of 10, so there is no inner rectangle to take away
  // and the region is the whole glow.
  c.glow->setGeometry(0, 0, 10, 80);
  EXPECT_EQ(c.glow->edge_region(), QRegion(0, 0, 10, 80));
}

TEST(CardGlow, TheRoomKeepsClearOfTheTextAndTheSides) {
  Card c;
  const QPointF centre(249, 165);
  // The lead's text ends at 89 − 6 = 83; the status begins at 250.
  Room r = c.glow->clear_room(centre);
  // The left side is nearer than the right (249 against 251). Vertically it is 82 up to the text
  // and 85 down to the status, so 82 − 6 = 76.
  EXPECT_EQ(r.across, 249 - 14);
  EXPECT_EQ(r.updown, std::min(165 - 83, 250 - 165) - 6);
  c.text[3]->setText(QString());
  // An empty label does not count: the next text up ends at 63, 102 px away, and the status at 85
  // becomes the limit, giving 79.
  EXPECT_EQ(c.glow->clear_room(centre).updown, std::min(165 - (69 - 6), 250 - 165) - 6);
  for (QLabel* label : c.text) label->hide();
  c.status_line->hide();
  r = c.glow->clear_room(QPointF(10, 165));
  EXPECT_EQ(r.across, 0.0);
  // With no text left the card's own edges limit it: min(165, 155) − 6 = 149. Room that would come
  // out negative is 0, as for a centre 10 px from the side.
  EXPECT_EQ(r.updown, std::min(165, 320 - 165) - 6);
  EXPECT_EQ(c.glow->clear_room(QPointF(250, 2)).updown, 0.0);
}

TEST(CardGlow, ThePulseSpreadsOnceTowardTheNearestText) {
  Look l = frame_at(0.0, 0.95);
  EXPECT_FALSE(update_aura::plan_pulse(l, {200, 80}));
  l.success = 2.1;
  EXPECT_FALSE(update_aura::plan_pulse(l, {200, 80}));
  l.success = 1.5;
  const auto mid = update_aura::plan_pulse(l, {200, 80});
  ASSERT_TRUE(mid);
  // 1.5 is halfway through the 1.1 s from 0.95 to 2.05. The ease-out makes 0.5 into 0.875: radius
  // 46 + 30 × 0.875 = 72.25 and width 10 − 6 × 0.875 = 4.75.
  EXPECT_NEAR(mid->r, 72.25, 1e-9);
  EXPECT_EQ(mid->wide.alpha(), 8);
  EXPECT_NEAR(mid->wide_width, 4.75, 1e-9);
  EXPECT_EQ(mid->thin.alpha(), 39);
  l.success = 0.95 + 1e-9;
  const auto start = update_aura::plan_pulse(l, {40, 30});
  ASSERT_TRUE(start);
  EXPECT_NEAR(start->r, 46, 1e-6);
  EXPECT_NEAR(start->wide_width, 10, 1e-6);
  EXPECT_EQ(start->wide.alpha(), 25);  // 26 × a fade a hair below 1, truncated
  EXPECT_EQ(start->thin.alpha(), 119);
  l.success = 2.05 - 1e-9;
  const auto end = update_aura::plan_pulse(l, {40, 30});
  ASSERT_TRUE(end);
  // A room of 30 is less than the starting radius of 46, and still the ring grows, by 8.
  EXPECT_NEAR(end->r, 54, 1e-6);
  EXPECT_NEAR(end->wide_width, 4, 1e-6);
}

TEST(CardGlow, TheSparklesTwinkleOutAndStayClear) {
  const QPointF centre(249, 165);
  const Room room{200, 80};
  const auto alive = [&](double success) {
    std::vector<std::size_t> rows;
    for (std::size_t n = 0; n < update_aura::SPARKLES.size(); ++n)
      if (update_aura::plan_sparkle(n, centre, frame_at(0, success), room)) rows.push_back(n);
    return rows;
  };
  const auto first = alive(1.0);
  EXPECT_TRUE(std::find(first.begin(), first.end(), 0u) == first.end());
  EXPECT_EQ(alive(1.04), std::vector<std::size_t>{0});
  EXPECT_TRUE(alive(2.18).empty());

  const Look l = frame_at(0, 1.45);
  const auto one = update_aura::plan_sparkle(0, centre, l, room);
  ASSERT_TRUE(one);
  EXPECT_NEAR(one->life, 1.0, 1e-12);
  EXPECT_NEAR(one->d, 108.25, 1e-9);
  EXPECT_NEAR(one->arm, 9, 1e-9);
  EXPECT_NEAR(one->reach, 16.4, 1e-9);
  EXPECT_NEAR(one->dx, 128.56, 0.01);
  EXPECT_NEAR(one->dy, 36.10, 0.01);
  EXPECT_NEAR(one->point.x(), 249 + one->dx, 1e-9);
  EXPECT_NEAR(one->point.y(), 165 - one->dy, 1e-9);
  EXPECT_EQ(one->colour, update_aura::mix(l.done, update_aura::WHITE, 0.3));  // ci 3: the check's colour
  const auto two = update_aura::plan_sparkle(1, centre, l, room);
  ASSERT_TRUE(two);
  EXPECT_NEAR(two->dy, 66.88, 0.01);
  EXPECT_EQ(two->colour, update_aura::mix(l.colours[0], update_aura::WHITE, 0.3));
  // A limit below the reach still places it, above the centre.
  EXPECT_NEAR(update_aura::plan_sparkle(0, centre, l, {200, 5})->dy, 11.4, 1e-9);
}

TEST(CardGlow, PaintsNothingWithoutALookAndNoSuccessLightWhenStill) {
  Card c;
  c.frame.reset();
  const QImage none = c.paint();
  for (int y = 0; y < 320; y += 7)
    for (int x = 0; x < 500; x += 7) ASSERT_EQ(qAlpha(none.pixel(x, y)), 0) << x << "," << y;
  // Still, a success mid-pulse paints just what the settled success does: the ring glow alone.
  c.frame = frame_at(3.0, 10.0, true);
  const QImage still = c.paint();
  EXPECT_GT(qAlpha(still.pixel(249, 165)), 0);
  c.frame = frame_at(3.0, 1.5, true);
  EXPECT_EQ(c.paint(), still);
  // Moving, the success light shows: the first sparkle's star at 1.45 s.
  c.frame = frame_at(3.0, 1.45);
  const QImage lit = c.paint();
  c.frame = frame_at(3.0, 10.0);
  // Works out the star's place from the glow's own centre and room, so the probe follows the
  // layout.
  const auto sp = update_aura::plan_sparkle(0, c.glow->ring_centre(), frame_at(3.0, 1.45), c.glow->clear_room(c.glow->ring_centre()));
  ASSERT_TRUE(sp);
  const QPoint at = sp->point.toPoint();
  // The second picture is the settled success, with the ring glow but no star; 60 is the margin
  // the star must add at its point.
  EXPECT_GT(qAlpha(lit.pixel(at)), qAlpha(c.paint().pixel(at)) + 60);
}

}  // namespace
