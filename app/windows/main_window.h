// The application's main window: the page stack over the sidebar, summary header, composer,
// board or single list and the Calendar, Projects, Insights and Imports pages. Views only ask;
// the window performs each request on the store and renders everything again through refresh.
#pragma once

#include <date/date.h>

#include <QMainWindow>
#include <QPointer>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <QVariantMap>

#include <array>
#include <cstdint>
#include <map>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cloud/controller/cloud_api.h"
#include "imports/imports_controller.h"
#include "look/task_motion.h"
#include "rules/stats.h"
#include "seam/store.h"
#include "shell/call_log.h"
#include "shell/scheduler.h"
#include "updates/whats_new.h"
#include "system/prefs.h"
#include "views/onboarding_sheet_base.h"
#include "views/sign_in_gate_base.h"
#include "views/view_bases.h"
#include "windows/update/update_controller_base.h"
#include "views/sign_in/whats_new_page_base.h"
#include "widgets/update/update_panel_host.h"
#include "windows/window_figures.h"
#include "windows/window_prompts.h"

class LoginView;
class NamePage;
class TermsPage;
class QAction;
class QMenuBar;
class QApplication;
class QLabel;
class QMenu;
class QWindow;
class QStackedWidget;
class QTimer;
class Toast;
class ToggleSwitch;

namespace genre_window {
class GenreWindowBase;
}
namespace settings_dialog {
class SettingsDialogBase;
}

namespace win_frame {
class Native;
class WinFrame;
}  // namespace win_frame
namespace win_title_bar {
class TitleBar;
}

namespace main_window {

class MainWindowParts;
// The open list windows, in the order the application keeps them.
using GenreWindowsReader = std::function<std::vector<genre_window::GenreWindowBase*>()>;

// A chosen backup file larger than this is refused.
inline constexpr std::int64_t MAX_BACKUP_BYTES = 200LL * 1024 * 1024;
// The empty band along the top that moves the window; the sidebar's content starts below it.
inline constexpr int TITLE_BAND = 34;
// The top margin of the column beside the sidebar.
inline constexpr int CONTENT_TOP = 12;

// Today, this week and this month as fractions, or nothing when the Dock rings are off.
using RingFractions = std::optional<std::array<double, 3>>;
using IdSet = std::set<std::string>;

// The window's first size on the primary screen.
std::pair<int, int> default_size();
// The first size for a screen's available area, or for no screen.
std::pair<int, int> default_size_for(const std::optional<QSize>& available);

// Where a window goes so that its frame (the system's title bar and borders included) lies in
// `available`: its client area as small as needed, never under `minimum`, and its frame moved
// in. A window that already fits stays as it is.
struct FrameFit {
  QSize client;
  QPoint frame_top_left;
};
FrameFit fit_frame(const QRect& frame, const QRect& client, const QRect& available, const QSize& minimum);

// Once the window is first shown and the window manager has framed it, keeps the frame on the
// screen's available area; then leaves the window alone.
class FirstShowFit : public QObject {
  Q_OBJECT
 public:
  explicit FirstShowFit(QWidget* window);
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Fits the window now (tests call it; the filter calls it after the first show).
  void fit();

 private:
  QWidget* window_;
};

// ORVANE_SKIP_LOGIN, trimmed and lower-cased, as "1", "true", "yes" or "on" skips the sign-in.
bool login_required();
// Without a cloud controller there is no gate; a given require_login decides; else the
// environment does.
bool gated(bool has_cloud, const std::optional<bool>& require_login, bool login_is_required);

// The ring fractions of an overview: each slice's percent over 100, today full when its slice
// holds no task.
std::array<double, 3> ring_fractions(const models::OverviewStats& stats);

class MainWindow;

// Left presses that reach a watched widget within TITLE_BAND of the central widget's top move
// the window; a left double-click there zooms it. Everything else passes on.
class TitleBand : public QObject {
  Q_OBJECT
 public:
  explicit TitleBand(MainWindow* window);
  bool eventFilter(QObject* watched, QEvent* event) override;
  MainWindow* window() const { return window_; }

