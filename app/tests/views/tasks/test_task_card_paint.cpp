// A card paints one glass panel in both looks: the stripe in the list colour, the muted panel of
// a completed task, the ring while its menu is open, and the hover lift eased in and out.
#include <QEnterEvent>
#include <QMenu>
#include <QPainter>
#include <QTest>

#include "look/glass_paint.h"
#include "look/layer_cache.h"
#include "tests/views/tasks/card_test_support.h"
#include "tests/widgets/widget_test_support.h"

namespace {

using namespace card_test;
using look_test::near_color;

class TaskCardPaint : public CardTest {};

// What the card should paint behind its children.
QImage panel(const TaskCard& card, bool muted, bool ring, double hover = 0.0) {
  QImage image(card.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  const QRectF r = QRectF(card.rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  glass_paint::PanelOptions o;
  o.radius = card.density().radius;
  o.muted = muted;
  o.accent = card.accent();
  o.accent_width = card.density().accent;
  o.quiet = card.density().quiet;
  o.hover = hover;
  glass_paint::paint_glass_panel(p, r, o);
  if (ring) glass_paint::paint_focus_ring(p, r, theme::corner(o.radius));
  p.end();
  return image.convertToFormat(QImage::Format_ARGB32);
}

TEST_F(TaskCardPaint, PanelStripeAndMutedLookInBothLooksAndDensities) {
  for (bool tahoe : {true, false}) {
    for (const char* density : {"relaxed", "compact"}) {
      theme::set_tahoe(tahoe);
      task_card::set_density(std::string(density));
      SCOPED_TRACE(std::string(tahoe ? "glass " : "minimal ") + density);
      models::Task done = plain_task();
      done.completed = true;
      auto open = this->card(plain_task());
      auto completed = this->card(done);
      auto plain = this->card(plain_task(), {.accent = false});
      const QImage open_img = widget_test::paint(*open);
      const QImage done_img = widget_test::paint(*completed);
      const QImage plain_img = widget_test::paint(*plain);
      const QPoint stripe(1, open->height() / 2);
      const QPoint inside(open->width() - 30, open->height() / 2);

      EXPECT_TRUE(near_color(open_img.pixelColor(stripe), QColor("#81C784"), 60));
      EXPECT_NE(plain_img.pixelColor(stripe), open_img.pixelColor(stripe));
      EXPECT_TRUE(near_color(open_img.pixelColor(inside), panel(*open, false, false).pixelColor(inside), 2));
      EXPECT_TRUE(near_color(done_img.pixelColor(inside), panel(*completed, true, false).pixelColor(inside), 2));
      EXPECT_NE(done_img.pixelColor(inside), open_img.pixelColor(inside));
      EXPECT_TRUE(near_color(done_img.pixelColor(stripe), panel(*completed, true, false).pixelColor(stripe), 2));
    }
  }
}

TEST_F(TaskCardPaint, RingOnlyWhileTheMenuIsOpen) {
  for (bool tahoe : {true, false}) {
    theme::set_tahoe(tahoe);
    SCOPED_TRACE(tahoe ? "glass" : "minimal");
    auto card = this->card(plain_task());
    card->show();
    const QPoint edge(card->width() / 2, 1);
    QImage during;
    bool open_during = false;
    const auto previous = TaskCard::set_menu_runner([&](QMenu&, const QPoint&) -> QAction* {
      open_during = card->menu_open();
      during = widget_test::paint(*card);
      return nullptr;
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20), card->mapToGlobal(QPoint(20, 20)));
    QApplication::sendEvent(card.get(), &event);
    TaskCard::set_menu_runner(previous);

    EXPECT_TRUE(open_during);
    EXPECT_FALSE(card->menu_open());
    EXPECT_TRUE(near_color(during.pixelColor(edge), panel(*card, false, true).pixelColor(edge), 2));
    const QImage after = widget_test::paint(*card);
    EXPECT_TRUE(near_color(after.pixelColor(edge), panel(*card, false, false).pixelColor(edge), 2));
    EXPECT_NE(during.pixelColor(edge), after.pixelColor(edge));
  }
}

TEST_F(TaskCardPaint, HoverEasesInAndTurnsBackFromTheLevelReached) {
  auto card = this->card(plain_task());
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QApplication::sendEvent(card.get(), &enter);
  QTest::qWait(80);
  const double reached = card->hover_level();
  EXPECT_GT(reached, 0.0);
  EXPECT_LT(reached, 1.0);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(card.get(), &leave);
  QTest::qWait(10);
  EXPECT_LE(card->hover_level(), reached);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !card->hover_animation(); }, 2000));
  EXPECT_EQ(card->hover_level(), 0.0);
}

// Each frame of a hover ease is a state of its own: painted directly, it keeps no picture that
// would be drawn once and push the resting ones out. The hovered rest is kept and copied again.
TEST_F(TaskCardPaint, HoverFramesMixTheTwoRestsAndKeepNoPictureOfTheirOwn) {
  for (bool tahoe : {true, false}) {
    SCOPED_TRACE(tahoe ? "glass" : "minimal");
    theme::set_tahoe(tahoe);
    auto card = this->card(plain_task());
    layer_cache::clear();
    widget_test::paint(*card);
    const qint64 at_rest = layer_cache::_bytes();
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(card.get(), &enter);
    QTest::qWait(40);
    ASSERT_TRUE(card->hover_animation());
    const QImage easing = widget_test::paint(*card);
    // The hovered end is kept from the first frame on; no frame keeps a picture of itself.
    const qint64 with_ends = layer_cache::_bytes();
    EXPECT_GT(with_ends, at_rest);
    QTest::qWait(30);
    ASSERT_TRUE(card->hover_animation());
    const double level = card->hover_level();
    const QImage later = widget_test::paint(*card);
    EXPECT_EQ(layer_cache::_bytes(), with_ends);
    EXPECT_NE(later, easing);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !card->hover_animation(); }, 2000));
    const QImage rest = widget_test::paint(*card);
    EXPECT_EQ(layer_cache::_bytes(), with_ends);
    EXPECT_EQ(widget_test::paint(*card), rest);
    EXPECT_NE(easing, rest);
    // A mixed frame looks as the panel painted at its level does, to a few steps of rounding.
    const QImage direct = panel(*card, false, false, level);
    // Inside the edge, whose colour steps halfway through the ease.
    for (const QPoint at : {QPoint(card->width() - 30, card->height() / 2), QPoint(card->width() - 30, 5),
                            QPoint(card->width() - 30, card->height() - 6)})
      EXPECT_TRUE(near_color(later.pixelColor(at), direct.pixelColor(at), 6)) << at.x() << "," << at.y();
  }
}

}  // namespace
