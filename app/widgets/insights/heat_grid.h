// Five weeks of finished tasks as small rounded squares under weekday letters that follow the
// week start, shaded toward the accent by the day's count, today outlined.
#pragma once

#include <QRectF>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <vector>

class HeatGrid : public QWidget {
  Q_OBJECT

 public:
  static constexpr int CELL = 24;
  static constexpr int GAP = 6;
  static constexpr int HEADER = 18;

  explicit HeatGrid(QWidget* parent = nullptr);

  // One cell per day, weeks of seven; none for a day still to come.
  void set_cells(const std::vector<std::optional<std::int64_t>>& cells);
  const std::vector<std::optional<std::int64_t>>& cells() const { return cells_; }

  QSize sizeHint() const override { return size(); }

  // The column letters for the open library's week start, read at every call.
  static QString letters();
  // The square of cell i, and the blend toward the accent of a count above 0.
  static QRectF cell_rect(std::size_t i);
  static double shade(std::int64_t count);
  // The last present cell, which is today; -1 for none.
  static int today_index(const std::vector<std::optional<std::int64_t>>& cells);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<std::optional<std::int64_t>> cells_;
};