 private:
  MainWindow* window_;
};

// How the window asks the system to move it and toggles its maximized state; tests put a
// counter in its place, since an offscreen window has no window manager.
class WindowChrome {
 public:
  virtual ~WindowChrome() = default;
  // The window manager moves the window with the pointer (X11 and Wayland alike).
  virtual void start_system_move(QWindow* handle);
  virtual void zoom(QWidget* window);
};

// Where a stored window place puts the window: `state`'s "geometry" of four integers (no
// fractions, no booleans) sized within `area` but never under `minimum`, then moved into it, the
// far edges winning. Nothing when the member is missing or of another shape.
std::optional<QRect> restored_geometry(const corebridge::Json& state, const QRect& area, const QSize& minimum);

// Whether a close only hides the window: kept running, asked by the person, and a tray to bring
// it back from.
bool hides_on_close(bool keep_running, bool spontaneous, bool tray_available);

// The About box's text for a version.
QString about_text(std::string_view version);

// The release notes over `parent`, through the main window it belongs to; nothing when it
// belongs to none. The Settings sheet's "What's new" runs this.
void run_release_notes(QWidget* parent);

struct MainWindowOptions {
  std::optional<bool> require_login{};
  // Nothing: Qt's own single shots. A given scheduler must outlive the window.
  app::Scheduler* scheduler = nullptr;
  // Nothing: default_parts(). Given parts must outlive the window: the search overlay is made
  // from them at its first use.
  MainWindowParts* parts = nullptr;
  // The Windows bar and frame on any system, for tests and screenshots (on a Windows desktop the
  // window has them anyway); the frame's Win32 calls go to `frame_calls` when given.
  bool own_title_bar = false;
  win_frame::Native* frame_calls = nullptr;
};

class MainWindow : public QMainWindow, public UpdatePanelHost {
  Q_OBJECT
  Q_PROPERTY(int title_bar_height READ title_bar_height)

 public:
  static constexpr int COMPLETE_PAUSE_MS = task_motion::COMPLETE_PAUSE_MS;
  static constexpr int ONBOARD_DELAY_MS = 350;
  static constexpr int ONBOARD_RETRY_MS = 200;
  static constexpr int ONBOARD_TRIES = 50;
  static constexpr int ONBOARD_SLOW_MS = 2000;
  static constexpr int LAUNCH_UPDATE_MS = 300;
  static constexpr int UPDATE_INTERVAL_MS = 21'600'000;

  explicit MainWindow(store::Store& store, app::CloudApi* cloud = nullptr, const MainWindowOptions& options = {});
  ~MainWindow() override;

  // Set true by the application on its main window: a close by the person then only hides it.
  bool keep_running_on_close = false;

