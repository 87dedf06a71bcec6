// One day of the calendar grid: its header (a week day's name, the date, its planned hours and
// a "+" that shows under the pointer), its task chips, "+N more" in the month, and a drop target
// for dragged tasks. It paints its own glow, wash, today's disc and, in the week, the load bar;
// the grid behind it paints the panel and the hairlines. Only what is clicked is a widget (the
// month's date, "+", "+N more" and the chips); the name, a week's date and the hours are
// painted. A week's cards are chips only near the part of the day on screen: the others hold
// their place at the height their chip will have. It writes nothing: drops, additions and weeks
// to open leave as signals.
#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QVariantAnimation>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "views/calendar/calendar_chip.h"
#include "views/calendar/calendar_labels.h"
#include "views/view_bases.h"
#include "widgets/painted_text.h"

class QMimeData;
class QSpacerItem;
class QVBoxLayout;

namespace calendar_view {

// One day of a calendar answer, read once by read_day. A week day has its name and minutes.
struct CalendarDay {
  views::Day day{};
  std::string label;  // the weekday's short name
  bool is_today = false;
  bool in_month = true;  // false for a neighbouring month's day in the month grid
  std::int64_t minutes = 0;
  std::int64_t done_minutes = 0;
  std::vector<CalendarItem> items;
};

// Refuses, naming the field, a "day" that is no ISO date, a missing "is_today", a "label" that
// is not text, missing or non-integer minutes, "items" that are no list, and items read_item
// refuses. A missing "in_month" is inside, a missing "done_minutes" 0.
CalendarDay read_day(const corebridge::Json& record);

// A day's button that paints its own text: the month's date, "+" and "+N more". Its look
// follows its role and the "today" and "outside" properties, in the theme of the moment.
class CellButton : public QAbstractButton {
  Q_OBJECT
 public:
  enum class Role { Number, Add, More };
  CellButton(Role role, const QString& text, QWidget* parent = nullptr);
  Role role() const { return role_; }
  QFont text_font() const;
  // The ink of its text now: under the pointer or not, today or outside the month.
  QColor ink() const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  Role role_;
};

}  // namespace calendar_view

class DayCell : public views::DayCellBase {
  Q_OBJECT
 public:
  static constexpr int PULSE_MS = 650;

  DayCell(const calendar_view::CalendarDay& info, const std::string& mode, std::int64_t busiest,
          QWidget* parent = nullptr);

  // The day as it was given, without its items (the chips hold them).
  const calendar_view::CalendarDay& info() const { return info_; }
  const views::Day& day() const { return info_.day; }
  const std::string& mode() const { return mode_; }
  bool week() const { return week_; }
  std::int64_t busiest() const { return busiest_; }
  bool hot() const { return hot_; }
  double glow() const { return glow_; }
  QPointer<QVariantAnimation> glow_animation() const { return glow_anim_; }
  const std::vector<TaskChip*>& cards() const { return cards_; }

  // What the header paints: a week day's name upper-cased and its hours (empty at 0 minutes).
  const QString& name_text() const { return name_.text(); }
  const QString& load_text() const { return load_.text(); }
  bool load_shown() const { return load_shown_; }
  // Where the week header paints its day's name and its hours.
  QRect name_rect() const;
  QRect load_rect() const;
  // The date's place: the month's button, or the painted date of a week day.
  QRect number_rect() const;
  // The width a week header needs to show its hours.
  int header_need() const;
  calendar_view::CellButton* number_button() const { return number_; }
  calendar_view::CellButton* more_button() const { return more_; }
  QWidget* add_button() override;
  QVBoxLayout* items_layout() const { return items_; }

  void add_card(TaskChip* card);
  // A card of a week: its task, colour and options, its chip while built, and its height.
  struct WeekCard {
    calendar_view::CalendarItem item;
    QString color;
    TaskChipOptions options;
    TaskChip* chip = nullptr;
    std::shared_ptr<WeekCardSize> size;
  };
  using ChipMaker = std::function<TaskChip*(const WeekCard&)>;
  // Shows a week's cards in this order, in a finished cell, making chips with `make` only for
  // those near the band on screen (set_band); the chips not among the cards are the caller's to
  // let go.
  void set_week_cards(std::vector<WeekCard> cards, ChipMaker make);
  const std::vector<WeekCard>& week_cards() const { return week_cards_; }
  // The part of the day on screen, in the cell's own coordinates: chips are made within a reach of
  // it and let go beyond twice that.
  void set_band(int top, int bottom);
  // A day with cards standing without chips (one taller than a screen) leaves them unmeasured at
  // the hint's width: its layout is asked their height at the width the day shows.
  QSize sizeHint() const override;
  // "+N more" for `count` tasks without a chip, under the chips.
  void add_more(int count);
  // Closes the column, so the chips sit at the top.
  void finish();
  // A newer answer for the same day: its minutes, today and the busiest day's minutes.
  void set_info(const calendar_view::CalendarDay& info, std::int64_t busiest);
  // Shows `cards` in this order and "+N more" for `more` others (none at 0), in a finished
  // cell. The chips left out stay children of the cell, out of its column: the caller lets
  // them go. The column is laid out again only when something changed.
  void set_cards(std::vector<TaskChip*> cards, int more);
  void pulse() override;
  // The rise over the first quarter of the eased pulse and the fall over the rest.
  static double wave(double p);
  void _set_hot(bool hot);

 signals:
  void dropped(const QString& task_id, const views::Day& day);
  void add_requested(const views::Day& day);
  void open_week(const views::Day& day);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // Shows the hours when they fit; `again` measures them anew after their text changed.
  void _fit_header(bool again = false);
  void _set_load(std::int64_t minutes);
  // Everything after the header in the column: the chips, "+N more" and the closing stretch.
  void _clear_column();
  // Makes and lets go a week's chips for the band; lays the column out again when that changed
  // anything or `relay` asks.
  void _sync_week(bool relay = false);
  // The week column again: each chip, each run of cards without one, the closing stretch.
  void _lay_week();

  calendar_view::CalendarDay info_;
  std::string mode_;
  bool week_;
  std::int64_t busiest_;
  bool hot_ = false;
  double glow_ = 0.0;
  QPointer<QVariantAnimation> glow_anim_;
  std::vector<TaskChip*> cards_;
  PaintedText name_;
  PaintedText number_text_;
  PaintedText load_;
  bool load_shown_ = false;
  QSpacerItem* name_space_ = nullptr;
  QSpacerItem* number_space_ = nullptr;
  QSpacerItem* load_space_ = nullptr;
  calendar_view::CellButton* number_ = nullptr;
  calendar_view::CellButton* add_ = nullptr;
  calendar_view::CellButton* more_ = nullptr;
  QVBoxLayout* items_ = nullptr;
  int head_items_ = 0;
  int more_count_ = 0;
  bool finished_ = false;  // the column's header items, before the first chip
  std::vector<WeekCard> week_cards_;
  ChipMaker make_chip_;
  std::optional<std::pair<int, int>> band_;
  int synced_width_ = -1;
};
