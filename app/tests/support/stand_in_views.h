// Plain, usable views that stand in for the real ones in tests: list rows with counts,
// header labels with a real switch, a one-line composer, task rows with a tick and a delete
// button, placeholder pages. Each keeps what it was last given, so a caller can be checked.
#pragma once

#include <QPointer>

#include <optional>
#include <string>
#include <vector>

#include "dialogs/settings_dialog_base.h"
#include "imports/imports_controller.h"
#include "views/view_bases.h"
#include "windows/update/update_controller_base.h"

class QHBoxLayout;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

namespace stand_ins {

using namespace views;

// Draws at most ROW_LIMIT rows and then a count of the rest: a stand-in has no reason to build
// thousands of widgets that every theme change must restyle.
class TaskList : public TaskListViewBase {
  Q_OBJECT
 public:
  static constexpr int ROW_LIMIT = 40;

  explicit TaskList(QWidget* parent = nullptr);
  void set_tasks(const std::vector<Task>& tasks, const GenreMap& genres, const TaskListOptions& options) override;
  void invalidate() override;
  void drop_cards() override;

  std::vector<std::string> given_ids;  // the ids of the last set_tasks, in order
  int drops = 0;
  std::string dropped_in_theme;  // the theme in force at the last drop_cards
  TaskListOptions last_options;
  int set_calls = 0;
  int rebuilds = 0;
  int invalidations = 0;

 private:
  QWidget* body_;
  QVBoxLayout* rows_;
  std::string signature_;
  bool forced_ = true;
};

class Composer : public TaskComposerBase {
  Q_OBJECT
 public:
  explicit Composer(QWidget* parent = nullptr);
  void set_context(const std::vector<Genre>& genres, const std::optional<std::string>& genre_id,
                   bool lock_list) override;
  void expand() override;
  void set_day(const Day& day) override;
  QWidget* cal_btn() override;
  // The title goes back into the line.
  void give_back(const TaskValues& values) override;

  // Submits the typed title into the current list.
  void submit();

  std::vector<std::string> genre_ids;
  std::optional<std::string> genre_id;
  bool lock_list = false;
  std::optional<Day> day;
  int expansions = 0;
  QLineEdit* line;

 private:
  QToolButton* cal_btn_;
};

class Column : public GenreColumnBase {
  Q_OBJECT
 public:
  Column(const Genre& genre, QWidget* parent = nullptr);
  const Genre& genre() const override { return genre_; }
  TaskListViewBase* tasks() override { return tasks_; }
  TaskComposerBase* composer() override { return composer_; }
  void set_genre(const Genre& genre);

 private:
  Genre genre_;
  TaskList* tasks_;
  Composer* composer_;
};

class Board : public TaskBoardBase {
  Q_OBJECT
 public:
  explicit Board(QWidget* parent = nullptr);
  void set_board(const std::vector<Genre>& genres, const std::vector<Task>& tasks, bool hide_completed,
                 const std::optional<std::string>& highlight_id) override;
  void set_layout_mode(const std::string& mode) override;
  std::string layout_mode() const override { return mode_; }
  std::map<std::string, GenreColumnBase*> columns() const override;
  std::vector<std::string> order() const override { return order_; }

  bool last_hide_completed = false;
  std::optional<std::string> last_highlight;
  int set_calls = 0;

 private:
  QWidget* body_;
  QHBoxLayout* row_;
  std::map<std::string, QPointer<Column>> columns_;
  std::vector<std::string> order_;
  std::string mode_ = "board";
};

class Rail : public GenreRailBase {
  Q_OBJECT
 public:
  explicit Rail(QWidget* parent = nullptr);
  void set_genres(const std::vector<Genre>& genres, const std::optional<std::string>& selected_id,
                  const OpenCounts& counts) override;
  void set_insights_active(bool active) override;
  void set_calendar_active(bool active) override;
  void set_projects_active(bool active) override;
  void set_imports_active(bool active) override;
  void set_home(const std::string& view) override;
  void animate_arrival(const std::string& genre_id) override;
  std::optional<anim::Shot> row_shot(const std::string& genre_id) override;
  void apply_theme() override { ++themes; }

  // The text of each list row ("name  count"), in order, and the All tasks row.
  std::vector<std::string> row_texts() const;
  std::string all_text() const;

  std::optional<std::string> selected;
  OpenCounts counts;
  // The current destination: "all", a list id, or "insights", "calendar", "projects", "imports".
  std::string current;
  std::string home = "all";
  std::vector<std::string> arrivals;  // the ids animate_arrival was given, in order
  int themes = 0;

 private:
  void mark(const std::string& which, bool active);

  QToolButton* all_;
  QVBoxLayout* lists_;
  std::vector<QPointer<QToolButton>> rows_;
};

class Header : public SummaryHeaderBase {
  Q_OBJECT
 public:
  explicit Header(QWidget* parent = nullptr);
  QLabel* title_label() override { return title_; }
  QLabel* subtitle_label() override { return subtitle_; }
  QLabel* completed_label() override { return completed_; }
  ToggleSwitch* hide_switch() override { return switch_; }
  QWidget* list_gear() override;
  QWidget* search_button() override;
  void render(const models::OverviewStats& stats, const std::vector<Genre>& genres, bool animate,
              std::int64_t strikes_week, const std::optional<insights::Insights>& insights) override;
  void set_compact(bool on) override { compact_on = on; }
  bool compact() const override { return compact_on; }
  void set_completed_count(std::int64_t count) override { completed_count = count; }
  void set_completed_visible(bool visible) override;
  void set_mode(const HeaderMode& m) override { mode = m; }
  void set_to_go(const std::optional<std::int64_t>& minutes) override { to_go = minutes; }
  void apply_theme() override { ++themes; }

