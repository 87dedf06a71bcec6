// What the main window knows of each of its views and controllers: one base per view, on the Qt
// class of the real view, with the signals and methods the window uses of it. The window holds
// only these, so stand-ins and the real views can take each other's place.
#pragma once

#include <date/date.h>

#include <QFrame>
#include <QObject>
#include <QScrollArea>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "look/anim_overlays.h"
#include "look/glass_card.h"
#include "rules/insights.h"
#include "rules/project_dialogs.h"
#include "seam/corebridge_json.h"
#include "seam/models.h"
#include "seam/store_listing.h"

class QLabel;
class ToggleSwitch;

namespace imports {
class ImportsController;
}

namespace views {

// The size Qt's scroll area prefers once its contents are large (36 by 24 lines, plus the
// frame), without asking the contents. A board's or a list's preferred size sizes nothing, as
// columns fill or fit to their cards, but asking for it walks every card's text layout at each
// layout pass of the window.
// Makes `area` a frameless page that scrolls only up and down over the window's backdrop and
// answers the transparent page it now holds. Transparent through the application's sheet (its
// QWidget and QScrollArea rules): a sheet of their own would restyle the whole page once more for
// each of the three at every theme change.
inline QWidget* make_transparent_page(QScrollArea& area) {
  area.setWidgetResizable(true);
  area.setFrameShape(QFrame::NoFrame);
  area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area.viewport()->setAutoFillBackground(false);
  auto* page = new QWidget;
  page->setAutoFillBackground(false);
  area.setWidget(page);
  return page;
}

inline QSize unmeasured_scroll_hint(const QFrame& area) {
  const int line = area.fontMetrics().height();
  const int frame = 2 * area.frameWidth();
  return QSize(36 * line + frame, 24 * line + frame);
}

using GenreMap = std::map<std::string, models::Genre>;
// Open tasks per list id; the key nothing holds the open tasks of every list.
using OpenCounts = std::map<std::optional<std::string>, std::int64_t>;
using Day = date::year_month_day;
using models::Genre;
using models::Task;
using models::TaskPtr;
using project_dialogs::TaskValues;
// Each handed task's place in the due order of all of them (open undated by creation, open dated
// by due, completed by completion), which orders any part of them too: known beforehand, or
// empty to have it worked out.
using DueRanks = std::vector<std::uint32_t>;

using models::copies_of;

// ---- Task list ----------------------------------------------------------------------------

struct TaskListOptions {
  bool show_genre = false;
  bool hide_completed = false;
  std::optional<std::string> highlight_id{};
  bool undated_last = false;
  DueRanks due_ranks{};
  bool of_one_list = false;  // every task is of the one list the map holds (a board's column)
  std::size_t rendered_beside = 0;  // the tasks of the other lists rendered with these at once
};

// What changed of one list's tasks, in the listing's order: the kept listing's own splice.
using ListChange = store_listing::Splice;

class TaskListViewBase : public QScrollArea {
  Q_OBJECT
 public:
  using QScrollArea::QScrollArea;

