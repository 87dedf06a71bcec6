// The marks of the sign-in buttons: the G's figures and colours, the Apple mark's placement and
// shape, the painters leaving the painter as they found it, and the path reader's commands.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QRegularExpression>

#include <cstdint>
#include <iterator>

#include "library_core.hpp"

#include "cloud/sign_in/provider_marks.h"
#include "cloud/sign_in/providers.h"
#include "tests/look/look_test_support.h"

namespace {

using cloud::providers::_svg_path;
using look_test::near_color;

// Runs a painter on an empty image and returns the pixels. A new QImage holds arbitrary bytes, so
// it is filled with transparent first, and alpha 0 then means that nothing was painted there. The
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
  // All figures follow from the shorter side, 20. The stroke is a fifth of it, 4, and the radius
  // to the middle of the stroke is (20 - 4) / 2 = 8. The arc's rect is inset by half a stroke, 2,
  // so the ring's outer edge touches the rect.
  EXPECT_DOUBLE_EQ(square.stroke, 4.0);
  EXPECT_DOUBLE_EQ(square.radius, 8.0);
  EXPECT_EQ(square.arc, QRectF(2, 2, 16, 16));
  EXPECT_EQ(square.bar, QRectF(10, 8, 10, 4));  // its right edge on the rect's
  const auto wide = cloud::providers::google_mark(QRectF(0, 0, 40, 20));
  // The side is still 20, so the sizes stay and the figure moves right by (40 - 20) / 2 = 10 to
  // sit in the middle. The bar again starts at the centre, now x = 20.
  EXPECT_EQ(wide.arc, QRectF(12, 2, 16, 16));
  EXPECT_EQ(wide.bar, QRectF(20, 8, 10, 4));
}

TEST(ProviderMarks, TheGHasItsFourColoursAndAnOpenMouth) {
  // At side 40 the stroke is 8, so the ring covers the distances from 12 to 20 around the centre
  // at (20, 20). The points below are picked from that.
  const QImage g = painted({40, 40}, [](QPainter& p) { cloud::providers::paint_google_mark(p, QRectF(0, 0, 40, 40)); });
  EXPECT_TRUE(near_color(g.pixelColor(20, 3), QColor(cloud::providers::G_RED), 2));
  EXPECT_TRUE(near_color(g.pixelColor(3, 20), QColor(cloud::providers::G_YELLOW), 2));
  EXPECT_TRUE(near_color(g.pixelColor(20, 36), QColor(cloud::providers::G_GREEN), 2));
  EXPECT_TRUE(near_color(g.pixelColor(34, 28), QColor(cloud::providers::G_BLUE), 2));
  // About 10 pixels from the centre and so inside the ring's hole, which means only the bar can
  // have coloured it.
  EXPECT_TRUE(near_color(g.pixelColor(30, 20), QColor(cloud::providers::G_BLUE), 2));  // the bar
  // About 15.5 pixels from the centre, well within the ring's width, so it is empty only because
  // the arc leaves this angle open.
  EXPECT_EQ(g.pixelColor(34, 14).alpha(), 0);                                           // the mouth, at 20°
  EXPECT_EQ(g.pixelColor(15, 20).alpha(), 0);                                           // inside the ring
}

