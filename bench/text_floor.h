// The floor the painted widgets are measured beside: a bare widget that draws its text with
// QPainter::drawText on no background (translucent, as the painted layers are), with no sheet.
// A benchmark renders as many of them as it paints items, into the same image, in the same
// iteration, and reports the ratio.
#pragma once

#include <QPainter>
#include <QWidget>
#include <chrono>

namespace bench_floor {

class TextFloor : public QWidget {
 public:
  TextFloor(const QString& text, QSize size, Qt::Alignment alignment = Qt::AlignVCenter)
      : text_(text), alignment_(alignment) {
    setAttribute(Qt::WA_TranslucentBackground, true);
    resize(size);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setPen(QColor(245, 245, 247));
    p.drawText(QRectF(rect()).adjusted(13, 0, -13, 0), alignment_, text_);
  }

 private:
  QString text_;
  Qt::Alignment alignment_;
};

using Clock = std::chrono::steady_clock;

inline double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace bench_floor
