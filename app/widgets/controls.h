// The small hand-painted controls and what they share: colour reading and blending, the eased
// hover level, the capsule chip, the round icon and chevron buttons, the progress bar and the
// wrapping flow layout. Every fill and outline is one antialiased path (a style sheet's rounded
// border is drawn in segments and notches at the corners when translucent), and every paint
// reads the theme tokens anew, so a theme switch shows at the next repaint.
#pragma once

#include <QAbstractButton>
#include <QPainter>
#include <QColor>
#include <QEnterEvent>
#include <QLayout>
#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QVariantAnimation>
#include <optional>

#include "look/anim.h"

namespace controls {

// A theme colour text (rgba(...) or a Qt colour name) as a colour; white at alpha 40 when it
// does not read. A given alpha (a fraction, clamped to 0..1) replaces the text's own.
QColor _color(const QString& value, std::optional<double> alpha = std::nullopt);
// The colour with its alpha replaced by `alpha` on the 0..255 scale: clamped in double, then
// truncated toward zero; NaN gives 0. A text is read with _color first.
QColor rgba(const QColor& color, double alpha);
QColor rgba(const QString& color, double alpha);
// Channel-by-channel blend, alpha included, t clamped to 0..1, halves rounded to even.
QColor _lerp(const QColor& a, const QColor& b, double t);
// The contrast ratio of two opaque colours, from their relative luminance (1 to 21).
double contrast(const QColor& a, const QColor& b);
// `ink` as text on the opaque `ground`: mixed toward `text` just enough to reach `ratio`, or
// `ink` itself when it already does (a list colour stays as stored wherever it reads).
QColor readable(const QColor& ink, const QColor& ground, const QColor& text, double ratio = 3.0);
// How many glass panels lie under text painted on `widget`: it and each of its ancestors that
// carries glass_paint::PANEL_PROPERTY.
int glass_depth(const QWidget* widget);
// A secondary ink painted on `widget` in the current theme and look: on the glass look mixed
// toward the text colour until it reads 3:1 on the glass under it (glass_paint::on_glass);
// the minimal look keeps it.
QColor glass_ink(const QColor& ink, const QWidget* widget);

}  // namespace controls

// The eased hover level (0..1) of a painted widget, which drives it from enterEvent and
// leaveEvent and blends its painting with level().
class HoverLevel {
 public:
  // Turns WA_Hover on for `widget`, which owns the animations and is repainted at each step.
  explicit HoverLevel(QWidget* widget);
  double level() const { return level_; }
  // Eases from the level reached to `target` over `duration`, stopping the previous easing.
  void animate_to(double target, int duration = anim::SNAP);
  // Sets the level at once, stopping any easing (for owners that show a state without motion).
  void set(double level);
  QPointer<QVariantAnimation> animation() const { return anim_; }
  bool easing() const { return anim::running(anim_); }

 private:
  QWidget* widget_;
  double level_ = 0.0;
  QPointer<QVariantAnimation> anim_;
};

// A widget class whose hover level eases in when the pointer enters and out when it leaves.
template <class Base>
class Hovering : public Base {
 public:
  using Base::Base;
  HoverLevel& hover() { return hover_; }

 protected:
  void enterEvent(QEnterEvent* event) override {
    hover_.animate_to(1.0);
    Base::enterEvent(event);
  }
  void leaveEvent(QEvent* event) override {
    hover_.animate_to(0.0);
    Base::leaveEvent(event);
  }

  HoverLevel hover_{this};
};

// A checkable capsule with a text; reached by Tab, never focused by a click.
class ChipButton : public Hovering<QPushButton> {
  Q_OBJECT
 public:
  static constexpr int HEIGHT = 32;
  // A height of 0 means HEIGHT.
  explicit ChipButton(const QString& text = QString(), QWidget* parent = nullptr, int height = 0);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  void setText(const QString& text);
  // Measures and paints the text: the widget's font at 13 px, DemiBold.
  QFont _font() const;
  double corner_radius() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int height_;
};

// A round button with a drawn glyph: "plus", or three dots for anything else.
class RoundIconButton : public Hovering<QAbstractButton> {
  Q_OBJECT
 public:
  explicit RoundIconButton(const QString& glyph = QStringLiteral("plus"), int size = 28, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString glyph_;
};

// The disclosure chevron: right when collapsed, down when expanded. A click changes nothing;
// the owner answers `clicked` with set_expanded.
class ChevronButton : public Hovering<QAbstractButton> {
  Q_OBJECT
 public:
  explicit ChevronButton(bool expanded = true, QWidget* parent = nullptr);
  // Turns from the angle reached; without `animate` it jumps and stops a running turn.
  void set_expanded(bool expanded, bool animate = true);
  double open_level() const { return open_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double open_;
  QPointer<QVariantAnimation> open_anim_;
};

// A thin rounded bar from 0 to 100, transparent for the mouse. Without a colour it takes the
// current theme's accent at each paint.
class ProgressBar : public QWidget {
  Q_OBJECT
 public:
  explicit ProgressBar(const QString& color = QString(), QWidget* parent = nullptr);
  // Truncated toward zero, then clamped to 0..100.
  void set_value(double value);
  int value() const { return value_; }
  // The track and the fill of `value` percent in `rect`, for owners that paint a bar themselves.
  static void paint_bar(QPainter& painter, const QRectF& rect, int value, const QString& color);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int value_ = 0;
  QString color_;
};

// Places its items left to right and wraps, each at its size hint; reports a height for every
// width and a minimum only as wide as the widest item. Deletes the items it still holds.
class FlowLayout : public QLayout {
 public:
  explicit FlowLayout(QWidget* parent = nullptr, int h_spacing = 10, int v_spacing = 2);
  ~FlowLayout() override;

  void addItem(QLayoutItem* item) override;
  int count() const override;
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override;
  bool hasHeightForWidth() const override;
  int heightForWidth(int width) const override;
  void setGeometry(const QRect& rect) override;
  QSize sizeHint() const override;
  QSize minimumSize() const override;

  // The placement walk; moves the items only with `apply`. Answers the height used.
  int _layout(const QRect& rect, bool apply) const;

 private:
  QList<QLayoutItem*> items_;
  int h_;
  int v_;
};
