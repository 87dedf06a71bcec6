// The transient overlays of the motion vocabulary: a leave played from a snapshot over the
// rebuilt view, a dot flying along an arc, and the burst of a ticked task. Each call makes its
// own overlay, transparent for the mouse, driven by one animate_variant parented to it and
// deleted when it finishes.
#pragma once

#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>
#include <optional>

namespace anim {

// A widget's picture and where it stood on the screen; plain data that outlives the widget.
struct Shot {
  QPixmap image;
  QRect rect;  // global coordinates
};

// The widget (or `rect` of it, in its own coordinates) as it looks now.
Shot snapshot(QWidget* widget, const std::optional<QRect>& rect = std::nullopt);

struct LeaveOptions {
  bool fold = false;   // folds shut from the bottom
  bool slide = false;  // slides right, accelerating; wins over fold
  int duration = 230;
};

// Plays the shot's leave over `host`: shrink by default. Nothing without a shot, a host, or
// when the host is hidden.
QPointer<QVariantAnimation> ghost_away(QWidget* host, const std::optional<Shot>& shot, LeaveOptions options = {});

struct DotOptions {
  int size = 14;  // radius; the overlay is twice that square
  int duration = 420;
};

// A glowing dot flying from `start` to `end` (global points) along an upward arc, fading as it
// lands. Nothing without a host or when it is hidden.
QPointer<QVariantAnimation> fly_dot(QWidget* host, QPoint start, QPoint end, const QString& color,
                                    DotOptions options = {});

// The ring and sparks of a ticked task, centred on `widget`, over its top-level window. No
// colour (or an empty one) means the theme's success colour.
QPointer<QVariantAnimation> celebrate(QWidget* widget, const QString& color = QString(), int duration = 620);

// ---- Parts, open to the tests ---------------------------------------------------------------

enum class LeaveStyle { shrink, fold, slide };
// The overlay's geometry at eased value `v`, from the start rectangle `start`.
QRect _leave_geometry(const QRect& start, LeaveStyle style, double v);

// Arc height for a flight between two points in host coordinates.
double _dot_lift(QPoint a, QPoint b);
// The dot's top-left at eased progress `t`.
QPoint _dot_top_left(QPoint a, QPoint b, double lift, int box, double t);
// The dot's opacity at eased progress `t`.
double _dot_opacity(double t);

// The dot overlay; paints a radial glow in its colour.
class Dot : public QWidget {
  Q_OBJECT

 public:
  Dot(QWidget* parent, const QString& color);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor color_;
};

// The burst overlay, 96 px square; paints the ring and sparks at its progress.
class Burst : public QWidget {
  Q_OBJECT

 public:
  static constexpr int SIDE = 96;
  Burst(QWidget* parent, const QColor& base);
  void set_progress(double p);
  double progress() const { return p_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor base_;
  double p_ = 0.0;
};

}  // namespace anim
