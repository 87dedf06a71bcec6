// The marks of the sign-in buttons: the G's figures and colours, the Apple mark's placement and
// shape, the painters leaving the painter as they found it, and the path reader's commands.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "cloud/provider_marks.h"
#include "tests/look/look_test_support.h"

namespace {

using cloud::providers::_svg_path;
using look_test::near_color;

// Draws onto a transparent image, so an alpha of 0 later means that nothing was painted there. The
// painter is ended before the image is read.
QImage painted(QSize size, const std::function<void(QPainter&)>& draw) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  draw(p);
  p.end();
  return image.convertToFormat(QImage::Format_ARGB32);
}

TEST(ProviderMarks, TheGIsSizedByTheShorterSide) {
  const auto square = cloud::providers::google_mark(QRectF(0, 0, 20, 20));
  // For a side of 20 the stroke is a fifth, 4, and the radius (20 - 4) / 2 = 8. The arc is the
  // line the pen follows, inset by half the stroke, so the ring's outer edge touches the rect. The
  // bar runs from the centre, 10, to the right edge and is as thick as the stroke.
  EXPECT_DOUBLE_EQ(square.stroke, 4.0);
  EXPECT_DOUBLE_EQ(square.radius, 8.0);
  EXPECT_EQ(square.arc, QRectF(2, 2, 16, 16));
  EXPECT_EQ(square.bar, QRectF(10, 8, 10, 4));  // its right edge on the rect's
  // The shorter side is still 20. The square is centred in the 40, so arc and bar keep their sizes
  // and move right by 10.
  const auto wide = cloud::providers::google_mark(QRectF(0, 0, 40, 20));
  EXPECT_EQ(wide.arc, QRectF(12, 2, 16, 16));
  EXPECT_EQ(wide.bar, QRectF(20, 8, 10, 4));
}

TEST(ProviderMarks, TheGHasItsFourColoursAndAnOpenMouth) {
  const QImage g = painted({40, 40}, [](QPainter& p) { cloud::providers::paint_google_mark(p, QRectF(0, 0, 40, 40)); });
  // At side 40 the centre is (20, 20) and the ring covers distances 12 to 20 from it. The first
  // four points lie on the ring above, left, below and to the lower right of the centre.
  EXPECT_TRUE(near_color(g.pixelColor(20, 3), QColor(cloud::providers::G_RED), 2));
  EXPECT_TRUE(near_color(g.pixelColor(3, 20), QColor(cloud::providers::G_YELLOW), 2));
  EXPECT_TRUE(near_color(g.pixelColor(20, 36), QColor(cloud::providers::G_GREEN), 2));
  EXPECT_TRUE(near_color(g.pixelColor(34, 28), QColor(cloud::providers::G_BLUE), 2));
  EXPECT_TRUE(near_color(g.pixelColor(30, 20), QColor(cloud::providers::G_BLUE), 2));  // the bar
  // This point is about 15 from the centre, within the ring's width, so it is clear only because
  // the ring is open there.
  EXPECT_EQ(g.pixelColor(34, 14).alpha(), 0);                                           // the mouth, at 20°
  EXPECT_EQ(g.pixelColor(15, 20).alpha(), 0);                                           // inside the ring
}

TEST(ProviderMarks, TheAppleMarkFillsTheCentredSquareInBlack) {
  // Checks where a point of the 24 × 24 view box lands in the given rect.
  auto maps = [](const QRectF& rect, QPointF from, QPointF to) {
    EXPECT_EQ(cloud::providers::apple_mark_transform(rect).map(from), to);
  };
  maps(QRectF(0, 0, 48, 48), {0, 0}, {0, 0});
  maps(QRectF(0, 0, 48, 48), {24, 24}, {48, 48});
  // The height of 24 gives a scale of 1 and leaves 24 of the width over, half on each side, so x
  // is moved by 12.
  maps(QRectF(0, 0, 48, 24), {0, 0}, {12, 0});
  maps(QRectF(0, 0, 48, 24), {24, 24}, {36, 24});

  const auto path = _svg_path(QString::fromLatin1(cloud::providers::APPLE_PATH));
  // Stops the test here, because the path is dereferenced in the next lines.
  ASSERT_TRUE(path);
  const QRectF bounds = path->boundingRect();
  EXPECT_NEAR(bounds.top(), 0.0, 0.05);
  EXPECT_NEAR(bounds.bottom(), 24.0, 0.05);
  // The shape fills the height but not the width: 2.2 and 21.8 lie equally far from the middle at
  // 12.
  EXPECT_NEAR(bounds.left(), 2.2, 0.3);
  EXPECT_NEAR(bounds.right(), 21.8, 0.3);

  // In a 96 × 96 rect: four pixels per unit of the view box.
  const QImage apple = painted({96, 96}, [](QPainter& p) { cloud::providers::paint_apple_mark(p, QRectF(0, 0, 96, 96)); });
  // Divided by four, (48, 60) is (12, 15) in the view box and (58, 11) is (14.5, 2.75). The two
  // corner points become (1, 1) and (23, 23), outside the shape.
  EXPECT_EQ(apple.pixelColor(48, 60), QColor(0, 0, 0));  // the body
  EXPECT_EQ(apple.pixelColor(58, 11), QColor(0, 0, 0));  // the leaf
  EXPECT_EQ(apple.pixelColor(4, 4).alpha(), 0);
  EXPECT_EQ(apple.pixelColor(92, 92).alpha(), 0);
}

