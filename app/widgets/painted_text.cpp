#include "widgets/painted_text.h"

#include <QColor>
#include <QWidget>
#include <QFontMetrics>
#include <QHash>
#include <QPaintDevice>
#include <QPainter>
#include <QRect>
#include <QStringList>
#include <QTextLine>
#include <QTextOption>

#include <algorithm>
#include <utility>
#include <climits>
#include <cmath>

namespace {

constexpr QChar SOFT_BREAK(0x200B);
// Room beyond a line's width or advance for its last glyph's overhang, which the breaking counts.
constexpr int OVERHANG = 3;

// Lays `text` out into `layout` at `width` and answers its height, line under line from the
// top, as a word-wrapping label places them.
int lay_out(QTextLayout& layout, int width, bool break_long_words = false) {
  QTextOption option(Qt::AlignLeft | Qt::AlignTop);
  option.setWrapMode(break_long_words ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::WordWrap);
  layout.setTextOption(option);
  layout.setCacheEnabled(true);
  layout.beginLayout();
  qreal y = 0;
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(std::max(1, width));
    line.setPosition(QPointF(0, y));
    y += line.height();
  }
  layout.endLayout();
  return static_cast<int>(std::ceil(y));
}

// A text layout breaks a line only at a line separator: each line feed becomes one, so an empty
// line between paragraphs stays, as in a label.
QString laid_text(const QString& text) {
  QString out = text;
  out.replace(QChar('\n'), QChar::LineSeparator);
  return out;
}

bool one_line(const QString& text) { return !text.contains(QChar('\n')) && !text.contains(QChar::LineSeparator); }

// One line without what QPainter::drawText treats apart: tabs and its multi-length separator.
bool plain_line(const QString& text) {
  return one_line(text) && !text.contains(QChar('\t')) && !text.contains(QChar(ushort(0x9c)));
}

// One line through each laid line, a third of the ascent above its baseline, rounded to a pixel row.
void strike_out(QPainter& painter, const QTextLayout& layout, const QPointF& origin, const QColor& color) {
  const qreal thickness = std::max<qreal>(1.0, std::round(QFontMetricsF(layout.font()).lineWidth()));
  for (int i = 0; i < layout.lineCount(); ++i) {
    const QTextLine line = layout.lineAt(i);
    const qreal row = std::round(line.y() + line.ascent() - line.ascent() / 3.0);
    const qreal left = std::floor(origin.x() + line.x());
    const qreal right = std::floor(origin.x() + line.x() + line.naturalTextWidth());
    painter.fillRect(QRectF(left, origin.y() + row, right - left, thickness), color);
  }
}

}  // namespace

struct PaintedText::KeptLine {
  QString shown;
  int dpi = 0;
  QTextLayout layout;
  qreal height = 0;  // unrounded, as drawText centres it
  qreal width = 0;
};

PaintedText::PaintedText(QString text, QFont font, bool wrap) : text_(std::move(text)), font_(std::move(font)), wrap_(wrap) {}

// A copy keeps the measures that depend on the text and font alone, not the layout of a width.
PaintedText::PaintedText(const PaintedText& other)
    : text_(other.text_),
      font_(other.font_),
      wrap_(other.wrap_),
      break_long_words_(other.break_long_words_),
      natural_(other.natural_),
      advance_(other.advance_),
      line_height_(other.line_height_),
      breaks_from_(other.breaks_from_),
      breaks_to_(other.breaks_to_),
      breaks_height_(other.breaks_height_) {}

PaintedText& PaintedText::operator=(const PaintedText& other) {
  if (this != &other) {
    text_ = other.text_;
    font_ = other.font_;
    wrap_ = other.wrap_;
    break_long_words_ = other.break_long_words_;
    forget_measures();
    natural_ = other.natural_;
    advance_ = other.advance_;
    line_height_ = other.line_height_;
    breaks_from_ = other.breaks_from_;
    breaks_to_ = other.breaks_to_;
    breaks_height_ = other.breaks_height_;
  }
  return *this;
}

PaintedText::~PaintedText() = default;

void PaintedText::set_text(QString text) {
  if (text == text_) return;
  text_ = std::move(text);
  forget_measures();
}

void PaintedText::set_break_long_words(bool on) {
  if (on == break_long_words_) return;
  break_long_words_ = on;
  forget_measures();
}

void PaintedText::forget_measures() {
  layout_.reset();
  line_.reset();
  elided_width_ = -1;
  elided_.clear();
  layout_width_ = -1;
  natural_ = QSize();
  advance_ = -1;
  line_height_ = -1;
  breaks_from_ = -1;
  breaks_to_ = -1;
}

QSize PaintedText::natural_size() const {
  if (!natural_.isValid()) {
    const QFontMetrics metrics(font_);
    natural_ = metrics.boundingRect(QRect(0, 0, 2000, 2000), Qt::AlignLeft | Qt::AlignVCenter, text_).size();
  }
  return natural_;
}

int PaintedText::measure_height(int width) const {
  if (!wrap_) return natural_size().height();
  if (layout_ && layout_width_ == width) return layout_height_;
  // Most texts fit on one line: that needs no layout. Short of the overhang, the layout decides.
  if (one_line(text_) && advance() <= width - OVERHANG) {
    if (line_height_ < 0) {
      // One line's height per font, measured once: the GUI thread alone paints.
      static QHash<QString, int> line_heights;
      const QString key = font_.key();
      auto it = line_heights.constFind(key);
      if (it == line_heights.constEnd()) {
        QTextLayout probe(QStringLiteral("x"), font_);
        it = line_heights.insert(key, lay_out(probe, width));
      }
      line_height_ = *it;
    }
    return line_height_;
  }
  // Narrower, down to its longest line, the text breaks where it broke at the last width.
  if (width >= breaks_from_ && width <= breaks_to_) return breaks_height_;
  QTextLayout layout(laid_text(text_), font_);
  breaks_height_ = lay_out(layout, width, break_long_words_);
  qreal widest = 0;
  for (int i = 0; i < layout.lineCount(); ++i) widest = std::max(widest, layout.lineAt(i).naturalTextWidth());
  breaks_to_ = width;
  breaks_from_ = std::min(width, static_cast<int>(std::ceil(widest)) + OVERHANG);
  return breaks_height_;
}