  virtual void set_tasks(const std::vector<Task>& tasks, const GenreMap& genres, const TaskListOptions& options) = 0;
  // The same, the tasks handed over: a view that keeps them need not copy them.
  virtual void set_tasks(std::vector<Task>&& tasks, const GenreMap& genres, const TaskListOptions& options) {
    set_tasks(static_cast<const std::vector<Task>&>(tasks), genres, options);
  }
  // The same, the tasks shared with the listing: a view that keeps them keeps no copy.
  virtual void set_shared_tasks(std::vector<TaskPtr> tasks, const GenreMap& genres, const TaskListOptions& options) {
    set_tasks(copies_of(tasks), genres, options);
  }
  // After a change of a few of the list's tasks: the left go and the arrived come in at their
  // places; the other cards stay. False, with nothing changed, when the change needs the list's
  // tasks handed over whole.
  virtual bool apply_change(const ListChange& change, const std::optional<std::string>& highlight_id) {
    (void)change, (void)highlight_id;
    return false;
  }
  // How many cards the list shows.
  virtual std::size_t card_count() const { return 0; }
  // A list's record changed where no card shows it (a name the cards leave out): taken in without
  // drawing a card again. False when the cards show what changed.
  virtual bool take_list_record(const Genre& genre) {
    (void)genre;
    return false;
  }
  // The next set_tasks rebuilds every card, even for unchanged tasks.
  virtual void invalidate() = 0;
  // Whether it still shows what its last rendering drew: false from an invalidation or a drop
  // of its cards until it is handed its tasks again. A page taken back as it was drawn, with
  // only what changed since, is drawn whole instead while one of its views says false.
  virtual bool holds_drawn() const { return true; }
  // Deletes every card now, before a theme switch restyles them; a view without cards only
  // invalidates.
  virtual void drop_cards() { invalidate(); }
  // For a page's own list, not a board column's: the list becomes a stop at its own place on the
  // window's Tab road that hands the keyboard on to its first or last card, and the road leaves
  // the cards from there.
  virtual void take_tab_in() {}
  // The width its cards are laid out at: the viewport's, unless a view keeps it apart from what
  // the scroll bar does at the moment.
  virtual int card_width() const { return viewport()->width(); }

  bool delete_buttons = false;                 // cards carry a trash button
  // A classic scroll bar's strip stays free while the bar is away (and in a list that never
  // scrolls), so the cards keep one width; its owner lets the strip lie over its own margin.
  bool keep_bar_strip = false;
  std::optional<std::string> drop_genre_id{};  // where a dropped task moves; nothing refuses drops

 signals:
  void toggled(const QString& task_id, bool done);
  void edit_requested(const QString& task_id);
  void delete_requested(const QString& task_id);
  void reschedule_requested(const QString& task_id);
  void plan_project_requested(const QString& task_id);
  void unproject_requested(const QString& task_id);
  void move_requested(const QString& task_id, const QString& genre_id);
};

// ---- Composer -----------------------------------------------------------------------------

class TaskComposerBase : public QFrame {
  Q_OBJECT
 public:
  using QFrame::QFrame;

  // With a list given new tasks go there; lock_list keeps the person from choosing another.
  virtual void set_context(const std::vector<Genre>& genres, const std::optional<std::string>& genre_id,
                           bool lock_list) = 0;
  virtual void expand() = 0;
  virtual void set_day(const Day& day) = 0;
  // The date chip, whose place on screen the window reads.
  virtual QWidget* cal_btn() = 0;
  // Closes an open composer; a closed one stays as it is.
  virtual void collapse() {}
  // Puts a submitted task that was not added back into the form (its texts and choices), open,
  // with the keyboard in the title.
  virtual void give_back(const project_dialogs::TaskValues& values) { (void)values; }
  // The closed capsule becomes a Tab stop of its own, opened by Return or Space (a page's or a
  // list window's composer; a board column's is reached through its column).
  virtual void take_tab_stop() {}
  // Gives the keyboard to the open form's first control (`first`) or its last, as Tab or Backtab
  // brings it; false when the composer is closed.
  virtual bool focus_end(bool first) {
    (void)first;
    return false;
  }
  virtual void apply_theme() {}

  // Called by a receiver of `submitted` (directly or through a view that relays it) that could
  // not store the task: the composer that is submitting keeps what was typed and chosen.
  static void refuse_submission() { refused() = true; }

 protected:
  // Emits `submitted`; false when a receiver refused it. The composer may be gone afterwards.
  bool offer(const project_dialogs::TaskValues& values) {
    refused() = false;
    emit submitted(values);
    return !std::exchange(refused(), false);
  }

 signals:
  void submitted(const project_dialogs::TaskValues& values);
  // Only when it opens from closed.
  void expanded();

 private:
  // Submissions are delivered synchronously on the one GUI thread, one at a time.
  static bool& refused() {
    static bool flag = false;
    return flag;
  }
};

// ---- Board --------------------------------------------------------------------------------


class GenreColumnBase : public GlassCard {
  Q_OBJECT
 public:
  using GlassCard::GlassCard;

