// Seven weekday pills, Monday to Sunday, over a days field's state: a lit pill is a weekday
// work can land on, a left click blacks it out or brings it back through the field (which keeps
// one working day). Each pill is a Tab stop, ringed, that Space toggles as a click does. The bar
// holds no days; it repaints on the field's changed.
#pragma once

#include <QWidget>

class DaysField;

class WeekdayBar : public QWidget {
  Q_OBJECT
 public:
  static constexpr int GAP = 4;

  explicit WeekdayBar(DaysField* field, QWidget* parent = nullptr);

  QRectF _cell(int index) const;
  // The pill under the point, or -1 (gaps and outside).
  int _index_at(const QPointF& pos) const;
  int hover() const { return hover_; }
  // The pill the keyboard is on while the bar has the focus.
  int key_index() const { return key_; }

 protected:
  bool focusNextPrevChild(bool next) override;
  void focusInEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  DaysField* field_;
  int hover_ = -1;
  int key_ = 0;
};