TEST(ProviderMarks, BothPaintersLeaveThePainterAsTheyFoundIt) {
  for (const auto mark : {cloud::providers::paint_google_mark, cloud::providers::paint_apple_mark}) {
    QImage image(60, 40, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    // The pen, brush and translation differ from a new painter's, so a mark that reset them to
    // defaults instead of restoring them would be caught.
    const QPen pen(QColor(1, 2, 3), 2.5);
    const QBrush brush(QColor(4, 5, 6));
    p.setPen(pen);
    p.setBrush(brush);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.translate(3, 4);
    mark(p, QRectF(0, 0, 40, 20));
    EXPECT_EQ(p.pen(), pen);
    EXPECT_EQ(p.brush(), brush);
    EXPECT_FALSE(p.testRenderHint(QPainter::Antialiasing));
    EXPECT_EQ(p.transform(), QTransform::fromTranslate(3, 4));
  }
}

QPainterPath build(const std::function<void(QPainterPath&)>& steps) {
  QPainterPath path;
  steps(path);
  return path;
}

TEST(ProviderMarks, PathReaderFollowsTheCommandsInForce) {
  // Pairs after the first of an M are lines, relative ones after m: "m1 1 2 2" goes to (1, 1) and
  // on to (3, 3). A number ends where the next can begin, so "1.5.5" is 1.5 and .5, and
  // "2.415-1.078" needs no separator.
  struct Case {
    const char* data;
    QPainterPath want;
  } cases[] = {
      {"M0 0L10 0", build([](QPainterPath& p) { p.moveTo(0, 0), p.lineTo(10, 0); })},
      {"M0,0 L10,0", build([](QPainterPath& p) { p.moveTo(0, 0), p.lineTo(10, 0); })},
      {"M0 0 10 0 10 10", build([](QPainterPath& p) { p.moveTo(0, 0), p.lineTo(10, 0), p.lineTo(10, 10); })},
      {"m1 1 2 2", build([](QPainterPath& p) { p.moveTo(1, 1), p.lineTo(3, 3); })},
      {"M1 2h3v4", build([](QPainterPath& p) { p.moveTo(1, 2), p.lineTo(4, 2), p.lineTo(4, 6); })},
      {"M1 2H3V4", build([](QPainterPath& p) { p.moveTo(1, 2), p.lineTo(3, 2), p.lineTo(3, 4); })},
      {"M0 0c1 1 2 2 3 3 1 1 2 2 3 3", build([](QPainterPath& p) {
         // The letter c holds for six more numbers, and these count from (3, 3), where the first
         // curve ended: 1 1 becomes (4, 4).
         p.moveTo(0, 0), p.cubicTo(1, 1, 2, 2, 3, 3), p.cubicTo(4, 4, 5, 5, 6, 6);
       })},
      {"M0 0C1 1 2 2 3 3S5 5 6 6", build([](QPainterPath& p) {
         // S gives only the second control point and the end. The first is the previous control
         // point (2, 2) mirrored at (3, 3), which is (4, 4).
         p.moveTo(0, 0), p.cubicTo(1, 1, 2, 2, 3, 3), p.cubicTo(4, 4, 5, 5, 6, 6);
       })},
      {"M0 0C1 1 2 2 3 3s2 2 3 3", build([](QPainterPath& p) {
         // The same curve in relative form: 2 2 and 3 3 are added to (3, 3), while the mirrored
         // point is (4, 4) as before.
         p.moveTo(0, 0), p.cubicTo(1, 1, 2, 2, 3, 3), p.cubicTo(4, 4, 5, 5, 6, 6);
       })},
      // A line leaves nothing to reflect.
      {"M0 0L1 1S2 2 3 3", build([](QPainterPath& p) { p.moveTo(0, 0), p.lineTo(1, 1), p.cubicTo(1, 1, 2, 2, 3, 3); })},
      // After the close the current point is the subpath's start again.
      {"M1 1L5 1L5 5Zl1 0", build([](QPainterPath& p) {
         // The line starts from (1, 1), not from (5, 5), and therefore ends at (2, 1).
         p.moveTo(1, 1), p.lineTo(5, 1), p.lineTo(5, 5), p.closeSubpath(), p.lineTo(2, 1);
       })},
      // Q is no command: its numbers continue the lines.
      {"M0 0Q1 1 2 2", build([](QPainterPath& p) { p.moveTo(0, 0), p.lineTo(1, 1), p.lineTo(2, 2); })},
      {"M2.415-1.078", build([](QPainterPath& p) { p.moveTo(2.415, -1.078); })},
      {"M-.948 1.5.5 1e-2 5.,2", build([](QPainterPath& p) { p.moveTo(-0.948, 1.5), p.lineTo(0.5, 0.01), p.lineTo(5, 2); })},
      // Numbers no command takes are skipped.
      {"1 2 M3 4Z 5 6", build([](QPainterPath& p) { p.moveTo(3, 4), p.closeSubpath(); })},
      {"", QPainterPath()},
  };
  for (const Case& c : cases) {
    const auto got = _svg_path(QString::fromLatin1(c.data));
    ASSERT_TRUE(got) << c.data;
    EXPECT_EQ(*got, c.want) << c.data;
  }
  // A command that runs out of numbers makes the reader refuse the whole path rather than return
  // the part read so far. L needs pairs, C six numbers and h one; in "M0 0L1 2 3" the single 3
  // begins a pair that is never finished.
  for (const char* cut : {"M0 0L1 2 3", "M0 0L1L2 3", "M1", "M0 0C1 1 2 2", "M0 0h"})
    EXPECT_FALSE(_svg_path(QString::fromLatin1(cut))) << cut;
}

}  // namespace
