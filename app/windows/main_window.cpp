/*
 * Builds the main window and ties its views to the store. The constructor reads the saved
 * preferences, lays out the app page, puts the sign-in gate in front when one is wanted, renders
 * for the first time and starts the update timers. Requests from the views arrive as signals and
 * become calls of the window's methods; the store's own signals lead back to the window, which
 * brings its figures and menus up to date. Much of this rests on Qt running slots in connection
 * order, so moving a connection can change what the window shows.
 */
#include "windows/main_window.h"

#include <QAction>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMetaMethod>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "dialogs/settings/settings_dialog.h"
#include "look/anim.h"
#include "platform/win_frame.h"
#include "shell/guarded_connect.h"
#include "system/prefs.h"
#include "views/sign_in/login_view.h"
#include "views/sign_in/name_page.h"
#include "views/sign_in/terms_page.h"
#include "views/calendar/calendar_labels.h"
#include "views/tasks/task_card_text.h"
#include "widgets/button_keys.h"
#include "widgets/key_hand_back.h"
#include "widgets/switch.h"
#include "widgets/toast.h"
#include "widgets/win_title_bar.h"
#include "windows/main_window_parts.h"
// Last: its macros take the names of the frame's own constants.
#if defined(Q_OS_WIN)
#define NOMINMAX
#include <windows.h>
#endif

