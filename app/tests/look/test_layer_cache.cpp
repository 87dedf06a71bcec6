// The cache of painted layers: a layer is drawn once per key, size, scale and position within a
// pixel; a copy lands where the layer would have been painted; the kept pictures stay bounded.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "look/layer_cache.h"
#include "tests/look/look_test_support.h"

namespace {

// A disc with a pen around it, drawn at `bounds`, counting how often it is really drawn.
struct Disc {
  int drawn = 0;
  void paint_into(QImage& img, const QRectF& bounds, const QString& colour, QPoint offset = {}) {
    QPainter p(&img);
    p.translate(offset);
    const bool copied = layer_cache::paint(p, bounds, layer_cache::Key("disc").add(colour), [&](QPainter& q) {
      ++drawn;
      q.setPen(QPen(Qt::white, 1.0));
      q.setBrush(QColor(colour));
      q.drawEllipse(bounds);
    });
    EXPECT_TRUE(copied);
    EXPECT_EQ(p.pen(), QPen(Qt::white, 1.0));  // the pen the drawing ended with
  }
};

QImage blank() {
  QImage img(120, 80, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  return img;
}

TEST(LayerCache, DrawsOncePerKeyAndCopiesToWherePaintingWouldLand) {
  layer_cache::clear();
  Disc disc;
  QImage first = blank(), again = blank(), moved = blank(), other = blank();
  disc.paint_into(first, QRectF(10.5, 10.5, 40, 30), "#4A9FFF");
  disc.paint_into(again, QRectF(10.5, 10.5, 40, 30), "#4A9FFF");
  EXPECT_EQ(disc.drawn, 1);
  EXPECT_EQ(again, first);

  // A whole-pixel move, by the rectangle or by the painter, reuses the picture where it lands.
  disc.paint_into(moved, QRectF(30.5, 20.5, 40, 30), "#4A9FFF");
  disc.paint_into(moved, QRectF(10.5, 10.5, 40, 30), "#4A9FFF", QPoint(60, 40));
  EXPECT_EQ(disc.drawn, 1);
  QImage want = blank();
  {
    QPainter p(&want);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 1.0));
    p.setBrush(QColor("#4A9FFF"));
    p.drawEllipse(QRectF(30.5, 20.5, 40, 30));
    p.drawEllipse(QRectF(70.5, 50.5, 40, 30));
  }
  EXPECT_EQ(look_test::worst_gap(moved, want), 0);

  // Another key, size or position within a pixel is drawn anew.
  disc.paint_into(other, QRectF(10.5, 10.5, 40, 30), "#FF6B6B");
  disc.paint_into(other, QRectF(10.5, 10.5, 41, 30), "#4A9FFF");
  disc.paint_into(other, QRectF(10.0, 10.5, 40, 30), "#4A9FFF");
  EXPECT_EQ(disc.drawn, 4);
}

TEST(LayerCache, KeptPicturesStayWithinTheirBudget) {
  layer_cache::clear();
  QImage img(1000, 1100, QImage::Format_ARGB32_Premultiplied);
  QPainter p(&img);
  // 80 pictures of about 1 MB each, all different.
  for (int i = 0; i < 80; ++i) {
    layer_cache::paint(p, QRectF(0, 0, 500, 500), layer_cache::Key("square").add(i),
                       [](QPainter& q) { q.fillRect(QRectF(0, 0, 500, 500), Qt::red); });
  }
  EXPECT_GT(layer_cache::_bytes(), 0);
  EXPECT_LE(layer_cache::_bytes(), layer_cache::BUDGET);
  // One too large to keep is left to the caller.
  EXPECT_FALSE(layer_cache::paint(p, QRectF(0, 0, 1000, 1100), layer_cache::Key("large"), [](QPainter&) {}));
}

}  // namespace
