// The construction: the order of the steps is the order the parts depend on each other.
#include "program/app_runtime.h"

#include <QStyleHints>

#include "cloud/config.h"
#include "dialogs/sheet_factory.h"
#include "imports/imports_controller.h"
#include "look/theme.h"
#include "platform/store_updates.h"
#include "shell/guarded_connect.h"
#include "shell/onboarding.h"
#include "shell/single_instance.h"
#include "system/identity.h"
#include "views/sign_in/login_view.h"
#include "views/tasks/composer_scope.h"
#include "widgets/sheet_messages.h"

namespace app {

using guarded::guarded_connect;

date::year_month_day local_day(const timefmt::AwareDateTime& now) { return date::year_month_day(date::floor<date::days>(now.wall)); }

bool background_start(const QStringList& args, bool has_tray, bool usable) {
  // Windows restarts a store package with it after installing an update: start in the tray.
  const std::string_view arg = store_updates::BACKGROUND_ARG;
  return has_tray && usable && args.contains(QString::fromUtf8(arg.data(), static_cast<qsizetype>(arg.size())));
}

void AppRuntime::_after(int ms, const char* what, std::function<void()> call) {
  scheduler_->single_shot(ms, this, what, std::move(call));
}

AppRuntime::AppRuntime(QApplication& qapp, RuntimeOptions options) : qapp_(qapp) {
  if (options.scheduler) {
    scheduler_ = options.scheduler;
  } else {
    own_scheduler_ = std::make_unique<QtScheduler>();
    scheduler_ = own_scheduler_.get();
  }
  const QString name = QString::fromUtf8(identity::APP_NAME.data(), identity::APP_NAME.size());
  QApplication::setApplicationName(name);
  QApplication::setOrganizationName(name);
  QApplication::setApplicationDisplayName(name);
  QApplication::setApplicationVersion(QString::fromUtf8(identity::VERSION.data(), identity::VERSION.size()));
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
  QGuiApplication::styleHints()->setColorScheme(Qt::ColorScheme::Dark);
#endif
  sheet::install_message_sheets();
  sheets_ = std::make_unique<dialogs::InstalledSheets>(
      [this] { return store ? store->genres() : std::vector<models::Genre>{}; });
  // Listening first: a launch at the same moment is heard while this copy still builds its
  // window. Requests wait in the socket until the event loop runs, when the window exists.
  if (options.listen)
    _show_server = single_instance::listen([this] {
      try {
        if (main) show_main();
      } catch (...) {
        diagnostics::logger().exception("uncaught exception");
      }
    });

  store = std::make_unique<store::Store>();
  store::Store* s = store.get();
  reader_hook_.install(s);
  // A new task's default effort reads the library from now on, before any composer is built.
  composer::install_default_minutes();

  // The look comes before the theme, so the style sheet is built for it.
  const std::optional<std::string> theme_id = store->get_meta("theme");
  const QString id = theme_id && !theme_id->empty() ? QString::fromStdString(*theme_id)
                                                    : QString::fromUtf8(DEFAULT_THEME.data(), DEFAULT_THEME.size());
  theme::set_tahoe(prefs::tahoe_look(store->get_meta(std::string(prefs::TAHOE_KEY))));
  theme::apply_theme(&qapp_, id);

  _init_icons_and_accounts(options);
  QGuiApplication::setWindowIcon(_dock_icon());
  _dock_rings = std::nullopt;
  _after(0, "_apply_dock_icon", [this] { _apply_dock_icon(); });
  _after(DOCK_ICON_AGAIN_MS, "_apply_dock_icon", [this] { _apply_dock_icon(); });

  notifier = std::make_unique<notifications::NotificationService>(*store, std::move(options.notifier));
  cloud = options.cloud;
  // With a backend to talk to the application has its own controller; without one, a local library.
  if (!cloud && (options.backend_configured ? *options.backend_configured : cloud::config::has_account_service())) {
    cloud::controller::ControllerOptions cloud_options;
    cloud_options.confirm_adopt = [this](const std::string& email) { return _confirm_adopt(email); };
    cloud_options.switch_library = [this](const cloud::auth::Session& session, const std::string& linked_email) {
      return _switch_library(accounts::Session{session.user_id, session.email}, linked_email);
    };
    own_cloud_ = std::make_unique<cloud::controller::CloudController>(*store, std::move(cloud_options));
    cloud = own_cloud_.get();
  }

  main_window::MainWindowOptions window_options;
  window_options.require_login = options.require_login;
  window_options.parts = options.parts;
  window_options.scheduler = scheduler_;
  main = std::make_unique<main_window::MainWindow>(*store, cloud, window_options);
  // A theme change dresses the open list windows too.
  main->set_genre_windows([this] {
    std::vector<genre_window::GenreWindowBase*> out;
    for (auto& [id, window] : genre_windows)
      if (auto* list_window = qobject_cast<genre_window::GenreWindowBase*>(window.data())) out.push_back(list_window);
    return out;
  });
  // Only once the window has read the library whole: a start that fails before this point
  // has written nothing to it.
  onboarding::note_library_opened(*store);
  // A window without a sign-in gate has arrived once it exists; a gated one arrives through
  // its gate.
  if (!main->gate()) main->_on_arrived();
  // The window shows the application's icon, so the live-ring icon reaches it when it changes.
  guarded_connect(main.get(), &main_window::MainWindow::open_genre_window, this,
                  [this](const QString& genre_id) { open_genre_window(genre_id.toStdString()); });

  QApplication::setQuitOnLastWindowClosed(false);
  TrayActions actions{[this] { show_main(); }, [] { QCoreApplication::quit(); }};
  _tray = options.make_tray ? options.make_tray(actions) : system_tray(actions);
  // Without a tray nothing but a second launch could bring a hidden window back: closing quits.
  main->keep_running_on_close = _tray != nullptr;
  if (!_tray) connect(main.get(), &main_window::MainWindow::closed, &qapp_, &QCoreApplication::quit);
  guarded_connect(main.get(), &main_window::MainWindow::hidden_to_background, this,
                  [this] { _on_hidden_to_background(); });
  // A package update downloaded by now is handed over while the process ends.
  guarded_connect(&qapp_, &QCoreApplication::aboutToQuit, main.get(), [this] {
    if (main->updates()) main->updates()->install_on_quit();
  });
  guarded_connect(main.get(), &main_window::MainWindow::ring_progress, this,
                  [this](const main_window::RingFractions& rings) { _show_dock_rings(rings); });
  // On the loop's first turn, after the window's first paint: on 10,000 tasks the overview takes
  // a fifth of a second, and the icon can wait for it.
  _after(0, "report_rings", [this] { main->report_rings(); });
  guarded_connect(main.get(), &main_window::MainWindow::usable_changed, this,
                  [this](bool usable) { _on_main_usable(usable); });
  if (LoginView* login = main->login())
    guarded_connect(login, &LoginView::reviewer_login, this, [this] { open_reviewer_demo(); });
  demo_window = nullptr;

  notifier->paused = !main->usable();
  _reminders_waiting = false;
  _reminder_wait = new QTimer(this);
  _reminder_wait->setSingleShot(true);
  _reminder_wait->setInterval(REMINDER_WAIT_MS);
  guarded_connect(_reminder_wait, &QTimer::timeout, this, [this] { _release_reminders(); });
  if (cloud) guarded_connect(cloud, &CloudApi::state_changed, this, [this] { _on_cloud_state(); });
  if (main->usable()) _after(WHATS_NEW_DELAY_MS, "_show_whats_new_once", [this] { _show_whats_new_once(); });

  const timefmt::AwareDateTime started = timefmt::now_local();
  _calendar_day = local_day(started);
  _clock_read = {started.instant(), started.offset_s, scheduler_->monotonic_ms()};
  _day_timer = new QTimer(this);
  _day_timer->setInterval(DAY_CHECK_MS);
  guarded_connect(_day_timer, &QTimer::timeout, this, [this] { _tick_calendar_day(); });
  _day_timer->start();
  guarded_connect(&qapp_, &QGuiApplication::applicationStateChanged, this,
                  [this](Qt::ApplicationState state) { _on_app_state(state); });
  _wake = options.wake ? std::move(options.wake) : platform::system_wake_notice();
  guarded_connect(_wake.get(), &platform::WakeNotice::woke, this, [this] { _on_wake(); });

  _after(GENRE_RESTORE_MS, "_restore_genre_windows", [this] { _restore_genre_windows(); });
  if (cloud) {
    const bool gate = main_window::gated(true, options.require_login, main_window::login_required());
    _after(gate ? CLOUD_GATED_MS : CLOUD_UNGATED_MS, "cloud.start", [this] {
      if (cloud) cloud->start();
    });
  }
  _after(SNAPSHOT_DELAY_MS, "_snapshot", [this] { _snapshot(); });
}

AppRuntime::~AppRuntime() {
  // The window and the reminders read the store: they go first, the reader hook before the store.
  _tray.reset();
  // List windows read the store too; deleted, not closed, so they stay recorded open.
  for (auto& [id, window] : genre_windows) delete window.data();
  genre_windows.clear();
  // No calendar download may still be inside libcurl as the process ends.
  if (main && main->imports() != nullptr) {
    feed_fetch::Deadline::expire_all();
    main->imports()->wait_for_downloads(1.0);
  }
  main.reset();
  // The controller reads the store and the window reads the controller.
  cloud = nullptr;
  own_cloud_.reset();
  sheets_.reset();
  notifier.reset();
  reader_hook_.restore();
  snapshot_threads_.stop_and_join();
  store.reset();
}

std::optional<std::string> AppRuntime::ReaderHook::LibraryReader::operator()(const std::string& key) const {
  if (const std::shared_ptr<store::Store*> open = library.lock()) return (*open)->get_meta(key);
  if (previous && *previous) return (*previous)(key);
  return std::nullopt;
}

void AppRuntime::ReaderHook::install(store::Store* store) {
  restore();
  library = std::make_shared<store::Store*>(store);
  previous = std::make_shared<prefs::Reader>();
  *previous = prefs::set_reader(LibraryReader{library, previous, this});
}

void AppRuntime::ReaderHook::restore() {
  if (!library) return;
  library.reset();
  prefs::Reader current = prefs::set_reader(nullptr);
  const LibraryReader* in_place = current.target<LibraryReader>();
  prefs::set_reader(in_place != nullptr && in_place->owner == this ? *previous : std::move(current));
  previous.reset();
}

}  // namespace app
