// The painted parts of the quick-search overlay: value pills whose values roll in while their
// width glides, the popping mode chip, the row list under a gliding highlight, the bare search
// line with its faint completion, the lens mark, the frosted panel and the key legend. They
// hold only what the overlay hands them and paint from the theme read at each paint.
#pragma once

#include <QLineEdit>
#include <QPoint>
#include <QPointer>
#include <QStaticText>
#include <QVariantAnimation>
#include <QWidget>
#include <optional>
#include <utility>
#include <vector>

#include "rules/spotlight_search.h"
#include "look/theme.h"

class QPainter;

namespace spotlight {

// A magnifying glass centred on `center`, reaching 1.25 × radius each way, drawn with the
// painter's pen and brush as they are.
void paint_lens(QPainter& painter, QPointF center, double radius);

// ---- ValuePill --------------------------------------------------------------------------

struct PillOptions {
  QString label{};                     // caption before the value
  std::optional<QString> color{};      // the dot's colour; set = present and not empty
  QPoint direction{0, 1};              // where the new value comes from: (0, 1) below, (1, 0) right
  bool on = true;                      // accent tint and full-strength text
  bool animate = true;
};

class ValuePill : public QWidget {
  Q_OBJECT
 public:
  static constexpr int HEIGHT = 30;
  static constexpr int ROLL_MS = 200;
  static constexpr int GLIDE_LIMIT = 400;  // px: a larger change of width jumps

  explicit ValuePill(QWidget* parent = nullptr);

  // Nothing when the text, colour and state are those shown; else refits the width and rolls
  // the old value out while the new one rolls in (at once without animate or a value before).
  void set_value(const QString& text, const PillOptions& options = {});
  const QString& text() const { return text_; }

  // Open to the tests.
  double t() const { return t_; }
  const QString& old_text() const { return old_; }
  QPointer<QVariantAnimation> roll_animation() const { return anim_; }
  QPointer<QVariantAnimation> width_animation() const { return width_anim_; }
  void _tick(double value);
  QFont _font() const;
  // The width the value wants: its caption and text, the insets and the dot, at least 64.
  int wanted_width() const;

 signals:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void _fit();
  static bool is_set(const std::optional<QString>& color) { return color && !color->isEmpty(); }

  QString text_, old_;
  QStaticText text_glyphs_, old_glyphs_;  // laid out once per value, not at every frame
  std::optional<QString> color_, old_color_;
  QString label_;
  QPoint dir_{0, 1};
  double t_ = 1.0;
  bool on_ = true;
  QPointer<QVariantAnimation> anim_;
  QPointer<QVariantAnimation> width_anim_;
};

// ---- ModeChip ---------------------------------------------------------------------------

class ModeChip : public QWidget {
  Q_OBJECT
 public:
  static constexpr int HEIGHT = 28;
  static constexpr int POP_MS = 260;

  explicit ModeChip(QWidget* parent = nullptr);

  // Shows the chip at the text's width + 22 and pops it in again, whatever it showed.
  void show_text(const QString& text);
  // The text while the chip is on screen; empty while it or a container is hidden.
  QString text() const { return isVisible() ? text_ : QString(); }

  double pop() const { return pop_; }
  QPointer<QVariantAnimation> pop_animation() const { return anim_; }
  void _tick(double value);
  QFont _font() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
  double pop_ = 1.0;
  QPointer<QVariantAnimation> anim_;
};

// ---- RowList ----------------------------------------------------------------------------

class RowList : public QWidget {
  Q_OBJECT
 public:
  static constexpr int ROW_H = 46;
  static constexpr int MAX_ROWS = 7;
  static constexpr int FADE_MS = 150;
  static constexpr int GLIDE_MS = 140;

  explicit RowList(QWidget* parent = nullptr);

  using QWidget::move;  // move(int) below moves the highlight, not the widget

  void set_rows(std::vector<Row> rows);
  const std::vector<Row>& rows() const { return rows_; }
  int wanted_height() const;
  // The highlight `step` rows on, wrapping at both ends.
  void move(int step);
  // Row `index` (clamped) current, the window scrolled to it and the highlight gliding there.
  void select(int index);

  int current = 0;

  // Open to the tests.
  int top() const { return top_; }
  double highlight() const { return hl_; }
  double shown() const { return shown_; }
  QPointer<QVariantAnimation> glide_animation() const { return hl_anim_; }
  QPointer<QVariantAnimation> fade_animation() const { return fade_anim_; }
  void _fade_to(double value);
  void _glide(double value);
  std::optional<int> _row_at(double y) const;
  static void _paint_glyph(QPainter& painter, const QString& glyph, const QRectF& rect, const theme::ThemeTokens& t);

 signals:
  void activated(int index);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<Row> rows_;
  double hl_ = 0.0;
  QPointer<QVariantAnimation> hl_anim_;
  int top_ = 0;
  double shown_ = 1.0;
  QPointer<QVariantAnimation> fade_anim_;
};

// ---- SearchLine and Lens ----------------------------------------------------------------

class SearchLine : public QLineEdit {
  Q_OBJECT
 public:
  static inline const QString SHEET =
      QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0px; }");

  explicit SearchLine(QWidget* parent = nullptr);

  // Drawn faintly after the text while the cursor stands at its end and nothing is selected.
  // Writing it does not repaint.
  QString ghost;
  // Where the ghost is drawn, or nothing when it is not.
  std::optional<QRect> ghost_rect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

class Lens : public QWidget {
  Q_OBJECT
 public:
  explicit Lens(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// ---- GlassPanel and KeysHint ------------------------------------------------------------

class GlassPanel : public QWidget {
  Q_OBJECT
 public:
  static constexpr double RADIUS = 18.0;
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

class KeysHint : public QWidget {
  Q_OBJECT
 public:
  static constexpr int HEIGHT = 24;
  using Keys = std::vector<std::pair<QString, QString>>;  // (keys, word)

  explicit KeysHint(QWidget* parent = nullptr);

  void set_keys(Keys keys);
  const Keys& keys() const { return keys_; }
  QFont _font(bool bold) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Keys keys_;
};

}  // namespace spotlight