TEST(ProviderMarks, TheAppleMarkFillsTheCentredSquareInBlack) {
  // Checks the mapping from the 24 × 24 view box. A 48 × 48 rect gives a scale of 2. A 48 × 24
  // rect gives a scale of 1 and a shift of (48 - 24) / 2 = 12 to the right.
  auto maps = [](const QRectF& rect, QPointF from, QPointF to) {
    EXPECT_EQ(cloud::providers::apple_mark_transform(rect).map(from), to);
  };
  maps(QRectF(0, 0, 48, 48), {0, 0}, {0, 0});
  maps(QRectF(0, 0, 48, 48), {24, 24}, {48, 48});
  maps(QRectF(0, 0, 48, 24), {0, 0}, {12, 0});
  maps(QRectF(0, 0, 48, 24), {24, 24}, {36, 24});

  const QPainterPath path = _svg_path(QString::fromLatin1(cloud::providers::APPLE_PATH));
  // The shape reaches the top and bottom of the view box and leaves about 2.2 units free on either
  // side, so it is centred across as well. A misread command would most likely push these bounds
  // out.
  const QRectF bounds = path.boundingRect();
  EXPECT_NEAR(bounds.top(), 0.0, 0.05);
  EXPECT_NEAR(bounds.bottom(), 24.0, 0.05);
  EXPECT_NEAR(bounds.left(), 2.2, 0.3);
  EXPECT_NEAR(bounds.right(), 21.8, 0.3);

  // In a 96 × 96 rect: four pixels per unit of the view box.
  const QImage apple = painted({96, 96}, [](QPainter& p) { cloud::providers::paint_apple_mark(p, QRectF(0, 0, 96, 96)); });
  // Pixel (48, 60) is (12, 15) in view box units and the leaf's (58, 11) is about (14.5, 2.75).
  EXPECT_EQ(apple.pixelColor(48, 60), QColor(0, 0, 0));  // the body
  EXPECT_EQ(apple.pixelColor(58, 11), QColor(0, 0, 0));  // the leaf
  EXPECT_EQ(apple.pixelColor(4, 4).alpha(), 0);
  EXPECT_EQ(apple.pixelColor(92, 92).alpha(), 0);
  EXPECT_EQ(apple.pixelColor(48, 48), QColor(0, 0, 0));  // its centre

  // In a wide rect it keeps to the square in the middle.
  const QImage wide = painted({48, 24}, [](QPainter& p) { cloud::providers::paint_apple_mark(p, QRectF(0, 0, 48, 24)); });
  EXPECT_EQ(wide.pixelColor(24, 12), QColor(0, 0, 0));
  // The middle square covers columns 12 to 35, so 11 and 36 are the first columns outside it on
  // either side.
  for (int y = 0; y < 24; ++y)
    for (const int x : {0, 5, 11, 36, 42, 47}) EXPECT_EQ(wide.pixelColor(x, y).alpha(), 0) << x << "," << y;
}

TEST(ProviderMarks, BothPaintersLeaveThePainterAsTheyFoundIt) {
  // A path cut short throws while the mark is being drawn. The lambda catches it, so the loop can
  // check that the painter's state comes back on that way out too.
  const cloud::providers::MarkPainter broken = [](QPainter& p, const QRectF& r) {
    try {
      cloud::providers::fill_view_box_path(p, r, u"M0 0L1");
      ADD_FAILURE() << "the cut path read";
    } catch (const orvane_core::ValueError&) {
    }
  };
  const cloud::providers::MarkPainter marks[] = {cloud::providers::paint_google_mark, cloud::providers::paint_apple_mark,
                                                 broken};
  for (const auto& mark : marks) {
    QImage image(60, 40, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    // Pen, brush, hint and transform are all set to unusual values, so a painter that merely went
    // back to the defaults would be noticed.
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

// Lets a table row build its expected path in place, since QPainterPath has no constructor that
// takes a list of steps.
QPainterPath build(const std::function<void(QPainterPath&)>& steps) {
  QPainterPath path;
  steps(path);
  return path;
}

TEST(ProviderMarks, PathReaderFollowsTheCommandsInForce) {
  // Numbers after a complete command repeat it, except that pairs after a move become lines. Small
  // letters count from the current point, so the second curve of "c1 1 2 2 3 3 1 1 2 2 3 3" starts
  // at (3, 3) and ends at (6, 6). S mirrors the last control point: (2, 2) about (3, 3) gives (4,
  // 4).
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
         p.moveTo(0, 0), p.cubicTo(1, 1, 2, 2, 3, 3), p.cubicTo(4, 4, 5, 5, 6, 6);
       })},
      {"M0 0C1 1 2 2 3 3S5 5 6 6", build([](QPainterPath& p) {
         p.moveTo(0, 0), p.cubicTo(1, 1, 2, 2, 3, 3), p.cubicTo(4, 4, 5, 5, 6, 6);
       })},
      {"M0 0C1 1 2 2 3 3s2 2 3 3", build([](QPainterPath& p) {
         p.moveTo(0, 0), p.cubicTo(1, 1, 2, 2, 3, 3), p.cubicTo(4, 4, 5, 5, 6, 6);
       })},
      // A line leaves nothing to reflect.
      {"M0 0L1 1S2 2 3 3", build([](QPainterPath& p) { p.moveTo(0, 0), p.lineTo(1, 1), p.cubicTo(1, 1, 2, 2, 3, 3); })},
      // After the close the current point is the subpath's start again.
      {"M1 1L5 1L5 5Zl1 0", build([](QPainterPath& p) {
         p.moveTo(1, 1), p.lineTo(5, 1), p.lineTo(5, 5), p.closeSubpath(), p.lineTo(2, 1);
       })},
      // Q is no command: its numbers continue the lines.
      {"M0 0Q1 1 2 2", build([](QPainterPath& p) { p.moveTo(0, 0), p.lineTo(1, 1), p.lineTo(2, 2); })},
      {"M2.415-1.078", build([](QPainterPath& p) { p.moveTo(2.415, -1.078); })},
      {"M-.948 1.5.5 1e-2 5.,2", build([](QPainterPath& p) { p.moveTo(-0.948, 1.5), p.lineTo(0.5, 0.01), p.lineTo(5, 2); })},
      {"", QPainterPath()},
  };
  for (const Case& c : cases) {
    const QPainterPath got = _svg_path(QString::fromLatin1(c.data));
    // Stops the test on a different count, as the loop would otherwise read elements that one of
    // the paths lacks. A curve counts as three elements.
    ASSERT_EQ(got.elementCount(), c.want.elementCount()) << c.data;
    for (int e = 0; e < got.elementCount(); ++e) {
      EXPECT_EQ(got.elementAt(e).type, c.want.elementAt(e).type) << c.data << " #" << e;
      EXPECT_EQ(QPointF(got.elementAt(e)), QPointF(c.want.elementAt(e))) << c.data << " #" << e;
    }
  }
  // A group cut short, and numbers no command takes (before the first, after a close).
  for (const char* cut : {"M0 0L1 2 3", "M0 0L1L2 3", "M1", "M0 0C1 1 2 2", "M0 0h", "5 5 M0 0", "M0 0Z 5"})
    EXPECT_THROW(_svg_path(QString::fromLatin1(cut)), orvane_core::ValueError) << cut;
}

