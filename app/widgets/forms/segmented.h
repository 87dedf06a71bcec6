// A choice among a few options shown as equal segments inside one field capsule, with a pill
// that slides under the chosen one. Reports the chosen option's data value.
#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>
#include <optional>
#include <utility>

namespace fields {

// Where a key moves a choice of `count` segments that is one Tab stop, from segment `index`:
// Left and Right one segment, stopping at the ends, Home and End to the ends; none for any
// other key.
std::optional<int> segment_after_key(int key, int index, int count);

// The keyboard rule of every segmented choice that is one Tab stop (this field, the onboarding
// rows, the calendar's Week | Month, Settings' tabs), called from its event(): a key press that
// segment_after_key moves goes to `choose` with the new index, handled even at the ends, and
// its shortcut override is taken, so a page's own shortcuts of those keys yield while the choice
// has the keyboard. True when the event was such a key.
bool take_segment_key(QEvent* event, int index, int count, const std::function<void(int)>& choose);

// Over a one-stop choice: the keyboard's ring round its pill (a child of the choice that slides
// to the chosen segment), the accent ring every focus wears, just outside the pill so that it
// shows on an accent pill too. It is drawn again whole at every step of the pill's slide, so no
// piece of it stays behind; the mouse passes through.
class SegmentRing : public QWidget {
 public:
  SegmentRing(QWidget* choice, QWidget* pill, double radius);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* choice_;
  QPointer<QWidget> pill_;
  double radius_;
};
// The same ring painted by a choice that paints itself.
void paint_segment_ring(QPainter& painter, const QWidget& choice, const QRectF& segment, double radius);

class Segmented : public QWidget {
  Q_OBJECT
 public:
  using Option = std::pair<QString, QVariant>;  // (label, data)

  // At least one option; the first is chosen, nothing is emitted.
  explicit Segmented(const QList<Option>& options, QWidget* parent = nullptr);

  QVariant currentData() const;
  // Chooses the first option carrying `data` (QVariant ==) without emitting; the pill slides.
  void setCurrentData(const QVariant& data);

  int index() const { return index_; }
  // Where the pill stands, in segments: fractional while it slides.
  double pill_pos() const { return pos_; }
  QPointer<QVariantAnimation> animation() const { return anim_; }

 signals:
  // Only for choices made with the mouse or the keys.
  void changed(const QVariant& data);

 protected:
  bool event(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // The one path by which the choice changes; `index` lies inside the options.
  void _select(int index, bool notify = true);

  QList<Option> options_;
  int index_ = 0;
  double pos_ = 0.0;
  QPointer<QVariantAnimation> anim_;
};

}  // namespace fields
