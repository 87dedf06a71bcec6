// The Calendar page: a toolbar (the period's title and a note, the Week | Month switch, previous,
// Today and next), a row of tasks waiting for a day, and the grid of the week or month that
// render draws from the calendar rules' answer. The page keeps its mode and anchor; moving asks
// for a new drawing through view_changed, and every task action leaves as a signal. Widgets the
// page replaces while a task's menu or drag loop runs are kept, hidden, until that loop returns.
#pragma once

#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "views/calendar/calendar_answer.h"
#include "views/calendar/calendar_parts.h"
#include "views/calendar/calendar_chip.h"
#include "views/tasks/card_relay.h"
#include "views/calendar/task_peek.h"
#include "views/view_bases.h"
#include "widgets/key_focus.h"

class CalendarGrid;
class DayCell;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QVariantAnimation;

class CalendarView : public views::CalendarViewBase {
  Q_OBJECT
 public:
  static constexpr int WAITING_CHIP = 170;
  // How far the title and the buttons beside it stand inside the page's edge.
  static constexpr int TOOLBAR_INSET = 4;
  using Transition = std::pair<QString, int>;  // "slide" or "fade", and a direction
  using Notes = std::map<std::string, std::string>;

  explicit CalendarView(QWidget* parent = nullptr);
  using QWidget::render;  // painting into a device, beside drawing an answer

  // Checks the whole answer first: a bad one changes nothing and its error reaches the caller.
  void render(const corebridge::Json& data, const views::GenreMap& genres, const Notes& notes) override;
  void render(const calendar_view::CalendarAnswer& answer, const views::GenreMap& genres,
              const std::optional<Notes>& notes);
  void set_mode(const std::string& mode) override;
  void set_switch_value(const std::string& mode) override;
  void _update_tooltips() override;
  views::DayCellBase* cell_for(const views::Day& day) override;
  void apply_theme() override;

  void step(int direction);
  void go_today();
  void show_week_of(const views::Day& day);

  const std::vector<DayCell*>& cells() const;
  TaskChip* card_for(const QString& task_id) const;

  QLabel* title() const { return title_; }
  QLabel* note() const { return note_; }
  calendar_view::Segmented* mode_switch() const { return switch_; }
  QPushButton* prev_button() const { return prev_; }
  QPushButton* today_button() const { return today_; }
  QPushButton* next_button() const { return next_; }
  QWidget* overdue_row() const { return overdue_row_; }
  QHBoxLayout* overdue_layout() const { return overdue_layout_; }
  QScrollArea* scroll() const { return scroll_; }
  CalendarGrid* grid() const { return grid_; }
  TaskPeek* peek() const { return peek_; }
  CardRelay* relay() const { return relay_; }
  const std::set<std::string>& expanded() const { return expanded_; }
  const std::optional<Transition>& transition() const { return transition_; }
  std::int64_t open_minutes() const { return open_minutes_; }
  const std::vector<calendar_view::CalendarItem>& waiting() const { return waiting_; }
  // The ghost of the last transition and its animation, while they live.
  QPointer<QLabel> ghost() const { return ghost_; }
  QPointer<QVariantAnimation> ghost_animation() const { return ghost_anim_; }

  // How many waiting chips fit beside a label `label_width` wide, with room for "+N more".
  int _waiting_fit(int label_width, int more_width) const;
  TaskChip* _chip(const calendar_view::CalendarItem& item, const QString& color, bool compact);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The day whose cell holds the keyboard now, if one does.
  std::optional<views::Day> _keyboard_day() const;
  // Once the view is rebuilt, the keyboard on `day`'s cell (its "+", else its number), or on the
  // Week | Month switch where the view shows no such day: a day's control goes with the view.
  void _keyboard_to_day(const key_focus::Opener& opener, const views::Day& day);
  using ColorOf = std::function<QString(const calendar_view::CalendarItem&)>;
  void _render_overdue(const std::vector<calendar_view::CalendarItem>& overdue, ColorOf color_of,
                       const std::vector<calendar_view::CalendarItem>& undated);
  void _fill_waiting();
  void _empty_waiting();
  // Whether the grid shows exactly these days in this shape, so a render can keep it.
  bool _shows_days(const calendar_view::CalendarAnswer& answer, const std::string& cell_mode) const;
  // The day's chips: those of tasks that did not change are kept, the others built anew.
  void _fill_cell(DayCell* cell, const calendar_view::CalendarDay& day, bool month, const ColorOf& color_of);
  // A week day's cards the same way, a chip made only for those near the screen.
  void _fill_week(DayCell* cell, const calendar_view::CalendarDay& day, const ColorOf& color_of);
  // Tells each day of a week which of its part is on screen.
  void _sync_bands();
  void _place_band(DayCell* cell);
  TaskChipOptions _chip_options(const calendar_view::CalendarItem& item, bool compact) const;
  TaskChip* _make_chip(const calendar_view::CalendarItem& item, const QString& color, const TaskChipOptions& options);
  void _animate_in(const QPixmap& before, const Transition& transition);
  void _on_chip_clicked(TaskChip* chip);
  void _style();
  // Lets a replaced widget go: at once when no task loop runs, else once it returns.
  static void retire(QWidget* widget);
  QLabel* waiting_label(const QString& text, const char* name, QWidget* parent) const;

  std::int64_t open_minutes_ = 0;
  CalendarGrid* grid_ = nullptr;
  QPointer<TaskPeek> peek_;
  Notes notes_;
  std::set<std::string> expanded_;
  std::optional<Transition> transition_;
  QLabel* title_ = nullptr;
  QLabel* note_ = nullptr;
  calendar_view::Segmented* switch_ = nullptr;
  QPushButton* prev_ = nullptr;
  QPushButton* today_ = nullptr;
  QPushButton* next_ = nullptr;
  QWidget* overdue_row_ = nullptr;
  QHBoxLayout* overdue_layout_ = nullptr;
  std::vector<calendar_view::CalendarItem> waiting_;
  QString waiting_label_;
  bool waiting_overdue_ = false;
  ColorOf waiting_color_of_;
  int waiting_shown_ = -1;
  // The row's widgets, kept across refits and renders: its label, a chip per waiting task once
  // built (those past the fit hidden, out of the layout), and "+N more".
  QLabel* waiting_text_ = nullptr;
  std::vector<TaskChip*> waiting_chips_;
  QLabel* waiting_more_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  CardRelay* relay_ = nullptr;
  // Hidden children of the row that measure its label and "+N more" in the sheet's look.
  QLabel* measure_label_ = nullptr;
  QLabel* measure_more_ = nullptr;
  QPointer<QLabel> ghost_;
  QPointer<QVariantAnimation> ghost_anim_;
  // A week card's second line by what it is made of, within one render.
  using MetaKey = std::tuple<bool, std::optional<std::pair<std::int64_t, std::int64_t>>,
                             std::optional<std::pair<int, int>>, std::int64_t>;
  std::map<MetaKey, QString> second_lines_;
};
