// The small pieces of the Calendar page: the Week | Month switch of its toolbar, the project
// mark and round tick of a month chip, and a title cut to one line. Each paints itself from the
// theme's tokens of the moment, so a theme change shows at the next repaint. The mark and the
// title's cut are also plain functions, so a chip that paints its own face draws the same.
#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>

#include <utility>
#include <vector>

class QFontMetrics;
class QPainter;
class QPointF;

namespace calendar_view {

// A pill split into equal segments, one per option, the chosen one lit. Sizes are fixed at
// construction from the labels in 13 px DemiBold. One Tab stop, ringed while the keyboard is on
// it: Left, Right, Home and End choose as a click does.
class Segmented : public QWidget {
  Q_OBJECT
 public:
  using Option = std::pair<QString, QString>;  // value, label
  // `options` holds at least one pair.
  explicit Segmented(std::vector<Option> options, QWidget* parent = nullptr);

  const QString& value() const { return value_; }
  int segment_width() const { return width_; }
  const QFont& label_font() const { return font_; }
  // Shows `value` as chosen without telling anybody; a value among no option lights nothing.
  void set_value(const QString& value);
  // The person's choice: a different value is set, then reported.
  void choose(const QString& value);
  QRectF segment_rect(int index) const;

 signals:
  void changed(const QString& value);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<Option> options_;
  QString value_;
  QFont font_;
  int width_ = 0;
};

// The Projects mark, three dots beside three lines inside 12 × 12 from `origin`, filled in `color`.
void paint_project_mark(QPainter& painter, const QPointF& origin, const QColor& color);

}  // namespace calendar_view

// A task that is a day of project work: the mark in the list colour; it takes no input.
class ProjectMark : public QWidget {
  Q_OBJECT
 public:
  explicit ProjectMark(const QString& color, QWidget* parent = nullptr);
  const QString& color() const { return color_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString color_;
};

// The round tick of a month chip: a ring, or a filled disc with a tick mark once done. A
// person's tick bursts before `toggled` goes out; an owner that rebuilds the chip in its
// handler must deleteLater it, since the base still emits clicked after.
class MiniCheck : public QAbstractButton {
  Q_OBJECT
 public:
  explicit MiniCheck(bool done, QWidget* parent = nullptr);
  // The burst started by the last tick, while it plays.
  QPointer<QVariantAnimation> burst_animation() const { return burst_; }

 protected:
  // Called by the base on a click or Space only, never by setChecked.
  void nextCheckState() override;
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QPointer<QVariantAnimation> burst_;
};

namespace calendar_view {
// `full` cut with "…" after its last whole word that fits in `width`, or where the line ends when
// not even its first word fits; whole at a width of 1 or less (nothing laid out).
QString fit_title(const QString& full, const QFontMetrics& metrics, int width);
}  // namespace calendar_view

// A title on one line, its own text cut with "…" to its contents width at every resize and font
// or style change, so style rules for the label apply to what it shows. Plain text.
class ChipTitle : public QLabel {
  Q_OBJECT
 public:
  explicit ChipTitle(const QString& text, QWidget* parent = nullptr);
  const QString& full_text() const { return full_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void _fit();
  QString full_;
};