TEST(ProviderMarks, TheTokensAreThoseOfThePathExpression) {
  // Serves as the reference for the hand-written tokenizer. Characters that match neither part are
  // skipped, so "5." gives "5", and "1.5.5" splits into "1.5" and ".5" because a number takes a
  // single point.
  static const QRegularExpression expression(QStringLiteral(R"([MmCcSsLlHhVvZz]|-?\d*\.?\d+(?:e-?\d+)?)"));
  // Fragments that are awkward when joined: signs, points and exponents that may or may not grow
  // into a number with what follows, and characters that belong to no token.
  static const char* pieces[] = {"M", "z", "c", "1", "23", "-", ".", "5", "e", "E", "-.", "..", "e-", "+", " ", ",", "A", "9"};
  // The fixed start makes the same 2000 strings on each run, so a failure can be repeated.
  std::uint32_t seed = 7;
  for (int round = 0; round < 2000; ++round) {
    QString data;
    for (int k = 0; k < 12; ++k) {
      seed = seed * 1664525u + 1013904223u;
      // Drops the low bits, because in a generator that wraps at a power of two they repeat after
      // a short cycle.
      data += QLatin1String(pieces[(seed >> 8) % std::size(pieces)]);
    }
    std::vector<QString> want;
    for (auto it = expression.globalMatch(data); it.hasNext();) want.push_back(it.next().captured());
    std::vector<QString> got;
    // The tokens are views into `data`, so they are copied into strings for the comparison while
    // `data` is alive.
    for (const QStringView token : cloud::providers::_path_tokens(data)) got.push_back(token.toString());
    ASSERT_EQ(got, want) << data.toStdString();
  }
  // Passes the text as a UTF-16 literal, and shows the tokens ending up as numbers: "1.5.5 1e-2"
  // supplies the first y and then the point (0.5, 0.01).
  const QPainterPath built = _svg_path(u"M-.948 1.5.5 1e-2 5.,2");
  EXPECT_EQ(QPointF(built.elementAt(0)), QPointF(-0.948, 1.5));
  EXPECT_EQ(QPointF(built.elementAt(1)), QPointF(0.5, 0.01));
}

// Guards against a reader that stops moving forward on some mix of tokens. Such a reader would
// hang here, and a return or a ValueError both pass, while any other exception fails the test.
TEST(ProviderMarks, AMegabyteOfRandomTokensComesToAnEnd) {
  static const char* pieces[] = {"M", "m", "L", "l", "H", "h", "V", "v", "C", "c", "S", "s", "Z", "z",
                                 "1", "-2.5", ".5", "1e-2", ",", " ", "Q", "5.", "x"};
  std::uint32_t seed = 12345;
  QString data;
  data.reserve(1 << 20);
  // The length is checked before each piece is added, so the last one may run a few characters
  // past the megabyte.
  while (data.size() < (1 << 20)) {
    seed = seed * 1664525u + 1013904223u;
    data += QLatin1String(pieces[(seed >> 8) % std::size(pieces)]);
  }
  // Through and done, whichever way it ends.
  try {
    _svg_path(data);
  } catch (const orvane_core::ValueError&) {
  }
  // Random text may begin with a number, which is refused before any command. With a move in
  // front, the second run gets past that point and into the commands.
  data.prepend(QStringLiteral("M0 0"));
  try {
    _svg_path(data);
  } catch (const orvane_core::ValueError&) {
  }
  SUCCEED();
}

}  // namespace