namespace main_window {

using guarded::guarded_connect;

namespace {

// View signals carry ids as QString while the store is keyed by std::string; toStdString() encodes
// as UTF-8, so characters beyond ASCII survive.
std::string id_of(const QString& text) { return text.toStdString(); }

}  // namespace

// Log-in is required unless the variable holds one of four accepted words, compared after trimming
// and lowercasing: " Yes " becomes "yes" and gives false, while "0", an empty value or any other
// text still gives true.
bool login_required() {
  const char* raw = std::getenv("ORVANE_SKIP_LOGIN");
  if (!raw) return true;
  const std::string value = QString::fromUtf8(raw).trimmed().toLower().toStdString();
  return !(value == "1" || value == "true" || value == "yes" || value == "on");
}

// Without a cloud there is nothing to sign in to, so the answer is false whatever else is asked.
// With one, an explicit require_login wins over the environment's answer: require_login false with
// login_is_required true gives false, and an unset require_login gives true.
bool gated(bool has_cloud, const std::optional<bool>& require_login, bool login_is_required) {
  if (!has_cloud) return false;
  return require_login ? *require_login : login_is_required;
}

// The log-in page comes right after the app page, then the step pages, then the gate that
// drives them; until the gate enters the app, the menus stay off. Each page is made on the
// stack: each carries one style sheet, which Qt would apply over again to a page that moves.
void MainWindow::_build_gate(MainWindowParts& parts) {
  login_ = new LoginView(*cloud_, stack_);
  stack_->addWidget(login_);
  // Comes before the options are filled, because whats_new_page_ is read for them below.
  _add_whats_new_page(parts);
  terms_page_ = new TermsPage(stack_);
  stack_->addWidget(terms_page_);
  guarded_connect(terms_page_, &TermsPage::quit_requested, this, [] { QCoreApplication::quit(); });
  name_page_ = new NamePage(stack_);
  stack_->addWidget(name_page_);
  gate::GateOptions gate_options;
  gate_options.store = &store_;
  gate_options.terms_page = terms_page_;
  gate_options.name_page = name_page_;
  gate_options.whats_new_page = whats_new_page_;
  gate_options.scheduler = scheduler_;
  // The gate is built last, as it is handed pages that must already exist. gate_options is moved
  // from here and must not be read afterwards.
  gate_ = parts.sign_in_gate(*cloud_, stack_, app_root_, login_, this, std::move(gate_options));
}

// The cloud may be null: the window is then never gated and listens for no profile changes. The
// store is held by reference and has to outlive the window.
MainWindow::MainWindow(store::Store& store, app::CloudApi* cloud, const MainWindowOptions& options)
    : QMainWindow(nullptr), store_(store), cloud_(cloud), chrome_(std::make_unique<WindowChrome>()) {
  // Registered with Qt's meta-type system so that these values can also travel through queued
  // connections, which copy their arguments.
  qRegisterMetaType<project_dialogs::TaskValues>();
  MainWindowParts* parts = options.parts;
  // Parts passed in stay the caller's and are kept as a plain pointer, so they must live as long
  // as the window uses them. Only the default parts are owned here.
  if (!parts) {
    own_parts_ = default_parts();
    parts = own_parts_.get();
  }
  parts_ = parts;
  scheduler_ = options.scheduler;
  // Same ownership as the parts: a scheduler from the options is borrowed, and one is made and
  // owned only when none was given.
  if (!scheduler_) {
    own_scheduler_ = std::make_unique<app::QtScheduler>();
    scheduler_ = own_scheduler_.get();
  }

  // Base and preferences. Cards take the density in force when they are made: it comes first.
  task_card::set_density(prefs::card_density(store_.get_meta(std::string(prefs::CARD_DENSITY_KEY))));
  const auto selected = store_.get_meta("selected_genre");
  // An empty stored value means the same as a missing one, no list selected, so code that tests
  // the optional never meets an empty id.
  selected_genre_id_ = selected && !selected->empty() ? selected : std::nullopt;
  // The two settings have opposite defaults. Only a stored "1" hides completed tasks, so a missing
  // key shows them; only a stored "0" turns the stats bar off, so a missing key leaves it on.
  hide_completed_ = store_.get_meta("hide_completed") == std::optional<std::string>("1");
  show_stats_bar_ = store_.get_meta("show_stats_bar") != std::optional<std::string>("0");
  motion_ = new task_motion::TaskMotion(this, store_);
  guarded_connect(motion_, &task_motion::TaskMotion::tick_failed, this,
                  [this](const QString& task_id, const QString& error_message) {
                    _on_tick_failed(task_id.toStdString(), error_message.toStdString());
                  });

  // Window. Qt 6.4 has no flags that let the content reach under the title bar.
  setWindowTitle(QStringLiteral("Orvane"));
  setMinimumSize(1040, 700);
  const auto [width, height] = default_size();
  resize(width, height);
  new FirstShowFit(this);

  // On Windows one bar of the window's own holds the icon, the menus and the caption buttons;
  // the native frame keeps the shadow, the resize edges and snapping.
  if (win_frame::available() || options.own_title_bar) {
    // The option asks for the same bar where the native frame is not available. The bar exists
    // before WinFrame is made, because the frame asks it, through the lambda, whether a point
    // belongs to the caption.
    setWindowFlag(Qt::FramelessWindowHint, true);
    title_bar_ = new win_title_bar::TitleBar(this, new QMenuBar);
    setMenuWidget(title_bar_);
    win_frame_ = std::make_unique<win_frame::WinFrame>(
        this, title_bar_, [this](QPoint bar_point) { return title_bar_->is_caption(bar_point); }, options.frame_calls);
  }

  app_root_ = new QWidget;
  stack_ = new QStackedWidget;
  stack_->addWidget(app_root_);
  setCentralWidget(stack_);
  gated_ = gated(cloud_ != nullptr, options.require_login, login_required());

  // By default Qt adds the platform's safe area to a widget's contents margins. It is turned off
  // for the window, the stack and the app page, so that the margins set in _build_app_page alone
  // decide how far the content stays from the top.
  setAttribute(Qt::WA_ContentsMarginsRespectsSafeArea, false);
  stack_->setAttribute(Qt::WA_ContentsMarginsRespectsSafeArea, false);
  app_root_->setAttribute(Qt::WA_ContentsMarginsRespectsSafeArea, false);
  _build_app_page(*parts);

  // Controllers, menus and store signals.
  updates_ = parts->update_controller(this, store_);
  _build_menu();
#ifndef Q_OS_MACOS
  // Elsewhere Qt draws the menus itself: they get the app's glass look.
  _dress_menu_bar();
#endif
  guarded_connect(&store_, &store::Store::undo_changed, this, [this] { _refresh_undo_actions(); });
  // Called once by hand, since the connection above only reports later changes and the actions
  // need a right state from the start.
  _refresh_undo_actions();
  // The sign-in gate, when the window asks for one and one exists: it decides what is usable.
  if (gated_) _build_gate(*parts);
  // A gate can be missing even when the window is gated, so the pointer is tested and not gated_.
  if (gate_) {
    guarded_connect(gate_.data(), &views::SignInGateBase::usable_changed, this, [this](bool on) { _set_usable(on); });
    guarded_connect(gate_.data(), &views::SignInGateBase::arrived, this, [this] { _on_arrived(); });
    // The connections above carry only later news; the gate's present state is applied here.
    _set_usable(usable());
  }
  settings_dialog::set_release_notes_runner(&run_release_notes);
  suppress_refresh_ = false;
  overdue_timer_ = new QTimer(this);
  // Single-shot: one start brings at most one refresh, and nothing more comes until the timer is
  // started again.
  overdue_timer_->setSingleShot(true);
  guarded_connect(overdue_timer_, &QTimer::timeout, this, [this] { refresh(false); });
  // Before the refresh's own listener: a render that follows a change works the rings out anew.
  for (auto signal : {&store::Store::changed, &store::Store::tasks_changed, &store::Store::genres_changed})
    connect(&store_, signal, this, [this] { rings_overview_.reset(); });
  // Also connected ahead of its handler, _on_preferences_changed: the old ring figures are dropped
  // before that handler can render with them.
  connect(&store_, &store::Store::preferences_changed, this, [this] { rings_overview_.reset(); });
  guarded_connect(&store_, &store::Store::changed, this, [this] { _on_store_changed(); });
  // The refresh reads every list and task, and works the figures of every list out: a sync's
  // merge does both for it on its own thread. The store may outlive the window.
  store_._want_primed_listing([window = QPointer<MainWindow>(this)] {
    // The QPointer turns null when the window is deleted; the store then gets an empty ListingWork
    // instead of a call into a dead window.
    return window ? window->_listing_work() : store::Store::ListingWork();
  });
  guarded_connect(&store_, &store::Store::preferences_changed, this,
                  [this](const QStringList& keys) { _on_preferences_changed(keys); });
  if (cloud_) guarded_connect(cloud_.data(), &app::CloudApi::profile_changed, this, [this] { _on_profile_changed(); });

  // First state.
  _open_on_home();
  // Rendered only after _open_on_home(), and after the listeners are in place, so the first render
  // is of the view the window opens on.
  refresh(true);
  if (!gated_) anim::fade_in(app_root_, 340);
  // Queued through the scheduler with no delay instead of being called here, so that placing the
  // window is left until construction is over.
  scheduler_->single_shot(0, this, "_restore_geometry", [this] { _restore_geometry(); });

  // Updates and the critical-update lock, connected last so the lock has the final word.
  launch_update_timer_ = new QTimer(this);
  launch_update_timer_->setSingleShot(true);
  launch_update_timer_->setInterval(LAUNCH_UPDATE_MS);
  guarded_connect(launch_update_timer_, &QTimer::timeout, this, [this] { _auto_check_updates(); });
  launch_update_timer_->start();
  update_timer_ = new QTimer(this);
  update_timer_->setInterval(UPDATE_INTERVAL_MS);
  guarded_connect(update_timer_, &QTimer::timeout, this, [this] { _auto_check_updates(); });
  update_timer_->start();
  // When a critical update ends, the window does not simply become usable: it goes back to what
  // usable() says, so a gate that still holds it keeps holding it.
  guarded_connect(updates_, &update_dialog::UpdateControllerBase::critical_changed, this, [this](bool active) {
    if (active) _lock_for_critical_update();
    else _set_usable(usable());
  });
  // The lock is applied again after anything that may switch actions back on. For undo_changed,
  // the slot connected earlier refreshes the undo actions first and this one runs second; swapping
  // the two connections would let the refresh undo the lock.
  guarded_connect(this, &MainWindow::usable_changed, this, [this] { _lock_for_critical_update(); });
  guarded_connect(&store_, &store::Store::undo_changed, this, [this] { _lock_for_critical_update(); });
}

// With a title bar of its own, the menus sit inside that bar. QMainWindow::menuBar() would find no
// QMenuBar as the menu widget, create an empty one and install it in the title bar's place. The
// base function is not virtual, so menus must be reached through a MainWindow, not a QMainWindow
// pointer.
QMenuBar* MainWindow::menuBar() const { return title_bar_ ? title_bar_->menu_bar : QMainWindow::menuBar(); }

// Gives 0 when the window has no bar of its own and also while the bar is hidden; isVisible() is
// false until the window itself is shown, so the height is 0 before then too.
int MainWindow::title_bar_height() const { return title_bar_ && title_bar_->isVisible() ? title_bar_->height() : 0; }

#if defined(Q_OS_WIN)
// Offers each native message to the frame first. Only a handled one writes *result and returns
// true, which stops Qt from processing it; the rest go on to QMainWindow. win_frame_ is null when
// the window keeps its native title bar.
bool MainWindow::nativeEvent(const QByteArray& event_type, void* message, qintptr* result) {
  if (win_frame_ && message) {
    const auto* msg = static_cast<const MSG*>(message);
    const win_frame::Answer answer = win_frame_->native_event(
        {reinterpret_cast<std::intptr_t>(msg->hwnd), msg->message, msg->wParam, msg->lParam});
    if (answer.handled) {
      *result = answer.result;
      return true;
    }
  }
  return QMainWindow::nativeEvent(event_type, message, result);
}
#endif

// Qt deletes a window's remaining children in the base destructor, when MainWindow's own members
// are already gone. Both steps below therefore belong in this body, while the views and the
// members still stand.
MainWindow::~MainWindow() {
  // A hand-off ended by the teardown tells the gate, whose news must not reach a half-gone window.
  if (gate_) gate_->disconnect(this);
  // Its flush of waiting ticks fires store signals, which must still find every view.
  delete motion_;
  motion_ = nullptr;
}

// Lays out the sidebar beside one column of header, composer and pages, and restores each view's
// saved setting before any of its signals is connected.
void MainWindow::_build_app_page(MainWindowParts& parts) {
  auto* row = new QHBoxLayout(app_root_);
  row->setContentsMargins(0, 0, 12, 0);
  row->setSpacing(12);

  rail_ = parts.rail();
  row->addWidget(rail_, 0);
  // One event filter serves the page, the sidebar and, further down, the header, so it has to
  // exist before the first installEventFilter().
  title_drag_ = new TitleBand(this);
  app_root_->installEventFilter(title_drag_);
  rail_->installEventFilter(title_drag_);
  auto* column = new QVBoxLayout;
  column->setContentsMargins(0, CONTENT_TOP, 0, 12);
  // The row has no top margin, so the sidebar runs to the window's upper edge; its body keeps its
  // content 6 pixels clear of the title band instead.
  rail_->body()->setContentsMargins(10, TITLE_BAND + 6, 10, 10);
  column->setSpacing(10);

  overview_ = parts.header();
  hide_switch_ = overview_->hide_switch();
  // Set before _connect_views() listens to the switch, so restoring the stored value is not taken
  // for a click by the person.
  hide_switch_->setChecked(hide_completed_);
  overview_->set_compact(prefs::compact_header(store_.get_meta(std::string(prefs::COMPACT_HEADER_KEY))));
  view_title_ = overview_->title_label();
  view_subtitle_ = overview_->subtitle_label();
  completed_label_ = overview_->completed_label();
  // Left to itself, a QLabel guesses the format and would render text that looks like tags as
  // markup.
  view_title_->setTextFormat(Qt::PlainText);
  view_subtitle_->setTextFormat(Qt::PlainText);
  column->addWidget(overview_, 0);
  overview_->installEventFilter(title_drag_);

  composer_ = parts.composer();
  composer_->take_tab_stop();
  column->addWidget(composer_, 0);
  board_ = parts.board();
  board_->set_layout_mode(prefs::board_layout(store_.get_meta(std::string(prefs::BOARD_LAYOUT_KEY))));
  // The six pages share this column with the same stretch. A hidden widget takes no room in a
  // layout, so the page left visible fills the space.
  column->addWidget(board_, 1);
  tasks_ = parts.task_list();
  tasks_->delete_buttons = true;
  tasks_->take_tab_in();
  column->addWidget(tasks_, 1);
  insights_view_ = parts.insights_view();
  column->addWidget(insights_view_, 1);
  projects_view_ = parts.projects_view();
  column->addWidget(projects_view_, 1);

  calendar_view_ = parts.calendar_view();
  calendar_view_->hide();
  // The mode is set on the view first, then shown in its switch and tooltips. mode_changed is not
  // connected yet, so nothing is written back to the store while the saved mode is being restored.
  calendar_view_->mode = calendar_view::mode_or_week(store_.get_meta("calendar_view"));
  calendar_view_->set_switch_value(calendar_view_->mode);
  calendar_view_->_update_tooltips();
  column->addWidget(calendar_view_, 1);

  // The controller comes before its view, which is made from it; the controller's messages are
  // wired to the toast in _connect_views().
  imports_ = parts.imports_controller(store_, this);
  imports_view_ = parts.imports_view(imports_);
  imports_view_->hide();
  column->addWidget(imports_view_, 1);
  row->addLayout(column, 1);
  toast_ = new Toast(app_root_);
  // The keyboard, handed on when its control goes, stays on the page side of the sidebar.
  rail_->setProperty(key_hand_back::REGION, true);
  for (QWidget* page : std::initializer_list<QWidget*>{board_, tasks_, insights_view_, projects_view_, calendar_view_,
                                                       imports_view_})
    key_hand_back::mark_page(page);
  key_hand_back::keep(this);
  button_keys::press_only_plain_space();
  // Runs last, since it connects to the views, the switch and the imports controller made above.
  _connect_views();
}

// The view requests, in the order the window has always wired them: Qt runs a signal's slots
// in connection order.
void MainWindow::_connect_views() {
  using views::GenreRailBase;
  using views::TaskBoardBase;
  using views::TaskListViewBase;
  auto* rail = rail_;
  guarded_connect(rail, &GenreRailBase::genre_selected, this, [this](const QString& id) {
    // The sidebar sends an empty id for a choice that is no single list; it becomes nullopt, the
    // same form selected_genre_id_ takes.
    _on_rail_genre(id.isEmpty() ? std::nullopt : std::optional<std::string>(id_of(id)));
  });
  guarded_connect(rail, &GenreRailBase::insights_requested, this, [this] { show_insights(); });
  guarded_connect(rail, &GenreRailBase::projects_requested, this, [this] { show_projects(); });
  guarded_connect(rail, &GenreRailBase::imports_requested, this, [this] { show_imports(); });
  guarded_connect(rail, &GenreRailBase::calendar_requested, this, [this] { show_calendar(); });
  guarded_connect(rail, &GenreRailBase::add_requested, this, [this] { add_genre(); });
  guarded_connect(rail, &GenreRailBase::edit_requested, this, [this](const QString& id) { edit_genre(id_of(id)); });
  guarded_connect(rail, &GenreRailBase::delete_requested, this, [this](const QString& id) { delete_genre(id_of(id)); });
  // The window does not open list windows itself: it passes the request on as its own signal, and
  // the board's request below takes the same way.
  guarded_connect(rail, &GenreRailBase::open_window_requested, this,
                  [this](const QString& id) { emit open_genre_window(id); });
  // Captured by copy in both order_changed handlers, so it stays valid after this function
  // returns. The order of the ids is kept, as it is the very thing being reported.
  auto ids_of = [](const QStringList& list) {
    std::vector<std::string> out;
    for (const auto& id : list) out.push_back(id_of(id));
    return out;
  };
  guarded_connect(rail, &GenreRailBase::order_changed, this,
                  [this, ids_of](const QStringList& ids) { _reorder_genres(ids_of(ids)); });
  guarded_connect(rail, &GenreRailBase::task_dropped, this,
                  [this](const QString& task, const QString& genre) { move_task(id_of(task), id_of(genre)); });

  auto* header = overview_;
  guarded_connect(header, &views::SummaryHeaderBase::insights_requested, this, [this] { show_insights(); });
  guarded_connect(header, &views::SummaryHeaderBase::search_requested, this, [this] { toggle_search(); });
  guarded_connect(header, &views::SummaryHeaderBase::list_settings_requested, this, [this] {
    // The selection is read when the button is pressed, not when it is wired; with no list
    // selected the request does nothing.
    if (selected_genre_id_) edit_genre(*selected_genre_id_);
  });
  guarded_connect(hide_switch_, &ToggleSwitch::toggled, this, [this](bool checked) { _on_hide_completed(checked); });

  // A task not kept goes back into the composer it came from, so nothing typed is lost.
  guarded_connect(composer_, &views::TaskComposerBase::submitted, this,
                  [this](const project_dialogs::TaskValues& values) {
                    if (!_create_task(values)) composer_->give_back(values);
                  });

  auto* board = board_;
  // A column's composer is locked to its list: the list names the composer.
  guarded_connect(board, &TaskBoardBase::add_task, this, [this](const project_dialogs::TaskValues& values) {
    if (_create_task(values)) return;
    // The columns are read after the attempt to create, not before, so the lookup sees the board
    // as it is now. A task without a list looks up "", and a column that is absent or null is
    // skipped.
    const auto columns = board_->columns();
    const auto found = columns.find(values.genre_id.value_or(""));
    if (found != columns.end() && found->second) found->second->composer()->give_back(values);
  });
  guarded_connect(board, &TaskBoardBase::toggled, this,
                  [this](const QString& id, bool done) { _toggle_task(id_of(id), done); });
  guarded_connect(board, &TaskBoardBase::edit_requested, this, [this](const QString& id) { edit_task(id_of(id)); });
  guarded_connect(board, &TaskBoardBase::delete_requested, this, [this](const QString& id) { delete_task(id_of(id)); });
  guarded_connect(board, &TaskBoardBase::reschedule_requested, this,
                  [this](const QString& id) { reschedule_task(id_of(id)); });
  guarded_connect(board, &TaskBoardBase::plan_project_requested, this,
                  [this](const QString& id) { plan_project(id_of(id)); });
  guarded_connect(imports_view_, &views::ImportsViewBase::plan_project_requested, this,
                  [this](const QString& id) { plan_project(id_of(id)); });
  guarded_connect(board, &TaskBoardBase::unproject_requested, this,
                  [this](const QString& id) { make_regular(id_of(id)); });
  guarded_connect(board, &TaskBoardBase::move_requested, this,
                  [this](const QString& task, const QString& genre) { move_task(id_of(task), id_of(genre)); });
  guarded_connect(board, &TaskBoardBase::open_window_requested, this,
                  [this](const QString& id) { emit open_genre_window(id); });
  guarded_connect(board, &TaskBoardBase::edit_genre_requested, this,
                  [this](const QString& id) { edit_genre(id_of(id)); });
  guarded_connect(board, &TaskBoardBase::order_changed, this,
                  [this, ids_of](const QStringList& ids) { _reorder_genres(ids_of(ids)); });

  // The list, projects and calendar views call the same methods as the board, so toggling, editing
  // or deleting a task works alike wherever it is done. A change to one of those methods reaches
  // all of these views.
  auto* list = tasks_;
  guarded_connect(list, &TaskListViewBase::toggled, this,
                  [this](const QString& id, bool done) { _toggle_task(id_of(id), done); });
  guarded_connect(list, &TaskListViewBase::edit_requested, this, [this](const QString& id) { edit_task(id_of(id)); });
  guarded_connect(list, &TaskListViewBase::delete_requested, this,
                  [this](const QString& id) { delete_task(id_of(id)); });
  guarded_connect(list, &TaskListViewBase::reschedule_requested, this,
                  [this](const QString& id) { reschedule_task(id_of(id)); });
  guarded_connect(list, &TaskListViewBase::plan_project_requested, this,
                  [this](const QString& id) { plan_project(id_of(id)); });
  guarded_connect(list, &TaskListViewBase::unproject_requested, this,
                  [this](const QString& id) { make_regular(id_of(id)); });
  guarded_connect(list, &TaskListViewBase::move_requested, this,
                  [this](const QString& task, const QString& genre) { move_task(id_of(task), id_of(genre)); });

  auto* projects = projects_view_;
  using views::ProjectsViewBase;
  guarded_connect(projects, &ProjectsViewBase::toggled, this,
                  [this](const QString& id, bool done) { _toggle_task(id_of(id), done); });
  guarded_connect(projects, &ProjectsViewBase::edit_requested, this,
                  [this](const QString& id) { edit_task(id_of(id)); });
  guarded_connect(projects, &ProjectsViewBase::delete_requested, this,
                  [this](const QString& id) { delete_task(id_of(id)); });
  guarded_connect(projects, &ProjectsViewBase::plan_project_requested, this,
                  [this](const QString& id) { plan_project(id_of(id)); });
  guarded_connect(projects, &ProjectsViewBase::unproject_requested, this,
                  [this](const QString& id) { make_regular(id_of(id)); });
  guarded_connect(projects, &ProjectsViewBase::new_project_requested, this, [this] { new_project(); });

  auto* calendar = calendar_view_;
  using views::CalendarViewBase;
  guarded_connect(calendar, &CalendarViewBase::toggled, this,
                  [this](const QString& id, bool done) { _toggle_task(id_of(id), done); });
  guarded_connect(calendar, &CalendarViewBase::edit_requested, this,
                  [this](const QString& id) { edit_task(id_of(id)); });
  guarded_connect(calendar, &CalendarViewBase::delete_requested, this,
                  [this](const QString& id) { delete_task(id_of(id)); });
  // The calendar drops a task on a date, not on a list, so this goes to move_task_to_day() and not
  // to move_task().
  guarded_connect(calendar, &CalendarViewBase::move_to_day, this,
                  [this](const QString& id, const date::year_month_day& day) { move_task_to_day(id_of(id), day); });
  guarded_connect(calendar, &CalendarViewBase::add_on_day, this,
                  [this](const date::year_month_day& day) { add_task_on_day(day); });
  guarded_connect(calendar, &CalendarViewBase::view_changed, this, [this] { refresh(false); });
  guarded_connect(calendar, &CalendarViewBase::mode_changed, this,
                  [this](const QString& mode) { _save_setting("calendar_view", mode.toStdString()); });
  // The minutes come from the calendar itself and go straight to the header, without a render of
  // the whole window.
  guarded_connect(calendar, &CalendarViewBase::to_go_changed, this,
                  [this](int minutes) { overview_->set_to_go(minutes); });
  guarded_connect(imports_, &imports::ImportsController::message, this,
                  [this](const QString& text) { toast_->show_message(text); });
}

void MainWindow::_on_profile_changed() {
  // catch (...) takes whatever the refresh throws, not just std::exception. The failure is logged
  // and goes no further, so the caller that reported the profile change carries on.
  try {
    refresh(false);
  } catch (...) {
    diagnostics::logger().exception("uncaught exception");
  }
}

}  // namespace main_window