int PaintedText::advance() const {
  if (advance_ < 0) advance_ = QFontMetrics(font_).horizontalAdvance(text_);
  return advance_;
}

const QTextLayout& PaintedText::layout_for(int width) const {
  if (!layout_ || layout_width_ != width) {
    if (!layout_) {
      // The strike-out is drawn apart, on whole pixels as a label draws it. A font without one is
      // used as it is: a changed copy would look its engines up again.
      QFont plain = font_;
      if (plain.strikeOut()) plain.setStrikeOut(false);
      layout_ = std::make_unique<QTextLayout>(laid_text(text_), plain);
    }
    layout_height_ = lay_out(*layout_, width, break_long_words_);
    layout_width_ = width;
  }
  return *layout_;
}

int PaintedText::height_for_width(int width) const {
  if (!wrap_) return natural_size().height();
  layout_for(width);
  return layout_height_;
}

void PaintedText::paint(QPainter& painter, const QRect& rect, const QColor& color, bool elide) const {
  painter.save();
  painter.setPen(color);
  painter.setFont(font_);
  if (wrap_) {
    const QTextLayout& layout = layout_for(rect.width());
    layout.draw(&painter, rect.topLeft());
    if (font_.strikeOut()) strike_out(painter, layout, rect.topLeft(), color);
  } else {
    paint_kept_line(painter, QRectF(rect), elide ? elided_to(rect.width()) : text_);
  }
  painter.restore();
}

const QString& PaintedText::elided_to(int width) const {
  if (elided_width_ != width) {
    elided_ = QFontMetrics(font_).elidedText(text_, Qt::ElideRight, width);
    elided_width_ = width;
  }
  return elided_;
}

void PaintedText::paint_kept_line(QPainter& painter, const QRectF& box, const QString& shown) const {
  if (painter.layoutDirection() != Qt::LeftToRight || !plain_line(shown)) {
    painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, shown);
    return;
  }
  const int dpi = painter.device() ? painter.device()->logicalDpiY() : 0;
  if (!line_ || line_->shown != shown || line_->dpi != dpi) {
    auto kept = std::make_shared<KeptLine>();
    kept->shown = shown;
    kept->dpi = dpi;
    kept->layout.setText(shown);
    kept->layout.setFont(painter.font());  // as the painter holds it for its device
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::ManualWrap);
    option.setTextDirection(Qt::LeftToRight);
    kept->layout.setTextOption(option);
    kept->layout.setCacheEnabled(true);
    kept->layout.beginLayout();
    QTextLine line = kept->layout.createLine();
    line.setLineWidth(0);
    line.setPosition(QPointF(0, 0));
    kept->layout.endLayout();
    kept->height = line.ascent() + line.descent();
    kept->width = line.naturalTextWidth();
    line_ = std::move(kept);
  }
  const qreal y = box.y() + (box.height() - line_->height) / 2;
  // drawText clips only a line that overflows its box.
  if (!box.contains(QRectF(box.x(), y, line_->width, line_->height))) painter.setClipRect(box, Qt::IntersectClip);
  line_->layout.draw(&painter, QPointF(box.x(), y));
}

QStringList PaintedText::lines(int width) const {
  if (!wrap_) return {text_};
  const QTextLayout& layout = layout_for(width);
  QStringList out;
  for (int i = 0; i < layout.lineCount(); ++i) {
    const QTextLine line = layout.lineAt(i);
    out << layout.text().mid(line.textStart(), line.textLength());
  }
  return out;
}

void PaintedText::paint_line(QPainter& painter, const QRectF& box, const QColor& color) const {
  painter.save();
  painter.setPen(color);
  painter.setFont(font_);
  paint_kept_line(painter, box, text_);
  painter.restore();
}

QString PaintedText::spoken() const {
  QString out = text_;
  out.remove(SOFT_BREAK);
  return out;
}

QFont sized_font(const QFont& base, int px, std::optional<QFont::Weight> weight) {
  QFont f = base;
  f.setPixelSize(px);
  if (weight) f.setWeight(*weight);
  return f;
}

PaintedTextItem::PaintedTextItem(PaintedText text, QColor color)
    : QLayoutItem(Qt::AlignLeft | Qt::AlignTop), text_(std::move(text)), color_(std::move(color)) {}

void PaintedTextItem::paint(QPainter& painter) const { text_.paint(painter, rect_, color_); }

QSize PaintedTextItem::sizeHint() const {
  const QSize natural = text_.natural_size();
  return text_.wraps() ? QSize(natural.width(), text_.height_for_width(natural.width())) : natural;
}

QSize PaintedTextItem::minimumSize() const {
  // A wrapped text fits any width; one line keeps its own.
  return text_.wraps() ? QSize(0, text_.natural_size().height()) : text_.natural_size();
}

QSize PaintedTextItem::maximumSize() const {
  return text_.wraps() ? QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX) : text_.natural_size();
}

Qt::Orientations PaintedTextItem::expandingDirections() const {
  return text_.wraps() ? Qt::Horizontal : Qt::Orientations();
}
