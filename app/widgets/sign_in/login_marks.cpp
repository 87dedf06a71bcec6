/*
 * Paints two marks whose sizes are settled at construction and reused by each paint. The wordmark
 * turns its text into a path, so that one gradient can run down through the letters. The logo
 * draws its glow first and then its pixmap over it, which it gets from the source when one was
 * given and keeps for later paints.
 */
#include "widgets/sign_in/login_marks.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <utility>

#include "widgets/controls.h"

namespace login_parts {

Wordmark::Wordmark(const QString& text, int pixel_size) : text_(text), font_(font()) {
  font_.setPixelSize(pixel_size);
  font_.setWeight(QFont::Bold);
  font_.setLetterSpacing(QFont::AbsoluteSpacing, -0.5);
  const QFontMetrics metrics(font_);
  width_ = metrics.horizontalAdvance(text_);
  ascent_ = metrics.ascent();
  setFixedSize(width_ + 24, metrics.height() + 8);
}

void Wordmark::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing, true);
  QPainterPath path;
  // addText takes the left end of the baseline, hence the ascent below the 4 px top margin. The
  // constructor's metrics must come from this same font, or the letters would not fit the fixed
  // size.
  path.addText(QPointF((width() - width_) / 2.0, 4.0 + ascent_), font_, text_);
  QLinearGradient fill(QPointF(0, 4), QPointF(0, height() - 4));
  fill.setColorAt(0.0, QColor(0xFF, 0xFF, 0xFF));
  fill.setColorAt(1.0, QColor(0xC8, 0xC8, 0xCE));
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  p.drawPath(path);
}

LogoMark::LogoMark(const QPixmap& pixmap) : LogoMark(pixmap, SIZE) {}

LogoMark::LogoMark(Source source) : LogoMark(std::move(source), SIZE) {}

LogoMark::LogoMark(const QPixmap& pixmap, int side) : pixmap_(pixmap), side_(side) {
  setFixedSize(side_ + 56, side_ + 56);
}

// Starts from a null pixmap, so an empty source leaves the glow alone.
LogoMark::LogoMark(Source source, int side) : LogoMark(QPixmap(), side) { source_ = std::move(source); }

void LogoMark::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setRenderHint(QPainter::SmoothPixmapTransform, true);
  const QPointF centre(width() / 2.0, height() / 2.0);
  const double radius = width() * 0.5;
  QRadialGradient glow(centre, radius);
  const QColor white(0xFF, 0xFF, 0xFF);
  glow.setColorAt(0.0, controls::rgba(white, 26));
  glow.setColorAt(0.55, controls::rgba(white, 8));
  glow.setColorAt(1.0, controls::rgba(white, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(glow);
  p.drawEllipse(centre, radius, radius);
  // The exchange empties source_ before the call, so the source is asked once even if it returns a
  // null pixmap, and whatever it captured is released afterwards.
  if (source_) pixmap_ = std::exchange(source_, nullptr)();
  if (pixmap_.isNull()) return;
  const double side = side_;
  const QRectF target(centre.x() - side / 2.0, centre.y() - side / 2.0, side, side);
  p.drawPixmap(target, pixmap_, QRectF(pixmap_.rect()));
}

}  // namespace login_parts