  // ---- Usable state, store changes and the day ----
  bool usable() const;
  void _set_usable(bool usable);
  void _on_store_changed();
  // Shows what changed in the library since the last render: drawn as a change where it can be,
  // else rendered whole.
  void refresh_changes();
  // After a sheet has closed: what it changed that its setters have not shown already, through
  // refresh_changes; nothing at all when neither the library nor the frame moved.
  void _after_sheet();
  // After a whole render over `tasks` tasks: a large library's freed copies go back to the
  // system once the window has gone a while without another whole render.
  void _give_back_heap_soon(std::size_t tasks);
  // After a change of the library: the lists and cards it touched drawn again, the figures over
  // every task asked of the figures worker. False when the window must render whole (another
  // page, a list or its order changed, anything but the change moved since the last render).
  bool _refresh_changed(const store_listing::Listing& listing, const store_listing::Change& change);
  // The figures the worker worked out for the last ask, shown.
  void _show_figures(std::uint64_t number, const std::shared_ptr<const window_figures::Figures>& figures);
  // A list's page, or the board as it was last drawn, shown without reading every task: from the
  // list's own tasks or the board's change since it was drawn, with the figures over every task
  // as last worked out until the worker brings the current ones. False, with nothing drawn, when
  // the page must render whole. `primed` is taken when its figures serve.
  bool _render_from_kept(store::Store::PrimedWork& primed, bool animate_rings);
  // The shown list's page after a change: its cards, its header and the sidebar.
  bool _refresh_list_page(const store_listing::Listing& listing, const store_listing::Change& change);
  // The board's columns after a change; false when they must be set whole.
  bool _update_board(const store_listing::Listing& listing, const store_listing::Change& change);
  // What decides a render besides the library; an incremental render needs it unchanged.
  struct RenderFrame {
    bool insights = false, projects = false, imports = false, calendar = false;
    std::optional<std::string> selected;
    std::string layout, week_start, day;
    bool hide_completed = false;
    IdSet hidden, excluded;
    bool operator==(const RenderFrame&) const = default;
  };
  // Whether figures worked out earlier count the week as `frame` does, on its day.
  static bool _figures_current(const window_figures::Figures& figures, const RenderFrame& frame);
  // The header, sidebar counts, rings and title of every list, from figures over every task.
  void _show_all_figures(const window_figures::Figures& figures, bool animate_rings);
  // Asks the worker for the figures over every task (and the shown list's own).
  // `shown`: the window waits for the answer; else the worker only follows the listing (when it
  // was asked before and can follow as a change), its answer let go.
  void _ask_figures(bool shown = true);
  // Every task's place, for an ask of the figures that sends all of them.
  window_figures::AllPlaces _all_places(const store_listing::Listing& listing);
  // The list page's header, sidebar counts and rings, from its own figures and those of every task.
  void _show_list_header(const insights::OverviewAndInsights& own, const window_figures::Figures& all,
                         bool animate_rings);
  // What shows which page: the rail's marks, the views shown, the header's mode.
  void _show_page_widgets(const std::vector<models::Genre>& genres);
  // The header in the mode of the page shown: its figures or the page's own, the stats bar as
  // chosen, and the completed switch where the page has completed tasks to hide.
  void _show_header_mode();
  void _show_title(const models::OverviewStats& stats, const std::vector<models::Genre>& genres);
  // A new day began (`previous_day` the day that ended), or a setting every card shows changed.
  void invalidate_day(const std::optional<date::year_month_day>& previous_day = std::nullopt);
  // From the next overdue moment as it was counted at `counted_at`.
  void _arm_overdue_timer(const std::optional<std::int64_t>& next_overdue_ms, const timefmt::AwareDateTime& counted_at);
  // All tasks on the board: no list, no other page, not laid out as one list.
  bool _showing_board() const;
  // Whether the views of the page shown still hold what the last render drew, so that what
  // changed since is all they need: one that dropped or rebuilt its widgets since (a theme, a
  // day, a card density) is drawn whole at the next refresh, however that refresh comes.
  bool _shown_views_hold_drawn() const;
  // What the refresh works out of every list and task, worked out by a sync's merge worker over
  // the listing it read: the header figures (from the week start and the lists left out of the
  // week as they stand now), the tasks' due order and the sidebar's counts.
  store::Store::ListingWork _listing_work();

  // ---- Menus, undo and redo ----
  void _build_menu();
  // Brings the window forward when `command`'s keys were pressed in a window it is lent to;
  // false when a sheet open here keeps the command from running.
  bool _come_forward_for(const QAction* command);
  // Every action of every top-level menu but About and the separators, as a new list.
  std::vector<QAction*> _lockable_actions() const;
  void _refresh_undo_actions();
  void undo();
  void redo();

  // ---- Pages and calendar days ----
  void show_imports();
  void show_calendar();
  void show_calendar_in(const std::string& mode);
  void move_task_to_day(const std::string& task_id, const date::year_month_day& day);
  void add_task_on_day(const date::year_month_day& day);
  void show_shortcuts();
  void show_projects();
  void show_insights();

