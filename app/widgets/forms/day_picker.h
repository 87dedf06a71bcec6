// The month-style grid of the days of a plan's range, Monday first: a tap on a date skips it or
// brings it back, a tap on a weekday name does so for every such date of the range, and one
// working day always remains. By keys: the arrows move a ringed cell over the range's dates and
// up onto the weekday names, Space or Return taps it. It keeps no days of its own: it changes its owner's two sets in
// place (work_days.h) and paints in one pass, only the rows a paint event asks for.
#pragma once

#include <QWidget>
#include <optional>
#include <set>

#include "rules/work_days.h"

class DayPicker : public QWidget {
  Q_OBJECT
 public:
  static constexpr int CELL_W = 44;
  static constexpr int CELL_H = 34;
  static constexpr int HEADER_H = 30;

  struct Hit {
    bool head = false;  // the weekday names; row 0 then
    int row = 0;
    int column = 0;
    bool operator==(const Hit&) const = default;
  };

  // A last date before the first gives the first alone. The sets outlive the picker.
  DayPicker(const projects::Day& first, const projects::Day& last, std::set<int>& off_weekdays,
            projects::DaySet& flipped, QWidget* parent = nullptr);

  const projects::Day& first() const { return days_.first; }
  const projects::Day& last() const { return days_.last; }
  int weeks() const { return weeks_; }
  bool is_off(const projects::Day& day) const { return days_.is_off(day); }
  std::int64_t on_count() const { return days_.on_count(); }
  std::int64_t total() const { return days_.total(); }
  void set_preset(const std::set<int>& off_weekdays);
  void _toggle_day(const projects::Day& day);
  void _toggle_weekday(int weekday);
  std::optional<Hit> _hit(const QPointF& pos) const;
  const std::optional<Hit>& hover() const { return hover_; }
  // The cell the keys tap: at first the range's first date.
  const Hit& key_cell() const { return key_; }
  // The date of a cell of the grid, in the range or not.
  projects::Day cell_date(int row, int column) const;
  QRectF cell_rect(int row, int column) const;

 signals:
  void changed();

 protected:
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void _done();
  // Moves the key cell by `days` (±1 a day, ±7 a week): onto the names above the first week,
  // back from them below; nothing past the range.
  void _move_key(int days);
  Hit key_;
  work_days::WorkDays days_;
  date::sys_days grid_start_;
  int weeks_;
  std::optional<Hit> hover_;
};
