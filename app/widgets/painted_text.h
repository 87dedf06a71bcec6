// A text painted straight onto its widget instead of living in a label of its own: one line, or
// words wrapped to a width, in one font. It measures and paints through one cached text layout
// per width, so a card or row repeated hundreds of times costs no widget per text. The colour is
// given at each paint, so a theme change needs only a repaint.
#pragma once

#include <QColor>
#include <QFont>
#include <QLayoutItem>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTextLayout>

#include <memory>
#include <optional>

class QPainter;

// A copy of `base` at `px` pixels and, when given, `weight`: the fonts painted texts are drawn in.
QFont sized_font(const QFont& base, int px, std::optional<QFont::Weight> weight = std::nullopt);

class PaintedText {
 public:
  PaintedText() = default;
  PaintedText(QString text, QFont font, bool wrap);
  PaintedText(const PaintedText& other);
  PaintedText& operator=(const PaintedText& other);
  PaintedText(PaintedText&&) noexcept = default;
  PaintedText& operator=(PaintedText&&) noexcept = default;
  ~PaintedText();

  const QString& text() const { return text_; }
  const QFont& font() const { return font_; }
  bool wraps() const { return wrap_; }
  void set_text(QString text);
  // Wrapped text breaks at word boundaries; with this on, a word wider than the whole line is
  // broken where the line ends instead of running past it.
  void set_break_long_words(bool on);
  bool breaks_long_words() const { return break_long_words_; }

  // A line of text: its width and height as a label would ask for them.
  QSize natural_size() const;
  // The height the text takes at `width`: wrapped text breaks into lines there.
  int height_for_width(int width) const;
  // The same height without keeping a layout: for measuring many texts that are not on screen.
  // A text that fits on one line needs no layout; its width is measured once.
  int measure_height(int width) const;
  // The horizontal advance of the text on one line, in whole pixels, measured once.
  int advance() const;

  // Paints from the top left of `rect`: wrapped at its width, or one line cut with "…" when
  // the line is wider than the rect and `elide` is set.
  void paint(QPainter& painter, const QRect& rect, const QColor& color, bool elide = false) const;
  // One line at the left of `box`, centred on its height, placed to the sub-pixel: for a text
  // that moves with a painted shape. Never wrapped or cut.
  void paint_line(QPainter& painter, const QRectF& box, const QColor& color) const;
  // The text as a screen reader should hear it: without the invisible wrap points.
  QString spoken() const;
  // The lines a wrapped text is painted in at `width`, each as it stands in the text.
  QStringList lines(int width) const;

 private:
  const QTextLayout& layout_for(int width) const;
  // One line painted where QPainter::drawText(box, AlignLeft | AlignVCenter) puts it, from a
  // layout kept between paints: a repaint does not shape the text again.
  void paint_kept_line(QPainter& painter, const QRectF& box, const QString& shown) const;
  const QString& elided_to(int width) const;

  QString text_;
  QFont font_;
  bool wrap_ = false;
  bool break_long_words_ = false;
  void forget_measures();

  mutable int layout_width_ = -1;
  mutable int layout_height_ = 0;
  mutable std::unique_ptr<QTextLayout> layout_;
  struct KeptLine;
  mutable std::shared_ptr<const KeptLine> line_;
  mutable int elided_width_ = -1;
  mutable QString elided_;
  // Width-free measures, kept until the text changes: a list measures its cards at every width.
  mutable QSize natural_;
  mutable int advance_ = -1;  // the width of the text on one line
  mutable int line_height_ = -1;
  // The widths at which the last text measured over several lines breaks the same, and its height.
  mutable int breaks_from_ = -1;
  mutable int breaks_to_ = -1;
  mutable int breaks_height_ = 0;
};

// One painted text as an item of a layout: it takes the place a label would, answers its height
// for a width from the text's cached layout, and is painted by the widget that owns the layout
// at the geometry the layout gave it. Wrapped text takes any width and grows downward.
class PaintedTextItem : public QLayoutItem {
 public:
  PaintedTextItem(PaintedText text, QColor color);

  const PaintedText& text() const { return text_; }
  const QColor& color() const { return color_; }
  void set_color(const QColor& color) { color_ = color; }
  void paint(QPainter& painter) const;

  QSize sizeHint() const override;
  QSize minimumSize() const override;
  QSize maximumSize() const override;
  Qt::Orientations expandingDirections() const override;
  bool isEmpty() const override { return false; }
  void setGeometry(const QRect& rect) override { rect_ = rect; }
  QRect geometry() const override { return rect_; }
  bool hasHeightForWidth() const override { return text_.wraps(); }
  int heightForWidth(int width) const override { return text_.height_for_width(width); }

 private:
  PaintedText text_;
  QColor color_;
  QRect rect_;
};