  // ---- Lists and selection ----
  void _on_rail_genre(const std::optional<std::string>& genre_id);
  void _select_genre(const std::optional<std::string>& genre_id);
  void _reorder_genres(const std::vector<std::string>& ids);
  void _on_hide_completed(bool checked);
  void _open_current();
  void add_genre();
  void edit_genre(const std::string& genre_id);
  void delete_genre(const std::string& genre_id);

  // ---- Tasks ----
  void add_task();
  // False when the task is not kept: a project whose planning was cancelled.
  bool _create_task(const project_dialogs::TaskValues& values);
  void edit_task(const std::string& task_id);
  bool plan_project(const std::string& task_id);
  void new_project();
  void make_regular(const std::string& task_id);
  void delete_task(const std::string& task_id);
  void _toggle_task(const std::string& task_id, bool checked);
  void reschedule_task(const std::string& task_id);
  void move_task(const std::string& task_id, const std::string& genre_id);

  // ---- Rendering ----
  // Renders the whole window from the store; the rings animate when `animate_rings` is true.
  void refresh(bool animate_rings = true);
  // "Hello " and the display name, or "" when no name is known.
  std::string greeting();
  // The completed label's words and the header's count of completed tasks.
  void _show_completed_count(std::int64_t count);
  // The day and the open work ("3 open · 2h of work"), after the greeting when `greet`.
  std::string _work_subtitle(const models::OverviewStats& stats, bool greet);

  // ---- Chrome ----
  void _dress_menu_bar();
  // The height of the window's own bar while it shows (Windows); 0 where the window manager
  // draws the title bar.
  int title_bar_height() const;
  // The window's own bar (Windows), else none.
  win_title_bar::TitleBar* title_bar() const { return title_bar_; }
  // The bar's menu bar where the window has its own bar, else Qt's.
  QMenuBar* menuBar() const;
  void start_window_move();
  void zoom();
  // Answers the one in place before.
  std::unique_ptr<WindowChrome> set_chrome(std::unique_ptr<WindowChrome> chrome);

  // ---- Preferences, lifecycle and the update hooks ----
  IdSet _hidden_board_lists();
  IdSet _week_excluded_lists();
  void _set_board_visibility(const std::string& genre_id, bool on_board);
  void _set_week_count(const std::string& genre_id, bool in_week);
  // Emits ring_progress: nothing when the Dock rings are off, else the rings of `overall` or,
  // without it, of every task (as written for the statistics).
  void _report_rings(const stats::StatsTasks& all_tasks, const IdSet& excluded,
                     const std::optional<models::OverviewStats>& overall);
  // The rings of the last render while the library has not changed since, else worked out anew.
  void report_rings();
  void _open_on_home();
  void _restore_geometry();
  // While a critical update runs: every lockable action but Quit off.
  void _lock_for_critical_update();
  bool is_critical_update_active() const override;
  void _auto_check_updates();
  // Portable key text to the name of the menu command that uses it.
  std::map<std::string, std::string> taken_keys();
  // The menu's commands answer their keys in `other` too (a list's own window), but for keys it
  // uses itself; what a command shows in this window brings this window forward first.
  void lend_commands(QWidget* other);
  void open_settings();
  void toggle_search();
  void _about();
  // Opens the data folder in the file manager.
  void reveal_data_folder();
  // The update panel is up over the window.
  bool is_update_panel_visible() const override;
  // Whether the desktop has a tray; tests answer for it, offscreen has none.
  void set_tray_check(std::function<bool()> check) { tray_available_ = std::move(check); }
  app::Scheduler& scheduler() const { return *scheduler_; }
  // True exactly when a backup was imported: its file read and checked, the person agreed, the
  // import ran as one undo step.
  bool import_backup_file(QWidget* parent = nullptr);
  // ---- Backups, readable lists and settings files; dialogs and messages over `parent` ----
  void export_backup(QWidget* parent = nullptr);
  void export_readable(QWidget* parent = nullptr);
  void export_settings_file(QWidget* parent = nullptr);
  // The keys applied; empty when cancelled or refused (nothing written then).
  std::vector<std::string> import_settings_file(settings_dialog::SettingsDialogBase* settings = nullptr);
  // Each device setting whose stored text differs from `before` goes through its setter.
  void _apply_device_settings(const std::map<std::string, std::optional<std::string>>& before);
  // Answers the one in place before.
  std::unique_ptr<Prompts> set_prompts(std::unique_ptr<Prompts> prompts);
  // ---- Arrival: What's new over the app, the release notes, the set-up sheet's timing ----
  // Lays the page of `notes` (newest first; `since` the version last seen) over the app and
  // answers it at once; Continue marks the notes seen, brings the app back unless something else
  // became current meanwhile, then runs `on_done`.
  views::WhatsNewPageBase* show_whats_new(const std::vector<release_notes::ReleaseNote>& notes,
                                          const std::optional<std::string>& since = std::nullopt,
                                          std::function<void()> on_done = {});
  // Runs the release notes sheet over `parent` (nothing: the window) until it is closed.
  void show_release_notes(QWidget* parent = nullptr);
  // Opens the set-up sheet without blocking, or raises the open one, and answers it.
  views::OnboardingSheetBase* open_onboarding();
  // One try at the due set-up sheet; a busy window tries again later.
  void _maybe_onboard();
  void _on_arrived();
  void _onboarding_closed(views::OnboardingSheetBase* sheet);
  views::SignInGateBase* gate() const { return gate_; }
  views::OnboardingSheetBase* onboarding() const { return onboarding_; }
  views::WhatsNewPageBase* whats_new_page() const { return whats_new_page_; }
  // The gated window's log-in and step pages; none without a gate.
  LoginView* login() const { return login_; }
  TermsPage* terms_page() const { return terms_page_; }
  NamePage* name_page() const { return name_page_; }
  int onboard_tries() const { return onboard_tries_; }
  bool onboard_waiting() const { return onboard_waiting_; }
  void _on_preferences_changed(const QStringList& keys);
  bool set_search_shortcut(const std::string& keys);
  views::SpotlightBase* _make_spotlight();
  void set_dock_rings(bool on);

