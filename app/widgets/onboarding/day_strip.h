// The week step's strip of this week's seven days: square chips in one row whose order follows
// the first day of the week. A new first day slides every chip to its new place; the leftmost
// carries the first-day mark, today's chip the today mark. Display only: no clicks, no focus.
#pragma once

#include <QPointer>
#include <QPropertyAnimation>
#include <QString>
#include <QWidget>
#include <array>
#include <optional>
#include <vector>

#include "seam/aware_time.h"
#include "widgets/painted_text.h"

namespace widgets::onboarding {

// One painted day: its name over its day of the month, in one of four looks. The strip sets
// what it shows; it names itself "Sun 14" for a screen reader.
class DayChip : public QWidget {
 public:
  explicit DayChip(QWidget* parent = nullptr);
  // Repaints; the chip never repaints by itself.
  void set_day(const QString& name, const QString& number, bool today, bool first);
  const QString& name() const { return name_.text(); }
  const QString& number() const { return number_.text(); }
  bool today() const { return today_; }
  bool first() const { return first_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  PaintedText name_;
  PaintedText number_;
  bool today_ = false;
  bool first_ = false;
};

struct FirstOptions {
  bool animate = true;
  std::optional<timefmt::AwareDateTime> now;  // its own wall date is today; the clock without
};

class DayStrip : public QWidget {
 public:
  static constexpr int CHIP_W = 70;
  static constexpr int CHIP_H = 70;
  static constexpr int GAP = 8;
  static constexpr int FAR_PX = 200;  // a slide longer than this passes in front of the others
  static constexpr std::array<const char*, 7> NAMES{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

  // The Sunday-first week of today, in place without motion.
  explicit DayStrip(QWidget* parent = nullptr);

  // "mon" makes Monday the first day, anything else Sunday; every chip takes its date and marks
  // at once and slides to its slot (or jumps there when not asked to move, under reduced
  // motion or while hidden). Slides under way stop where they stand first.
  void set_first(const QString& day, const FirstOptions& options = {});
  // The weekdays (Monday 0) of the slots, left to right.
  std::array<int, 7> order() const;
  const QString& first() const { return first_; }
  // By weekday, Monday first.
  const std::array<DayChip*, 7>& chips() const { return chips_; }
  const std::vector<QPointer<QPropertyAnimation>>& _anims() const { return anims_; }
  // The top left of slot s.
  static QPoint slot(int s) { return {s * (CHIP_W + GAP), 0}; }

 private:
  std::array<DayChip*, 7> chips_{};
  QString first_ = QStringLiteral("sun");
  std::vector<QPointer<QPropertyAnimation>> anims_;
};

}  // namespace widgets::onboarding