  std::optional<models::OverviewStats> stats;
  std::vector<std::string> genre_ids;
  bool animate = false;
  std::int64_t strikes_week = 0;
  std::optional<std::int64_t> streak;
  std::optional<insights::Insights> last_insights;
  int renders = 0;
  bool compact_on = false;
  std::int64_t completed_count = 0;
  bool completed_visible = true;
  HeaderMode mode;
  std::optional<std::int64_t> to_go;
  int themes = 0;

 private:
  QLabel* title_;
  QLabel* subtitle_;
  QLabel* completed_;
  ToggleSwitch* switch_;
  QToolButton* gear_;
  QToolButton* search_;
};

// A page that names itself and counts what it was asked to draw.
QWidget* placeholder(QScrollArea* page, const QString& name);

class InsightsPage : public InsightsViewBase {
  Q_OBJECT
 public:
  explicit InsightsPage(QWidget* parent = nullptr);
  void set_history(const std::vector<Task>& tasks, const std::vector<Genre>& genres,
                   const std::set<std::string>& excluded) override;
  void render(const models::OverviewStats& stats, const insights::Insights& ins, const std::vector<Genre>& genres,
              std::int64_t strikes_week, bool animate) override;
  void apply_theme() override { ++themes; }

  std::optional<models::OverviewStats> stats;
  std::optional<std::int64_t> streak;
  std::size_t history_size = 0;
  bool animate = false;
  int renders = 0;
  int themes = 0;
};

class ProjectsPage : public ProjectsViewBase {
  Q_OBJECT
 public:
  explicit ProjectsPage(QWidget* parent = nullptr);
  void render(const std::vector<Task>& tasks, const GenreMap& genres, bool hide_completed) override;
  void apply_theme() override { ++themes; }

  std::size_t task_count = 0;
  bool hide_completed = false;
  int renders = 0;
  int themes = 0;
};

class CalendarPage : public CalendarViewBase {
  Q_OBJECT
 public:
  explicit CalendarPage(QWidget* parent = nullptr);
  void render(const corebridge::Json& data, const GenreMap& genres,
              const std::map<std::string, std::string>& notes) override;
  void set_mode(const std::string& mode) override;
  void set_switch_value(const std::string& mode) override { switch_value = mode; }
  void _update_tooltips() override { ++tooltip_updates; }
  DayCellBase* cell_for(const Day&) override { return nullptr; }
  void apply_theme() override { ++themes; }

  corebridge::Json data;
  std::size_t note_count = 0;
  std::string switch_value = "week";
  int tooltip_updates = 0;
  int renders = 0;
  int themes = 0;
};

class ImportsPage : public ImportsViewBase {
  Q_OBJECT
 public:
  explicit ImportsPage(imports::ImportsController* controller, QWidget* parent = nullptr);
  // Counts a draw, or only wants one while a run holds the page.
  void render() override;
  void apply_theme() override { ++themes; }
  imports::ImportsController& controller() override { return *controller_; }
  bool run(const std::function<void()>& action) override;
  // The sheets are the real page's: here they open nothing.
  void rename(corebridge::Json) override {}
  void change_url(corebridge::Json) override {}
  void remove(corebridge::Json) override {}
  void link(corebridge::Json, corebridge::Json) override {}
  void add_calendar() override {}

  imports::ImportsController* controller_;
  int renders = 0;
  int themes = 0;

 private:
  int hold_ = 0;
  bool pending_ = false;
};

// Shows itself over its parent when toggled open, hides when toggled closed; keeps what it reads.
class Spotlight : public SpotlightBase {
  Q_OBJECT
 public:
  Spotlight(QWidget* parent, SpotlightSources sources);
  void toggle() override;

  SpotlightSources sources;
  int toggles = 0;
};

class UpdateController : public update_dialog::UpdateControllerBase {
  Q_OBJECT
 public:
  using update_dialog::UpdateControllerBase::UpdateControllerBase;
  void check(bool manual) override { checks.push_back(manual); }
  bool critical_active() const override { return critical; }
  bool panel_visible() const override { return panel; }
  void install_on_quit() override { ++quit_installs; }
  // Begins or ends a critical update, as the real controller reports it.
  void set_critical(bool on);

  std::vector<bool> checks;
  bool critical = false;
  bool panel = false;  // the stand-in shows no panel
  int quit_installs = 0;
};

// The settings sheet until the real one: it keeps what it was opened with and shows a Done
// button, so the menu item leads somewhere.
class SettingsSheet : public settings_dialog::SettingsDialogBase {
  Q_OBJECT
 public:
  SettingsSheet(QWidget* parent, settings_dialog::SettingsOptions options);
  void show_device_settings(const settings_dialog::DeviceSettingsShown& shown) override { this->shown = shown; }
  void refresh_look() override { ++looks_refreshed; }

  settings_dialog::SettingsOptions options;
  std::optional<settings_dialog::DeviceSettingsShown> shown;
  int looks_refreshed = 0;
};

}  // namespace stand_ins