  // ---- Preference setters: each writes its key, then brings the window up to date ----
  void _set_push_days(int days);
  void _set_default_minutes(int minutes);
  void _set_due_time(const prefs::TimeOfDay& hm);
  void _set_week_start(const std::string& value);
  void _set_stats_bar(bool visible);
  void set_home_view(const std::string& view);
  void set_board_layout(const std::string& mode);
  void set_compact_header(bool on);
  void set_card_density(const std::string& density);
  void set_tahoe_look(bool on, settings_dialog::SettingsDialogBase* dialog = nullptr);
  // One entry: "name" or "color"; straight to the store, whose signals refresh the window.
  void _settings_genre_changed(const std::string& genre_id, const QVariantMap& values);
  // Dresses the application, every page and every open list window in the theme, the cards
  // dropped before the new sheet and built again once; stores it as the user's theme only when
  // `save` (a chosen theme, not a re-dress in the one shown).
  void apply_theme_id(const std::string& theme_id, bool save = true);
  // Where apply_theme_id finds the open list windows; none without a reader.
  void set_genre_windows(GenreWindowsReader reader) { genre_windows_ = std::move(reader); }

  // ---- What the window holds ----
  store::Store& store() const { return store_; }
  app::CloudApi* cloud() const { return cloud_; }
  const std::optional<std::string>& selected_genre_id() const { return selected_genre_id_; }
  bool hide_completed() const { return hide_completed_; }
  bool show_stats_bar() const { return show_stats_bar_; }
  QStackedWidget* stack() const { return stack_; }
  QWidget* app_root() const { return app_root_; }
  views::GenreRailBase* rail() const { return rail_; }
  views::SummaryHeaderBase* overview() const { return overview_; }
  QLabel* view_title() const { return view_title_; }
  QLabel* view_subtitle() const { return view_subtitle_; }
  QLabel* completed_label() const { return completed_label_; }
  ToggleSwitch* hide_switch() const { return hide_switch_; }
  views::TaskComposerBase* composer() const { return composer_; }
  views::TaskBoardBase* board() const { return board_; }
  views::TaskListViewBase* tasks() const { return tasks_; }
  views::InsightsViewBase* insights_view() const { return insights_view_; }
  views::ProjectsViewBase* projects_view() const { return projects_view_; }
  views::CalendarViewBase* calendar_view() const { return calendar_view_; }
  imports::ImportsController* imports() const { return imports_; }
  views::ImportsViewBase* imports_view() const { return imports_view_; }
  update_dialog::UpdateControllerBase* updates() const { return updates_; }
  Toast* toast() const { return toast_; }
  task_motion::TaskMotion* motion() const { return motion_; }
  QTimer* overdue_timer() const { return overdue_timer_; }
  QAction* undo_action() const { return undo_action_; }
  QAction* redo_action() const { return redo_action_; }
  QAction* search_action() const { return search_action_; }
  QAction* about_action() const { return about_action_; }
  views::SpotlightBase* spotlight() const { return spotlight_; }
  const std::optional<std::string>& highlight_id() const { return highlight_id_; }
  bool suppressing_refresh() const { return suppress_refresh_; }
  // The names of the operations still waiting for their own work, in the order called.
  const std::vector<std::string>& stub_calls() const { return stub_calls_.calls(); }

