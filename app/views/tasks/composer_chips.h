// The composer's small pieces: the Today chip, whose tap means today and whose hold opens a
// strip of Today, Tomorrow and Day after (slide onto one and let go, or click it), and the
// three-line glyph beside the details field. The chip only reports a day offset; its label and
// checked look are the composer's to set.
#pragma once

#include <QList>
#include <QPoint>
#include <QTimer>
#include <QWidget>
#include <array>
#include <optional>
#include <utility>

#include "widgets/controls.h"

class QFrame;

class TodayChip : public ChipButton {
  Q_OBJECT
 public:
  static constexpr std::array<std::pair<int, const char*>, 3> OPTIONS = {
      {{0, "Today"}, {1, "Tomorrow"}, {2, "Day after"}}};
  static constexpr int HOLD_MS = 180;
  static constexpr int MIN_WIDTH = 66;

  explicit TodayChip(QWidget* parent = nullptr);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  QTimer* hold_timer() { return &hold_; }
  // Absent until the first hold, then kept for the chip's life.
  QFrame* strip() const { return strip_; }
  const QList<ChipButton*>& option_buttons() const { return option_btns_; }
  std::optional<int> active_days() const { return active_days_; }

  void _open_strip();
  void _choose(int days);
  void _close_strip();
  // The offset of the strip button at the point, else the last highlighted one.
  std::optional<int> _days_at(const QPoint& global_pos) const;
  void _highlight_at(const QPoint& global_pos);

 signals:
  void picked(int days);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  // The press that opened the strip goes on inside it (Qt gives a popup the mouse): its moves
  // and release come back here.
  bool eventFilter(QObject* watched, QEvent* event) override;
  // A keyboard click is a tap and never flips the checked look.
  void nextCheckState() override;

 private:
  QTimer hold_;
  QFrame* strip_ = nullptr;
  QList<ChipButton*> option_btns_;
  std::optional<int> active_days_;
  bool pressing_ = false;
  bool opened_ = false;
};

// Three quiet lines in the dim text colour; the mouse passes through to what lies beneath.
class LinesIcon : public QWidget {
  Q_OBJECT
 public:
  explicit LinesIcon(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};
