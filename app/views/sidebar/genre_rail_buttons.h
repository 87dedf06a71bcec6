// The sidebar's painted buttons: the five destinations (an eased accent pill that follows the
// checked state, a hover wash, an icon, the label and a count) and the New List row (a plus on
// an accent disc). Both carry the entrance step the sidebar writes.
#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QRectF>
#include <QVariantAnimation>

#include "widgets/controls.h"

class QPainter;

namespace genre_rail {

// A sidebar button's entrance step: 1.0 (drawn as always) until the entrance writes it.
class RailButton : public Hovering<QAbstractButton> {
  Q_OBJECT
 public:
  using Hovering<QAbstractButton>::Hovering;
  double pop() const { return pop_; }
  // Repaints.
  void set_pop(double pop);

 protected:
  // Antialiasing on and the entrance step applied; answers the body, inset 2 px left and right
  // and 1 px top and bottom, that every sidebar item paints in.
  QRectF begin_paint(QPainter& painter) const;

 private:
  double pop_ = 1.0;
};

class NavButton : public RailButton {
  Q_OBJECT
 public:
  // `icon` is "grid", "calendar", "feed" or "steps"; anything else paints bars.
  explicit NavButton(const QString& text, const QString& icon = QStringLiteral("bars"), QWidget* parent = nullptr);

  // Repaints only when the count changes; 0 shows none.
  void set_count(long long count);
  long long count() const { return count_; }
  // The eased selection level and its running ease.
  double on_level() const { return on_; }
  QPointer<QVariantAnimation> on_animation() const { return on_anim_; }
  QString icon_name() const { return icon_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void ease_on(bool checked);
  void paint_icon(QPainter& painter, const QRectF& rect) const;

  QString icon_;
  long long count_ = 0;
  double on_ = 0.0;
  QPointer<QVariantAnimation> on_anim_;
};

class NewListButton : public RailButton {
  Q_OBJECT
 public:
  static constexpr int HEIGHT = 36;
  explicit NewListButton(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace genre_rail
