// A painted text's heights: one measured without a layout, at width after width, is the height
// a fresh text lays out at each of them. A line painted from its kept layout is the line
// QPainter::drawText paints.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <functional>

#include "widgets/painted_text.h"

namespace {

TEST(PaintedText, MeasuredHeightsAtChangingWidthsAreThoseOfAFreshLayout) {
  // Both sides use the same font, so a difference in height can come only from the way it was
  // reached.
  const QFont font = sized_font(QGuiApplication::font(), 13, QFont::DemiBold);
  const QString texts[] = {
      QStringLiteral("Call Anna"),
      QStringLiteral("A title long enough to wrap onto a second line and, narrower, a third one too"),
      QStringLiteral("Read https://example.com/reports/2026/q1?team=north&view=full today"),
      QStringLiteral("First line.\nSecond paragraph that runs on for a while longer."),
      QString(60, QLatin1Char('x')),
  };
  // Down a pixel at a time, then up, then jumping both ways.
  std::vector<int> widths;
  // Gives 221 widths going down and 32 going up in steps of 7, followed by the jumps. A result
  // remembered from a neighbouring width is most likely to be reused wrongly where a line break
  // appears or disappears.
  for (int w = 260; w >= 40; w -= 1) widths.push_back(w);
  for (int w = 40; w <= 260; w += 7) widths.push_back(w);
  for (int w : {90, 200, 91, 89, 199, 201, 60}) widths.push_back(w);
  for (const QString& text : texts) {
    SCOPED_TRACE(text.toStdString());
    // One object answers for all the widths, so whatever it keeps from an earlier one is put to
    // the test.
    const PaintedText measured(text, font, true);
    for (const int w : widths) {
      // Built anew for each width, so it has nothing remembered and its height can serve as the
      // reference.
      const PaintedText fresh(text, font, true);
      ASSERT_EQ(measured.measure_height(w), fresh.height_for_width(w)) << w;
    }
  }
}

// Gives both ways of drawing the same blank canvas and the same antialiasing, so that the images
// can be compared pixel by pixel.
QImage line_image(const std::function<void(QPainter&)>& draw) {
  QImage image(220, 40, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  draw(p);
  return image;
}

TEST(PaintedText, ALinePaintedTwiceIsTheLineDrawTextPaints) {
  // Covers accents, a right-to-left script, an emoji, blanks at the end, the empty text, a line
  // break and a tab: cases where a shortcut past QPainter::drawText would show first.
  const char* texts[] = {"1h 15m", "Jan 21, 5:00 PM", "Gå på ski ✓", "שלום עולם", "a  b ", "", "😀 x",
                         "two\nlines", "tab\there", "A title far too long to fit in the box it is given here"};
  for (const int px : {11, 13, 17}) {
    for (const bool strike : {false, true}) {
      QFont font = sized_font(QGuiApplication::font(), px, QFont::DemiBold);
      font.setStrikeOut(strike);
      for (const char* raw : texts) {
        const QString text = QString::fromUtf8(raw);
        // Made outside the loops over boxes and eliding, so a layout kept for one box is also met
        // by the following ones and must not be used with the wrong width.
        const PaintedText painted(text, font, false);
        for (const QRect box : {QRect(3, 4, 200, 18), QRect(2, 5, 60, 15), QRect(1, 1, 200, 31), QRect(4, 6, 30, 11)}) {
          for (const bool elide : {false, true}) {
            SCOPED_TRACE(testing::Message() << raw << " px " << px << " strike " << strike << " box " << box.width()
                                            << "x" << box.height() << " elide " << elide);
            // The cut is made here with plain font metrics, so the eliding done by paint() is
            // compared with an independent one.
            const QString shown = elide ? QFontMetrics(font).elidedText(text, Qt::ElideRight, box.width()) : text;
            const QImage want = line_image([&](QPainter& p) {
              p.setPen(Qt::white);
              p.setFont(font);
              p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, shown);
            });
            // The second paint comes from what the first kept.
            for (int round = 0; round < 2; ++round)
              ASSERT_EQ(line_image([&](QPainter& p) { painted.paint(p, box, Qt::white, elide); }), want) << round;
            // paint_line() gets the whole text, with no eliding, at a position that is not on
            // whole pixels. A version that rounded 0.25 or 0.5 away would shift the antialiased
            // edges.
            ASSERT_EQ(line_image([&](QPainter& p) { painted.paint_line(p, QRectF(box).translated(0.25, 0.5), Qt::white); }),
                      line_image([&](QPainter& p) {
                        p.setPen(Qt::white);
                        p.setFont(font);
                        p.drawText(QRectF(box).translated(0.25, 0.5), Qt::AlignLeft | Qt::AlignVCenter, text);
                      }));
          }
        }
      }
    }
  }
}

}  // namespace