  virtual const Genre& genre() const = 0;
  virtual TaskListViewBase* tasks() = 0;
  virtual TaskComposerBase* composer() = 0;
};

// One list's tasks in the listing's order, with their due ranks when known.
struct ListTasks {
  std::vector<TaskPtr> tasks;
  DueRanks ranks;
};
// Every list's tasks, by list id.
using TasksByList = std::map<std::string, ListTasks, std::less<>>;

class TaskBoardBase : public QScrollArea {
  Q_OBJECT
 public:
  using QScrollArea::QScrollArea;

  // One column per given list in that order; each shows the tasks of its list.
  virtual void set_board(const std::vector<Genre>& genres, const std::vector<Task>& tasks, bool hide_completed,
                         const std::optional<std::string>& highlight_id) = 0;
  // The same, the tasks handed over: a board whose columns keep them need not copy them.
  virtual void set_board(const std::vector<Genre>& genres, std::vector<Task>&& tasks, bool hide_completed,
                         const std::optional<std::string>& highlight_id, const DueRanks& due_ranks = {}) {
    (void)due_ranks;
    set_board(genres, static_cast<const std::vector<Task>&>(tasks), hide_completed, highlight_id);
  }
  // The same, the tasks shared with the listing: a board whose columns keep them keeps no copy.
  virtual void set_shared_board(const std::vector<Genre>& genres, std::vector<TaskPtr> tasks, bool hide_completed,
                                const std::optional<std::string>& highlight_id, const DueRanks& due_ranks = {}) {
    set_board(genres, copies_of(tasks), hide_completed, highlight_id, due_ranks);
  }
  // The same, the tasks already sorted into their lists (those of no column are left out).
  virtual void set_board_by_list(const std::vector<Genre>& genres, TasksByList&& by_list, bool hide_completed,
                                 const std::optional<std::string>& highlight_id) {
    std::vector<TaskPtr> tasks;
    for (auto& [id, list] : by_list) std::move(list.tasks.begin(), list.tasks.end(), std::back_inserter(tasks));
    set_shared_board(genres, std::move(tasks), hide_completed, highlight_id);
  }
  // After a change of some lists' tasks: the board of exactly `genres`, in that order, shows the
  // tasks of `lists` again, read from `tasks_of`, and each column whose list record changed shows
  // it; a new list gets its column and a list that went loses it; the other columns stay as they
  // are, moved to the order given. False, with nothing done, when the board cannot take a change:
  // the caller then sets the whole board.
  virtual bool update_lists(const std::vector<Genre>& genres, const std::map<std::string, ListChange>& changes,
                            const std::function<std::vector<TaskPtr>(const std::string&)>& tasks_of,
                            bool hide_completed, const std::optional<std::string>& highlight_id) {
    (void)genres, (void)changes, (void)tasks_of, (void)hide_completed, (void)highlight_id;
    return false;
  }
  // "board", "adaptive" or "list"; anything else gives "board".
  virtual void set_layout_mode(const std::string& mode) = 0;
  virtual std::string layout_mode() const = 0;
  // List id to its column, and the ids in board order.
  virtual std::map<std::string, GenreColumnBase*> columns() const = 0;
  virtual std::vector<std::string> order() const = 0;
  // Restyles every column after a theme change; their cards are built again at the next refresh.
  virtual void apply_theme() {}
  // Whether every column still shows what it drew (TaskListViewBase::holds_drawn).
  virtual bool holds_drawn() const { return true; }

 signals:
  void add_task(const project_dialogs::TaskValues& values);
  void toggled(const QString& task_id, bool done);
  void edit_requested(const QString& task_id);
  void delete_requested(const QString& task_id);
  void reschedule_requested(const QString& task_id);
  void plan_project_requested(const QString& task_id);
  void unproject_requested(const QString& task_id);
  void move_requested(const QString& task_id, const QString& genre_id);
  void open_window_requested(const QString& genre_id);
  void edit_genre_requested(const QString& genre_id);
  void order_changed(const QStringList& genre_ids);
};

// ---- Sidebar ------------------------------------------------------------------------------

class GenreRailBase : public GlassCard {
  Q_OBJECT
 public:
  using GlassCard::GlassCard;

