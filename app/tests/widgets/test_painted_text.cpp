// A painted text's heights: one measured without a layout, at width after width, is the height
// a fresh text lays out at each of them.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include "widgets/painted_text.h"

namespace {

TEST(PaintedText, MeasuredHeightsAtChangingWidthsAreThoseOfAFreshLayout) {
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
  for (int w = 260; w >= 40; w -= 1) widths.push_back(w);
  for (int w = 40; w <= 260; w += 7) widths.push_back(w);
  for (int w : {90, 200, 91, 89, 199, 201, 60}) widths.push_back(w);
  for (const QString& text : texts) {
    SCOPED_TRACE(text.toStdString());
    const PaintedText measured(text, font, true);
    for (const int w : widths) {
      const PaintedText fresh(text, font, true);
      ASSERT_EQ(measured.measure_height(w), fresh.height_for_width(w)) << w;
    }
  }
}

}  // namespace