 signals:
  void open_genre_window(const QString& genre_id);
  void ring_progress(const main_window::RingFractions& rings);
  void usable_changed(bool usable);
  void closed();
  void hidden_to_background();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
#if defined(Q_OS_WIN)
  bool nativeEvent(const QByteArray& event_type, void* message, qintptr* result) override;
#endif

 private slots:
  void _on_profile_changed();

 private:
  friend struct MainWindowTestAccess;

  void _build_app_page(MainWindowParts& parts);
  void _build_gate(MainWindowParts& parts);
  // The What's new page on the stack, made once.
  void _add_whats_new_page(MainWindowParts& parts);
  void _connect_views();
  void _stub(const char* name) { stub_calls_.note(name); }
  void _dress_menu(QMenu* menu);
  // The page flags all false, in the order insights, projects, imports, calendar.
  void _clear_pages();
  // Sets selected_genre_id and its stored copy; nothing removes the stored key.
  void _store_selection(const std::optional<std::string>& genre_id);
  // Fades the board in for All tasks, the single list for a list.
  void _fade_selection();
  // Runs one change of the library. When it fails, "<what>: <why>" is shown in the toast, the
  // failure logged and the views rendered again from what the library holds; answers false.
  bool _save(const QString& what, const std::function<void()>& change);
  // A setting written through the save path; false when the library did not take it.
  bool _save_setting(const std::string& key, const std::optional<std::string>& value);
  void _show_save_failure(const QString& what, const std::string& error_message);
  void _on_tick_failed(const std::string& task_id, const std::string& error_message);
  // The meta value of `key` read as a JSON list of ids; anything else gives an empty set.
  IdSet _id_set(const std::string& key);
  // Puts `genre_id` in the set under `key` or takes it out, writes the set back in the stored
  // form (a sorted JSON array of texts) and refreshes.
  void _edit_id_set(const std::string& key, const std::string& genre_id, bool in_set, bool animate_rings);
  // The selected list, else the first list, else nothing.
  std::optional<std::string> _default_genre();
  struct ExportKind;
  void _export(const ExportKind& kind, QWidget* parent);
  // `chosen` with `suffix` unless it ends with `ending`; nothing when the completed name is
  // another file that exists and the person keeps it.
  std::optional<QString> _complete_save_path(QWidget* owner, const QString& chosen, const QString& ending,
                                             const QString& suffix);

  store::Store& store_;
  QPointer<app::CloudApi> cloud_;
  bool gated_ = false;