  virtual void set_genres(const std::vector<Genre>& genres, const std::optional<std::string>& selected_id,
                          const OpenCounts& counts) = 0;
  // Marking a destination current clears the list selection without a signal.
  virtual void set_insights_active(bool active) = 0;
  virtual void set_calendar_active(bool active) = 0;
  virtual void set_projects_active(bool active) = 0;
  virtual void set_imports_active(bool active) = 0;
  // The start page's destination moves to the top of the overview rows.
  virtual void set_home(const std::string& view) = 0;
  virtual void animate_arrival(const std::string& genre_id) = 0;
  virtual std::optional<anim::Shot> row_shot(const std::string& genre_id) = 0;
  // Repaints in the theme just applied.
  virtual void apply_theme() {}
  // Hides the sidebar's items before a picture of the page is taken; play_entrance pops them
  // in one after another. `entering` holds from the one to the end of the other.
  virtual void prepare_entrance() {}
  virtual void play_entrance() {}
  virtual bool entering() const { return false; }

 signals:
  // A list id, or an empty text for All tasks.
  void genre_selected(const QString& genre_id);
  void insights_requested();
  void projects_requested();
  void imports_requested();
  void calendar_requested();
  void add_requested();
  void edit_requested(const QString& genre_id);
  void delete_requested(const QString& genre_id);
  void open_window_requested(const QString& genre_id);
  void order_changed(const QStringList& genre_ids);
  void task_dropped(const QString& task_id, const QString& genre_id);
};

// ---- Summary header -----------------------------------------------------------------------

struct HeaderMode {
  bool insights = false;  // the title row only (Insights and Imports)
  bool show_stats = true;
  bool slim = false;  // one row with small rings (Calendar)
};

class SummaryHeaderBase : public GlassCard {
  Q_OBJECT
 public:
  using GlassCard::GlassCard;

  virtual QLabel* title_label() = 0;
  virtual QLabel* subtitle_label() = 0;
  virtual QLabel* completed_label() = 0;
  virtual ToggleSwitch* hide_switch() = 0;
  virtual QWidget* list_gear() = 0;
  virtual QWidget* search_button() = 0;

  virtual void render(const models::OverviewStats& stats, const std::vector<Genre>& genres, bool animate,
                      std::int64_t strikes_week, const std::optional<insights::Insights>& insights) = 0;
  virtual void set_compact(bool on) = 0;
  // The compact form on or off as shown now.
  virtual bool compact() const = 0;
  virtual void set_completed_count(std::int64_t count) = 0;
  virtual void set_completed_visible(bool visible) = 0;
  virtual void set_mode(const HeaderMode& mode) = 0;
  // Minutes still open in the calendar's shown period; nothing clears it.
  virtual void set_to_go(const std::optional<std::int64_t>& minutes) = 0;
  virtual void apply_theme() = 0;

 signals:
  void insights_requested();
  void search_requested();
  void list_settings_requested();
};

// ---- Pages --------------------------------------------------------------------------------

class InsightsViewBase : public QScrollArea {
  Q_OBJECT
 public:
  using QScrollArea::QScrollArea;

  virtual void set_history(const std::vector<Task>& tasks, const std::vector<Genre>& genres,
                           const std::set<std::string>& excluded) = 0;
  virtual void render(const models::OverviewStats& stats, const insights::Insights& ins,
                      const std::vector<Genre>& genres, std::int64_t strikes_week, bool animate) = 0;
  virtual void apply_theme() = 0;

  int week_back = 0;  // weeks back the week card shows; 0 is this week
};

class ProjectsViewBase : public QScrollArea {
  Q_OBJECT
 public:
  using QScrollArea::QScrollArea;

