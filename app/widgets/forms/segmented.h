// A choice among a few options shown as equal segments inside one field capsule, with a pill
// that slides under the chosen one. Reports the chosen option's data value.
#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantAnimation>
#include <QWidget>
#include <optional>
#include <utility>

namespace fields {

// Where a key moves a choice of `count` segments that is one Tab stop, from segment `index`:
// Left and Right one segment, stopping at the ends, Home and End to the ends; none for any
// other key.
std::optional<int> segment_after_key(int key, int index, int count);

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
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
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
