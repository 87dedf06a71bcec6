// What a page answers so that the hand-off overlay can play it away into the app: a picture of
// its content, its backdrop and rings painted on request, and where its card sits.
#pragma once

#include <QPainter>
#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <QSize>

#include <cmath>
#include <optional>

struct HandOffPicture {
  QPixmap page;  // the page's content alone: transparent where the backdrop shows, no rings
  QRectF rings;  // where the rings go, in page coordinates; empty for a page without rings
  QRectF rings_reach;  // all that painting them touches; empty when the page does not say
};

class HandOffPage {
 public:
  virtual ~HandOffPage() = default;

  virtual HandOffPicture hand_off_picture() = 0;
  // Opaque over the whole of `rect`: the hand-off paints nothing beneath it.
  virtual void paint_backdrop(QPainter& painter, const QRectF& rect) = 0;
  // fill: seconds since the overlay started while the rings fill; none paints them as they are.
  virtual void paint_rings(QPainter& painter, const QRectF& rect, std::optional<double> fill) = 0;
  virtual QPointF hand_off_card_centre() const = 0;
};

// The device-pixel size of a page's picture; rounding, not truncation, so a 603 px side at 1.5
// gives 904 and the picture covers the page's last row.
inline QSize hand_off_size(QSize logical, double ratio) {
  return {static_cast<int>(std::nearbyint(logical.width() * ratio)),
          static_cast<int>(std::nearbyint(logical.height() * ratio))};
}