  virtual void render(const std::vector<Task>& tasks, const GenreMap& genres, bool hide_completed) = 0;
  // Draws the page again from its last data in the new theme.
  virtual void apply_theme() {}

 signals:
  void toggled(const QString& task_id, bool done);
  void edit_requested(const QString& task_id);
  void delete_requested(const QString& task_id);
  void plan_project_requested(const QString& project_id);
  void unproject_requested(const QString& project_id);
  void new_project_requested();
};

class DayCellBase : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;

  virtual QWidget* add_button() = 0;
  // The day lights up and settles.
  virtual void pulse() = 0;
};

class CalendarViewBase : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;

  // `data` is the week or month answer of week_calendar; `notes` maps task ids to descriptions.
  virtual void render(const corebridge::Json& data, const GenreMap& genres,
                      const std::map<std::string, std::string>& notes) = 0;
  // Ignores anything but "week" and "month"; on a change emits mode_changed, then view_changed.
  virtual void set_mode(const std::string& mode) = 0;
  // Moves the Week|Month pill without a signal.
  virtual void set_switch_value(const std::string& mode) = 0;
  // Names the previous and next buttons for the mode.
  virtual void _update_tooltips() = 0;
  virtual DayCellBase* cell_for(const Day& day) = 0;
  virtual void apply_theme() = 0;

  Day anchor{};               // a day inside the shown week or month
  std::string mode = "week";  // "week" or "month"

 signals:
  void toggled(const QString& task_id, bool done);
  void edit_requested(const QString& task_id);
  void delete_requested(const QString& task_id);
  void move_to_day(const QString& task_id, const date::year_month_day& day);
  void add_on_day(const date::year_month_day& day);
  void view_changed();
  void mode_changed(const QString& mode);
  void to_go_changed(int minutes);
};

// ---- Search overlay -----------------------------------------------------------------------

// What the overlay reads, each asked again at every use, so every opening sees the library and
// the preferences of the moment. It never writes to the store.
struct SpotlightSources {
  std::function<std::vector<Genre>()> genres;
  std::function<std::vector<Task>()> tasks;
  std::function<int()> default_minutes;
  // The list a new task starts in, or nothing.
  std::function<std::optional<std::string>()> default_genre;
};

// The search and quick-add overlay: a hidden child of the page it covers when open.
class SpotlightBase : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;

  // Closes the overlay when it is open and not already closing, else opens it.
  virtual void toggle() = 0;
  // Open and not closing; closes it so, giving the keyboard back where it was.
  virtual bool is_open() const { return isVisible(); }
  virtual void close_panel() { hide(); }

 signals:
  // A task typed in the overlay: its title, minutes and list.
  void create_requested(const project_dialogs::TaskValues& values);
  // A task chosen from the search results.
  void open_requested(const QString& task_id);
};

// ---- Imports and updates ------------------------------------------------------------------

class ImportsViewBase : public QScrollArea {
  Q_OBJECT
 public:
  using QScrollArea::QScrollArea;

  virtual void render() = 0;
  // Draws the page again in the new theme when it is visible.
  virtual void apply_theme() {}

  // What the columns and rows reach the library through; never replaced.
  virtual imports::ImportsController& controller() = 0;
  // Runs one change; a refusal (a value error) is shown as a warning instead of raised, and the
  // page draws once when the outermost run ends. False when refused.
  virtual bool run(const std::function<void()>& action) = 0;
  // The page's sheets. They run nested loops in which the column that asked may go, so each
  // takes its records by value.
  virtual void rename(corebridge::Json feed) = 0;
  virtual void change_url(corebridge::Json feed) = 0;
  virtual void remove(corebridge::Json feed) = 0;
  virtual void link(corebridge::Json feed, corebridge::Json item) = 0;
  virtual void add_calendar() = 0;

 signals:
  // A project was just made from a calendar item: the window opens its planner.
  void plan_project_requested(const QString& task_id);
};

}  // namespace views

Q_DECLARE_METATYPE(project_dialogs::TaskValues)