  std::optional<std::string> selected_genre_id_;
  bool hide_completed_ = false;
  bool show_stats_bar_ = true;
  std::optional<std::string> highlight_id_;
  bool insights_active_ = false;
  bool projects_active_ = false;
  bool imports_active_ = false;
  bool calendar_active_ = false;
  bool suppress_refresh_ = false;
  std::uint64_t heap_return_asked_ = 0;  // whole renders asking; the last one's wait gives back
  workers::ThreadGroup heap_return_threads_;
  // The overview the last rings were worked out from, until the library changes.
  std::optional<models::OverviewStats> rings_overview_;
  RenderFrame _render_frame();
  std::optional<RenderFrame> rendered_frame_;
  // The listing's version the views last took in.
  std::uint64_t listing_version_ = 0;
  // The version the board's columns show and the frame they were drawn in: the board is taken
  // back as it stood, with what changed since, when the window returns to it.
  std::uint64_t board_version_ = 0;
  std::optional<RenderFrame> board_frame_;
  // The figures over every task as last worked out, the listing's version they are of, and the
  // shown list's own.
  std::shared_ptr<const window_figures::Figures> latest_figures_;
  std::uint64_t figures_version_ = 0;
  std::optional<insights::OverviewAndInsights> list_figures_;
  window_figures::Worker* figures_ = nullptr;
  // The ask whose figures the window waits for; 0 when it shows current ones. The listing's
  // version it was asked over.
  std::uint64_t awaited_figures_ = 0;
  std::uint64_t awaited_figures_version_ = 0;
  // The listing's version the figures worker was last asked about.
  std::optional<std::uint64_t> figures_asked_version_;
  int onboard_tries_ = 0;
  bool onboard_waiting_ = false;
  QPointer<views::SignInGateBase> gate_;
  QPointer<views::OnboardingSheetBase> onboarding_;
  views::WhatsNewPageBase* whats_new_page_ = nullptr;
  LoginView* login_ = nullptr;
  TermsPage* terms_page_ = nullptr;
  NamePage* name_page_ = nullptr;
  CallLog stub_calls_;

  task_motion::TaskMotion* motion_ = nullptr;
  QStackedWidget* stack_ = nullptr;
  QWidget* app_root_ = nullptr;
  views::GenreRailBase* rail_ = nullptr;
  views::SummaryHeaderBase* overview_ = nullptr;
  QLabel* view_title_ = nullptr;
  QLabel* view_subtitle_ = nullptr;
  QLabel* completed_label_ = nullptr;
  ToggleSwitch* hide_switch_ = nullptr;
  views::TaskComposerBase* composer_ = nullptr;
  views::TaskBoardBase* board_ = nullptr;
  views::TaskListViewBase* tasks_ = nullptr;
  views::InsightsViewBase* insights_view_ = nullptr;
  views::ProjectsViewBase* projects_view_ = nullptr;
  views::CalendarViewBase* calendar_view_ = nullptr;
  imports::ImportsController* imports_ = nullptr;
  views::ImportsViewBase* imports_view_ = nullptr;
  update_dialog::UpdateControllerBase* updates_ = nullptr;
  Toast* toast_ = nullptr;
  TitleBand* title_drag_ = nullptr;
  QTimer* overdue_timer_ = nullptr;
  QTimer* launch_update_timer_ = nullptr;
  QTimer* update_timer_ = nullptr;
  QAction* undo_action_ = nullptr;
  QAction* redo_action_ = nullptr;
  QAction* search_action_ = nullptr;
  QAction* about_action_ = nullptr;
  std::vector<QAction*> commands_;  // every menu item, as built
  std::unique_ptr<WindowChrome> chrome_;
  std::unique_ptr<MainWindowParts> own_parts_;
  MainWindowParts* parts_ = nullptr;
  QPointer<views::SpotlightBase> spotlight_;
  GenreWindowsReader genre_windows_;
  std::unique_ptr<Prompts> prompts_ = std::make_unique<Prompts>();
  std::unique_ptr<app::Scheduler> own_scheduler_;
  app::Scheduler* scheduler_ = nullptr;
  std::function<bool()> tray_available_;
  win_title_bar::TitleBar* title_bar_ = nullptr;
  std::unique_ptr<win_frame::WinFrame> win_frame_;
};

}  // namespace main_window
