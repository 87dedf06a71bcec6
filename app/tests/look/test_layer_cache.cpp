// The cache of painted layers: a layer is drawn once per key, size, scale and position within a
// pixel; a copy lands where the layer would have been painted; the kept pictures stay bounded.
#include <gtest/gtest.h>

#include <algorithm>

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

namespace {

// A frame between two kept pictures: at its ends it is each picture exactly, in between every
// channel lies between theirs, at any scale and position within a pixel; it draws each end once
// and keeps nothing of its own.
TEST(LayerCache, AFrameBetweenTwoPicturesIsEachAtItsEndsAndTheirMixBetween) {
  for (const double scale : {1.0, 2.0}) {
    for (const QRectF bounds : {QRectF(10.5, 10.5, 40, 30), QRectF(12.25, 9.75, 41, 29)}) {
      SCOPED_TRACE(testing::Message() << "scale " << scale << " at " << bounds.x() << "," << bounds.y());
      layer_cache::clear();
      int drawn = 0;
      const auto disc = [&](const char* colour) {
        return [&drawn, bounds, colour](QPainter& q) {
          ++drawn;
          q.setPen(QPen(Qt::white, 1.0));
          q.setBrush(QColor(colour));
          q.drawEllipse(bounds);
        };
      };
      const layer_cache::Key from = layer_cache::Key("disc").add(QStringLiteral("from"));
      const layer_cache::Key to = layer_cache::Key("disc").add(QStringLiteral("to"));
      const auto frame = [&](double t) {
        QImage img(QSize(120, 80) * scale, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.scale(scale, scale);
        EXPECT_TRUE(layer_cache::paint_between(p, bounds, from, disc("#204A9FFF"), to, disc("#F0FF8040"), t));
        return img;
      };
      const auto rest = [&](const layer_cache::Key& key, const char* colour) {
        QImage img(QSize(120, 80) * scale, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.scale(scale, scale);
        EXPECT_TRUE(layer_cache::paint(p, bounds, key, disc(colour)));
        return img;
      };
      const QImage start = frame(0.0);
      const qint64 kept = layer_cache::_bytes();
      const QImage middle = frame(0.4);
      const QImage end = frame(1.0);
      EXPECT_EQ(drawn, 2);
      EXPECT_EQ(layer_cache::_bytes(), kept);
      EXPECT_EQ(start, rest(from, "#204A9FFF"));
      EXPECT_EQ(end, rest(to, "#F0FF8040"));
      EXPECT_EQ(drawn, 2);
      for (int y = 0; y < start.height(); ++y)
        for (int x = 0; x < start.width(); ++x) {
          const QRgb a = start.pixel(x, y), b = end.pixel(x, y), m = middle.pixel(x, y);
          for (const int shift : {0, 8, 16, 24}) {
            const int ca = (a >> shift) & 0xff, cb = (b >> shift) & 0xff, cm = (m >> shift) & 0xff;
            ASSERT_GE(cm, std::min(ca, cb) - 1) << x << "," << y;
            ASSERT_LE(cm, std::max(ca, cb) + 1) << x << "," << y;
          }
        }
    }
  }
}

}  // namespace
