// The Store package's updates through the controller, over the real Store updater and a fake
// Store that holds each request until the test lets it answer: the transitions of the Store
// path as a table, the checks, the rings' progress, the waits for sheets and for the check mark,
// the tray and quit installs, the retries and the messages.
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/event_loop_checks.h"
#include "tests/support/message_text.h"
#include "tests/support/url_catcher.h"
#include "tests/updates/fake_store_backend.h"
#include "tests/windows/update/update_controller_test_support.h"
#include "widgets/sign_in/fade_text.h"
#include "widgets/update/update_rings.h"

namespace {

using namespace update_controller_test;
using store_updates::StoreCheck;
using store_updates::StoreUpdater;
using store_updates_testing::FakeStore;
using update_dialog::ControllerOptions;
using update_dialog::UpdateController;

const QString DOWNLOADS = QStringLiteral("ms-windows-store://downloadsandupdates");
// A placeholder in the tables: the real log entry ends with the window's handle, known only once
// make_store() has built the window, so the tests swap it for window_install() just before they
// compare.
const std::string WINDOW = "install <window>";  // an install over the main window's handle

// A main window that can be closed into the tray.
class TrayWindow : public QWidget {
  Q_OBJECT
 signals:
  // The tests emit this by hand after hide(); hiding the window does not emit it by itself.
  void hidden_to_background();
};

// Opens the Store path's members to the test, and records the retries it schedules.
class StoreController : public UpdateController {
 public:
  using UpdateController::UpdateController;
  using UpdateController::_check_store;
  using UpdateController::_on_panel_action;
  using UpdateController::_on_store_action;
  using UpdateController::_on_store_checked;
  using UpdateController::_on_store_progress;
  using UpdateController::_retry_critical;
  using UpdateController::_show_store;
  using UpdateController::_store;
  // Counts the calls to _schedule_retry, not the timers started. The call after the last automatic
  // retry is counted too, though no timer runs after it.
  int retries_scheduled = 0;

 protected:
  // Counts first and then runs the real scheduling, so the countdown text and the retry timer stay
  // those of the controller.
  void _schedule_retry() override {
    ++retries_scheduled;
    UpdateController::_schedule_retry();
  }
};

// Answers every message box as it opens; keeps what each showed, and how many addresses had
// gone out by then.
class Boxes {
 public:
  struct Seen {
    QString title;
    QString text;
    QMessageBox::Icon icon;
    QWidget* parent;
    // Read before the box is accepted, so 0 here proves that an address in the final list went out
    // only after the box had closed.
    qsizetype opened_before;
  };
  // The poll keeps a reference to the catcher, so declare the catcher before the Boxes that uses
  // it; locals are destroyed in reverse order.
  explicit Boxes(const app_testing::UrlCatcher& urls) {
    // A message box that runs its own event loop blocks the code that opened it, but timers still
    // fire in that loop. This is how a box gets answered without a second thread.
    poll_.setInterval(5);
    QObject::connect(&poll_, &QTimer::timeout, [this, &urls] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      // The property marks a box as handled, so one that is still up at the next tick is not
      // recorded or accepted twice. A modal dialog that is not a message box, such as the sheet,
      // fails the cast and is left alone.
      if (!box || !box->isVisible() || box->property("answered").toBool()) return;
      box->setProperty("answered", true);
      // Everything is copied out before accept(), since the box may be gone soon after it closes.
      seen.push_back({box->windowTitle(), app_testing::message_text(box), box->icon(), box->parentWidget(), urls.opened.size()});
      box->accept();
    });
    poll_.start();
  }
  std::vector<Seen> seen;

 private:
  QTimer poll_;
};

// Holds one controller, its window and its fake at a time. A test calls make_store() first, then
// starts a request, waits with noted() until the fake has it, and lets it answer with
// let_answer(). A test that wants a new fake must replace it before make_store(), which hands it
// to the controller.
class StoreControllerTest : public ControllerTest {
 protected:
  void TearDown() override {
    // Lets through whatever request the test left held before the base class takes the rest down.
    fake->gate.open();
    // The sheet is a child of the window. It must be deleted while the window still stands, or the
    // window would delete it as its child and this pointer would delete it a second time.
    sheet.reset();
    ControllerTest::TearDown();
  }

  // Builds a new controller over a new window and library, with the real updater on top of the
  // fake. It can be called again within a test, as the table loops do. The fake is kept as it is,
  // along with its log and its answer.
  StoreController& make_store() {
    // The controller goes first because it was built on the library and the window that the next
    // lines replace.
    controller.reset();
    library = std::make_unique<store::Store>();
    auto* w = new TrayWindow;
    window.reset(w);
    // A second, typed pointer to the window that the fixture's window member now holds; it dangles
    // once that member is reset.
    tray = w;
    w->resize(900, 640);
    w->show();
    ControllerOptions o;
    // The controller reads the time from the fixture's now, so the quiet gap and the drawing of
    // the check mark pass only when a test moves it. Qt's own timers still run in real time.
    o.clock = [this] { return now; };
    o.is_store_package = [] { return true; };
    o.store_backend = fake;
    o.store_hooks = fake->recording_hooks();
    // The version given here is the one that the up-to-date message must repeat.
    o.facts = updates::AppFacts{"1.7.6", "windows", [] { return true; }, [] { return true; }};
    auto* c = new StoreController(w, *library, std::move(o));
    controller.reset(c);
    // The spies are made after the controller, so they hold nothing from its construction, and a
    // second make_store() starts their counts at zero again.
    changes = std::make_unique<QSignalSpy>(c, &update_dialog::UpdateControllerBase::critical_changed);
    StoreUpdater* u = c->_store();
    checked = std::make_unique<QSignalSpy>(u, &StoreUpdater::checked);
    downloaded = std::make_unique<QSignalSpy>(u, &StoreUpdater::downloaded);
    installed = std::make_unique<QSignalSpy>(u, &StoreUpdater::installed);
    return *c;
  }
  // Valid only after make_store(), and no longer after controller.reset(): the cast relies on the
  // member holding a StoreController.
  StoreController& c() { return static_cast<StoreController&>(*controller); }
  StoreUpdater& updater() { return *c()._store(); }

  std::vector<std::string> log_from(size_t from) {
    const std::vector<std::string> all = fake->log();
    // The start is capped at the end of the log. When fewer entries came than expected, the
    // comparison fails with an empty list instead of reading past the end.
    return {all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end()};
  }
  // Waits until the fake has noted `count` entries in all.
  bool noted(size_t count, int ms = 3000) {
    // True for more than `count` entries as well, so it only tells when to go on. A test that must
    // rule out an extra call waits a little longer and then compares the log itself.
    return settle([&] { return fake->log().size() >= count; }, ms);
  }
  // Lets one held request through and waits for the signal it answers with.
  void let_answer(QSignalSpy& spy, const std::string& state = "completed") {
    // The state is set before the gate lets the request through, so the request that is already
    // held answers with it.
    fake->state = state;
    // The count is taken before the gate opens. Otherwise an earlier answer in the same spy would
    // end the wait at once.
    const qsizetype before = spy.count();
    fake->gate.allow(1);
    // A failed ASSERT in a helper leaves only the helper. The test goes on, and its later checks
    // may then fail as a consequence.
    ASSERT_TRUE(settle([&] { return spy.count() > before; }));
  }
  // A Store check the fake answers with `answer`.
  void store_check(bool manual, const StoreCheck& answer) {
    fake->answer = answer;
    // Waits for one more log entry before it opens the gate, so the request let through is this
    // check. What the answer sets off, such as a download, comes to the log after that entry and
    // stays held.
    const size_t before = fake->log().size();
    c()._check_store(manual);
    ASSERT_TRUE(noted(before + 1));
    let_answer(*checked);
  }
  // Empty both when no panel has been made yet and when the panel shows no Store screen, so tests
  // can compare with an empty string in either case.
  QString screen() {
    update_panel::UpdatePanel* panel = c().panel();
    return panel ? panel->store_screen() : QString();
  }
  // Needs a panel: call it only after a screen has been shown, as a null panel would crash here.
  QString status() { return c().panel()->status_line()->text(); }
  // The argument of each critical_changed since the spy was made or cleared, in order. {true}
  // means the critical state was entered once and not left.
  std::vector<bool> critical_changes() {
    std::vector<bool> out;
    for (const QList<QVariant>& args : *changes) out.push_back(args.at(0).toBool());
    return out;
  }
  // Spells the entry as the fake logs it, with the handle as a decimal number. A match proves that
  // the Store's window was opened over this very window.
  std::string window_install() { return "install " + std::to_string(static_cast<std::intptr_t>(tray->winId())); }
  // A modal dialog over the window, as any sheet is.
  void open_sheet() {
    sheet = std::make_unique<QDialog>(tray);
    sheet->setModal(true);
    sheet->show();
    // Showing a modal dialog may take a turn of the event loop. Without the wait, a test could let
    // a download finish before Qt reports the sheet as the active modal widget.
    ASSERT_TRUE(settle([] { return QApplication::activeModalWidget() != nullptr; }));
  }

  // Shared with the controller through its options. Putting a new fake here does not reach a
  // controller that already exists.
  std::shared_ptr<FakeStore> fake = std::make_shared<FakeStore>();
  TrayWindow* tray = nullptr;
  // Owned here and also a child of the window, so reset it before the window is replaced.
  std::unique_ptr<QDialog> sheet;
  std::unique_ptr<QSignalSpy> changes;
  std::unique_ptr<QSignalSpy> checked;
  std::unique_ptr<QSignalSpy> downloaded;
  std::unique_ptr<QSignalSpy> installed;
};

const StoreCheck NONE{.count = 0};
// QUIET and ASKS differ only in `silent`: with it an automatic check starts a download unseen,
// without it the user is asked first on the optional screen.
const StoreCheck QUIET{.count = 1, .silent = true, .version = "1.8.0"};
const StoreCheck ASKS{.count = 1, .silent = false, .version = "1.8.0"};
// The same pair for a mandatory update: the first leads to the critical screen and a download, the
// second to the required screen, where it waits for a click.
const StoreCheck REQUIRED_QUIET{.count = 1, .mandatory = true, .silent = true, .version = "1.8.0"};
const StoreCheck REQUIRED_ASKS{.count = 1, .mandatory = true, .silent = false, .version = "1.8.0"};

// What happens to the controller in a row. answer_while_busy calls the handler directly, because
// the updater is busy with the held download and a check could not be sent through it.
enum class Event { check, manual_check, answer_while_busy, downloaded, installed, key, hidden, quit };
// Which request the fake is holding when the event comes.
enum class Running { none, download, install };

// One row is a full starting state, one event and all that should follow. The defaults are the
// resting state, so a row names only what differs. An expectation left out is still checked: no
// screen, no calls, not ready, not critical, no changes and no retries.
struct Row {
  const char* what;
  // Before: a Store screen shown, the fields, the window and a request of the fake held.
  QString screen;
  // The fields from here to `offered` are written straight into the controller, so a row can start
  // in the middle of an update without playing the steps that lead there.
  bool critical = false;
  bool silent = false;
  QString phase;
  bool ready = false;
  bool ready_offered = false;
  bool offered = false;
  bool hidden = false;
  Running running = Running::none;
  // The event: a check's answer, the held request's state, or a key.
  Event event = Event::key;
  StoreCheck answer{};
  // Used only by the downloaded and installed events, where it is the outcome of the held request.
  std::string state = "completed";
  QString key;
  // After.
  QString expect_screen;
  // Only the calls that follow the event. The held request and the check itself come before the
  // point where the comparison starts.
  std::vector<std::string> expect_calls;
  bool expect_ready = false;
  bool expect_critical = false;
  // Only the changes the event causes. A row that starts critical and stays so expects none.
  std::vector<bool> expect_changes;
  QString expect_status;  // checked when not empty
  int expect_retries = 0;
  bool expect_downloads_page = false;
};

const QString CANT_INSTALL = QStringLiteral("The Microsoft Store couldn’t install the update.");

// Every row runs against its own fake and controller, so rows do not depend on their order. For a
// new transition add a row; the loop below the table needs a change only for a new kind of event.
TEST_F(StoreControllerTest, EachStateAnswersEachEventAsTheTransitionsSay) {
  using namespace update_panel;
  const Row rows[] = {
      // Checks.
      {.what = "no update, not critical", .event = Event::check, .answer = NONE},
      {.what = "no update ends an idle critical update", .screen = "critical_failed", .critical = true,
       .event = Event::check, .answer = NONE, .expect_changes = {false}},
      {.what = "no update while the critical download runs", .screen = "critical", .critical = true, .silent = true,
       .phase = "download", .running = Running::download, .event = Event::answer_while_busy, .answer = NONE,
       .expect_screen = "critical", .expect_critical = true},
      {.what = "required, silent allowed", .event = Event::check, .answer = REQUIRED_QUIET,
       .expect_screen = "critical", .expect_calls = {"download"}, .expect_critical = true, .expect_changes = {true}},
      {.what = "required, a click needed", .event = Event::check, .answer = REQUIRED_ASKS,
       .expect_screen = "required", .expect_critical = true, .expect_changes = {true}},
      {.what = "required again while held", .screen = "required", .critical = true, .event = Event::check,
       .answer = REQUIRED_QUIET, .expect_screen = "required", .expect_critical = true},
      {.what = "automatic, silent, nothing downloaded", .event = Event::check, .answer = QUIET,
       .expect_calls = {"download"}},
      {.what = "automatic, silent, downloaded", .ready = true, .event = Event::check, .answer = QUIET,
       .expect_calls = {"restart", "install_silently"}, .expect_ready = true},
      {.what = "automatic, silent, downloaded, in the tray", .ready = true, .hidden = true, .event = Event::check,
       .answer = QUIET, .expect_calls = {"restart background", "install_silently"}, .expect_ready = true},
      {.what = "automatic, no silent download, first offer", .event = Event::check, .answer = ASKS,
       .expect_screen = "optional"},
      {.what = "automatic, already offered", .offered = true, .event = Event::check, .answer = ASKS},
      {.what = "manual, not required, offered before", .offered = true, .event = Event::manual_check, .answer = QUIET,
       .expect_screen = "optional"},
      // The quiet download.
      {.what = "quiet download completed in the tray", .hidden = true, .running = Running::download,
       .event = Event::downloaded, .expect_calls = {"restart background", "install_silently"}, .expect_ready = true},
      {.what = "quiet download completed, window up", .running = Running::download, .event = Event::downloaded,
       .expect_screen = "ready", .expect_ready = true},
      {.what = "quiet download completed, ready offered before", .ready_offered = true,
       .running = Running::download, .event = Event::downloaded, .expect_ready = true},
      {.what = "install asked for during a quiet download, which completes", .screen = "installing",
       .running = Running::download, .event = Event::downloaded, .expect_screen = "installing",
       .expect_calls = {"restart", "install_silently"}, .expect_ready = true},
      {.what = "install asked for during a quiet download, which fails", .screen = "installing",
       .running = Running::download, .event = Event::downloaded, .state = "failed"},
      {.what = "quiet download canceled", .running = Running::download, .event = Event::downloaded,
       .state = "canceled"},
      {.what = "quiet download failed", .running = Running::download, .event = Event::downloaded, .state = "failed"},
      // The tray and quitting.
      {.what = "to the tray with an update downloaded", .ready = true, .event = Event::hidden,
       .expect_calls = {"restart background", "install_silently"}, .expect_ready = true},
      {.what = "to the tray while busy", .ready = true, .running = Running::download, .event = Event::hidden,
       .expect_ready = true},
      {.what = "to the tray with nothing downloaded", .event = Event::hidden},
      {.what = "quitting with an update downloaded", .ready = true, .event = Event::quit,
       .expect_calls = {"forget restart", "install at quit"}, .expect_ready = true},
      {.what = "quitting while busy", .ready = true, .running = Running::download, .event = Event::quit,
       .expect_ready = true},
      {.what = "quitting with nothing downloaded", .event = Event::quit},
      // Keys of the screens that are not critical.
      {.what = "optional: Later", .screen = "optional", .key = LATER},
      {.what = "optional: Update now", .screen = "optional", .key = UPDATE_NOW, .expect_screen = "installing",
       .expect_calls = {"restart", WINDOW}},
      {.what = "required, not critical: Update now", .screen = "required", .key = UPDATE_NOW,
       .expect_screen = "installing", .expect_calls = {"restart", WINDOW}},
      {.what = "ready: Later keeps the download", .screen = "ready", .ready = true, .key = LATER,
       .expect_ready = true},
      {.what = "ready: Restart now", .screen = "ready", .ready = true, .key = RESTART, .expect_screen = "installing",
       .expect_calls = {"restart", "install_silently"}, .expect_ready = true},
      {.what = "installed: OK", .screen = "installed", .key = OK},
      {.what = "failed: OK", .screen = "failed", .key = OK},
      {.what = "a key the screen does not offer", .screen = "optional", .key = RESTART, .expect_screen = "optional"},
      {.what = "Try again off a failure", .screen = "critical", .critical = true, .key = RETRY,
       .expect_screen = "critical", .expect_critical = true},
      {.what = "Later on a required update", .screen = "required", .critical = true, .key = LATER,
       .expect_screen = "required", .expect_critical = true},
      // Installs that are not critical.
      {.what = "install completed", .screen = "installing", .running = Running::install, .event = Event::installed,
       .expect_screen = "installed"},
      {.what = "install completed in the tray", .screen = "installing", .hidden = true, .running = Running::install,
       .event = Event::installed},
      {.what = "silent install of the download canceled", .screen = "installing", .ready = true,
       .running = Running::install, .event = Event::installed, .state = "canceled"},
      {.what = "install failed, window up", .screen = "installing", .running = Running::install,
       .event = Event::installed, .state = "failed", .expect_screen = "failed", .expect_downloads_page = true},
      {.what = "install failed in the tray", .screen = "installing", .hidden = true, .running = Running::install,
       .event = Event::installed, .state = "failed"},
      {.what = "install canceled", .screen = "installing", .running = Running::install, .event = Event::installed,
       .state = "canceled"},
      // The required update.
      {.what = "required: Update now runs it", .screen = "required", .critical = true, .key = UPDATE_NOW,
       .expect_screen = "critical", .expect_calls = {"restart", WINDOW}, .expect_critical = true},
      {.what = "critical download completed", .screen = "critical", .critical = true, .silent = true,
       .phase = "download", .running = Running::download, .event = Event::downloaded, .expect_screen = "critical",
       .expect_ready = true, .expect_critical = true},
      {.what = "critical download canceled", .screen = "critical", .critical = true, .silent = true,
       .phase = "download", .running = Running::download, .event = Event::downloaded, .state = "canceled",
       .expect_screen = "critical_failed", .expect_critical = true,
       .expect_status = QStringLiteral("The download was stopped."), .expect_retries = 1},
      {.what = "critical download failed", .screen = "critical", .critical = true, .silent = true,
       .phase = "download", .running = Running::download, .event = Event::downloaded, .state = "failed",
       .expect_screen = "critical_failed", .expect_critical = true,
       .expect_status = QStringLiteral("The download didn’t finish."), .expect_retries = 1},
      {.what = "critical install completed", .screen = "critical", .critical = true, .phase = "install",
       .running = Running::install, .event = Event::installed, .expect_screen = "installed",
       .expect_changes = {false}},
      {.what = "critical install completed in the tray", .screen = "critical", .critical = true, .phase = "install",
       .hidden = true, .running = Running::install, .event = Event::installed, .expect_changes = {false}},
      {.what = "Store window closed on the critical install", .screen = "critical", .critical = true,
       .phase = "install", .running = Running::install, .event = Event::installed, .state = "canceled",
       .expect_screen = "required", .expect_critical = true},
      {.what = "critical silent install canceled", .screen = "critical", .critical = true, .silent = true,
       .phase = "install", .ready = true, .running = Running::install, .event = Event::installed,
       .state = "canceled", .expect_screen = "critical_failed", .expect_critical = true,
       .expect_status = CANT_INSTALL, .expect_retries = 1},
      {.what = "critical install failed", .screen = "critical", .critical = true, .phase = "install",
       .running = Running::install, .event = Event::installed, .state = "failed",
       .expect_screen = "critical_failed", .expect_critical = true, .expect_status = CANT_INSTALL,
       .expect_retries = 1},
      {.what = "Try again, nothing downloaded: through the Store's window", .screen = "critical_failed",
       .critical = true, .silent = true, .key = RETRY, .expect_screen = "critical",
       .expect_calls = {"restart", WINDOW}, .expect_critical = true},
      {.what = "Try again, downloaded: the restart", .screen = "critical_failed", .critical = true, .silent = true,
       .ready = true, .key = RETRY, .expect_screen = "critical", .expect_ready = true, .expect_critical = true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Before make_store(), which passes this fake to the controller. Its log starts empty, so the
    // counts below hold for this row alone.
    fake = std::make_shared<FakeStore>();
    StoreController& ctl = make_store();
    app_testing::UrlCatcher urls({QStringLiteral("ms-windows-store")});
    if (row.hidden) tray->hide();
    // The fields come before the screen, so that _show_store() runs with the row's state already
    // in place.
    ctl._store_critical = row.critical;
    ctl._store_silent = row.silent;
    ctl._store_phase = row.phase;
    ctl.store_update_ready = row.ready;
    ctl._store_ready_offered = row.ready_offered;
    ctl._store_offered = row.offered;
    if (!row.screen.isEmpty()) ctl._show_store(row.screen);
    if (row.running == Running::download) {
      ASSERT_TRUE(updater().download());
    }
    // A silent install leaves two entries in the log, the restart and the install, where a
    // download leaves one. That is why the next line waits for 2, 1 or 0 entries.
    if (row.running == Running::install) updater().install_silently(false);
    ASSERT_TRUE(noted(row.running == Running::install ? 2 : row.running == Running::download ? 1 : 0));
    // Makes sure the row really starts busy or idle; a row about being busy would otherwise pass
    // without testing it.
    ASSERT_TRUE(updater().busy() == (row.running != Running::none));
    // The log is compared from here on. For the silent install the mark is 2, for a download 1,
    // and for a check it moves up by one more.
    size_t from = fake->log().size();
    // Drops what the setup itself may have reported, so only the event's own changes are compared.
    changes->clear();

    switch (row.event) {
      case Event::check:
      case Event::manual_check:
        store_check(row.event == Event::manual_check, row.answer);
        ++from;  // the check itself
        break;
      case Event::answer_while_busy:
        // The download stays held, so this shows what an answer does while the updater is still
        // busy.
        ctl._on_store_checked(row.answer, false);
        break;
      case Event::downloaded:
        let_answer(*downloaded, row.state);
        break;
      case Event::installed:
        let_answer(*installed, row.state);
        break;
      case Event::key:
        ctl._on_store_action(row.key);
        break;
      case Event::hidden:
        // Hide first, then emit, so the handler finds the window already hidden and picks the
        // restart in the background.
        tray->hide();
        emit tray->hidden_to_background();
        break;
      case Event::quit:
        // The install at quit waits for the Store; let it through when it can start.
        if (row.running == Running::none) fake->gate.allow(1);
        // This call blocks the test's thread until the install has been answered. The permit
        // therefore has to be given beforehand, as no later line could run to open the gate.
        ctl.install_on_quit();
        break;
    }
    // A copy, as the rows are const and the placeholder has to become this row's window handle.
    std::vector<std::string> expect_calls = row.expect_calls;
    for (std::string& call : expect_calls)
      if (call == WINDOW) call = window_install();
    // Comes first, so that calls made on another thread have time to arrive. With no calls
    // expected it is true at once, and the short wait after it has to catch a stray one.
    EXPECT_TRUE(noted(from + expect_calls.size()));
    QTest::qWait(30);  // room for a call that should not come
    EXPECT_EQ(log_from(from), expect_calls);
    EXPECT_EQ(screen(), row.expect_screen);
    // The panel and the controller each keep the name of the screen, and the two must agree.
    EXPECT_EQ(ctl._store_screen, row.expect_screen);
    if (row.expect_screen.isEmpty()) {
      EXPECT_FALSE(ctl.panel_visible());
    } else if (tray->isVisible()) {
      // Checked only with the window up, as a child widget of a hidden window does not count as
      // visible in Qt. For the tray rows the screen names above have to be enough.
      EXPECT_TRUE(ctl.panel_visible());
    }
    EXPECT_EQ(ctl.store_update_ready, row.expect_ready);
    EXPECT_EQ(ctl._store_critical, row.expect_critical);
    // The public answer must match the field behind it, as the rest of the app can see only the
    // public one.
    EXPECT_EQ(ctl.critical_active(), row.expect_critical);
    EXPECT_EQ(critical_changes(), row.expect_changes);
    // The failure's message leads the status line; a retry's countdown may follow it.
    if (!row.expect_status.isEmpty()) {
      EXPECT_TRUE(status().startsWith(row.expect_status)) << status().toStdString();
    }
    EXPECT_EQ(ctl.retries_scheduled, row.expect_retries);
    EXPECT_EQ(urls.opened, row.expect_downloads_page ? QList<QUrl>{QUrl(DOWNLOADS)} : QList<QUrl>{});
    // Lets go of requests still held, such as the one an Update now row starts, before the
    // controller is destroyed.
    fake->gate.open();
    controller.reset();
  }
}

// Its own suite, so its own process: the application's loop ends here.
class StoreControllerQuit : public StoreControllerTest {};

TEST_F(StoreControllerQuit, QuitOrvaneQuitsFromTheRequiredAndTheFailedScreens) {
  for (const QString& screen : {QStringLiteral("required"), QStringLiteral("critical_failed")}) {
    SCOPED_TRACE(screen.toStdString());
    StoreController& ctl = make_store();
    ctl._store_critical = true;
    ctl._show_store(screen);
    // Queued for the first turn of the loop below. Called directly, quit would come before the
    // loop runs and would have no effect, and the loop would then run to its limit.
    QTimer::singleShot(0, &ctl, [&ctl] { ctl._on_store_action(update_panel::QUIT); });
    // Has a value only when the loop ended by quitting; the 5000 ms limit turns a missing quit
    // into a failure instead of a hang.
    EXPECT_TRUE(app_testing::run_application_until_quit(5000).has_value());
  }
}

// The steps bracket the gap and show what restarts it. The check at 5000 comes 4000 s after the
// first one but only 2900 s after the manual one at 2100, and is held back. The one at 5800 comes
// 3700 s after it and goes out.
TEST_F(StoreControllerTest, AutomaticChecksKeepTheQuietGapUnlessARequiredUpdateIsPending) {
  app_testing::UrlCatcher urls({QStringLiteral("ms-windows-store")});
  Boxes boxes(urls);  // a manual check says it is up to date
  StoreController& ctl = make_store();
  struct Step {
    double at;
    bool manual;
    bool required_pending;
    bool asks;
  };
  const Step steps[] = {
      {1000, false, false, true},   // the first check of a run
      {1500, false, false, false},  // within the gap
      {2000, false, true, true},    // a required update is looked for every time
      {2100, true, false, true},    // manual: never held back
      {5000, false, false, false},  // the manual check started the gap again
      {5800, false, false, true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.at);
    now = s.at;
    // Set by hand, because it is what lets an automatic check through within the gap. The fake
    // answers with no update in all the steps.
    ctl.store_update_required = s.required_pending;
    const size_t before = fake->log().size();
    const qsizetype answers = checked->count();
    fake->answer = NONE;
    ctl.check(s.manual);
    if (s.asks) {
      // The permit may be given before the request reaches the gate; it is then used when the
      // request arrives.
      fake->gate.allow(1);
      ASSERT_TRUE(settle([&] { return checked->count() > answers; }));
      // The second argument of checked() says whether the check counts as manual.
      EXPECT_EQ(checked->last().at(1).toBool(), s.manual);
    } else {
      QTest::qWait(30);
      // Held back means that no request reached the Store at all, not that its answer was ignored.
      EXPECT_EQ(fake->log().size(), before);
    }
  }
}

// The manual request is remembered, not dropped: the user asked for an answer, so the next check
// has to give it even if it starts by itself.
TEST_F(StoreControllerTest, AManualCheckWhileBusyShowsNothingAndIsAnsweredByTheNextCheck) {
  app_testing::UrlCatcher urls({QStringLiteral("ms-windows-store")});
  Boxes boxes(urls);
  StoreController& ctl = make_store();
  ASSERT_TRUE(updater().download());
  ASSERT_TRUE(noted(1));
  ctl.check(true);
  QTest::qWait(100);
  EXPECT_EQ(fake->log(), std::vector<std::string>{"download"});
  EXPECT_TRUE(boxes.seen.empty());
  EXPECT_EQ(ctl.panel(), nullptr);
  // Ends the download, so the updater is free again. A failed one leaves nothing downloaded that
  // the next check could act on.
  let_answer(*downloaded, "failed");
  // The next check, automatic as it was asked, answers as the manual one.
  now += 10;
  fake->answer = NONE;
  ctl.store_update_required = true;  // past the gap
  ctl.check(false);
  ASSERT_TRUE(noted(2));
  let_answer(*checked);
  // The check was asked for with false and is reported as manual, which is also why the up-to-date
  // box appears.
  EXPECT_TRUE(checked->last().at(1).toBool());
  ASSERT_TRUE(settle([&] { return !boxes.seen.empty(); }));
}

TEST_F(StoreControllerTest, ARequiredUpdateReportedWhileHeldOnlyChangesWhetherItDownloadsSilently) {
  StoreController& ctl = make_store();
  store_check(false, REQUIRED_ASKS);
  ASSERT_EQ(critical_changes(), std::vector<bool>{true});
  ASSERT_EQ(screen(), "required");
  // The starting point for the change below: this answer did not allow a silent download.
  ASSERT_FALSE(ctl._store_silent);
  // Hidden here so the second report can show whether it brings the window up again.
  tray->hide();
  store_check(true, REQUIRED_QUIET);
  EXPECT_TRUE(ctl._store_silent);
  EXPECT_FALSE(tray->isVisible());  // not brought up again
  EXPECT_EQ(screen(), "required");
  EXPECT_EQ(critical_changes(), std::vector<bool>{true});
  QTest::qWait(30);
  // Two checks and nothing else: although the second answer allows a silent download, none starts
  // while the user is already being asked.
  EXPECT_EQ(fake->log(), (std::vector<std::string>{"check", "check"}));
}

// The last step matters too: the manual offers in between do not give the automatic checks a new
// turn.
TEST_F(StoreControllerTest, AutomaticChecksOfferOptionalOncePerRunAndManualOnesEveryTime) {
  StoreController& ctl = make_store();
  struct Step {
    bool manual;
    QString expect;
  };
  const Step steps[] = {{false, "optional"}, {false, ""}, {true, "optional"}, {true, "optional"}, {false, ""}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.manual);
    // Moves past the quiet gap, so that an empty screen can come only from the offer having been
    // made before.
    now += update_dialog::QUIET_GAP_S + 1;
    store_check(s.manual, ASKS);
    EXPECT_EQ(screen(), s.expect);
    // Closes the offer, so the next step starts without a screen and an old one cannot pass for a
    // new one.
    if (!s.expect.isEmpty()) ctl._on_store_action(update_panel::LATER);
    EXPECT_EQ(screen(), "");
  }
}

TEST_F(StoreControllerTest, TheReadyScreenIsOfferedOncePerRun) {
  StoreController& ctl = make_store();
  // The second pass downloads again and expects no screen, but the update still counts as
  // downloaded, so the tray and quitting can install it.
  for (const QString& expect : {QStringLiteral("ready"), QString()}) {
    ASSERT_TRUE(updater().download());
    let_answer(*downloaded);
    EXPECT_EQ(screen(), expect);
    if (!expect.isEmpty()) ctl._on_store_action(update_panel::LATER);
    EXPECT_TRUE(ctl.store_update_ready);
  }
}

// A critical screen whose rings were just reset, in the given phase.
void critical_screen(StoreController& ctl, const QString& phase) {
  // The state is set first and the screen shown last, so the rings start again at 0 for the next
  // progress value.
  ctl._store_critical = true;
  ctl._store_phase = phase;
  ctl._show_store(QStringLiteral("critical"));
}

// The download is the first 0.8 of the Store's fraction, so percent is the fraction over 0.8,
// rounded down: 0.4 gives 50, and 0.79 gives 98.75 and so 98. From 0.8 up it stays at 99, since
// 100 is kept for the download's own completion. Negative values give 0.
TEST_F(StoreControllerTest, DownloadProgressFillsTheRingsToNinetyNineAtMost) {
  StoreController& ctl = make_store();
  struct Case {
    double fraction;
    int percent;
  };
  const double inf = std::numeric_limits<double>::infinity();
  for (const Case& k : {Case{0.4, 50}, Case{0.79, 98}, Case{0.792, 99}, Case{0.8, 99}, Case{1.0, 99}, Case{-1, 0},
                        Case{2, 99}, Case{-inf, 0}, Case{inf, 99}}) {
    SCOPED_TRACE(k.fraction);
    critical_screen(ctl, QStringLiteral("download"));
    ASSERT_EQ(ctl.panel()->progress()->percent(), 0);
    ctl._on_store_progress(k.fraction);
    EXPECT_EQ(ctl.panel()->progress()->percent(), k.percent);
  }
  // NaN changes nothing.
  critical_screen(ctl, QStringLiteral("download"));
  // Moves the rings to 50 first, so that NaN taken as 0 or as the maximum would show.
  ctl._on_store_progress(0.4);
  const QString said = status();
  ctl._on_store_progress(std::nan(""));
  EXPECT_EQ(ctl.panel()->progress()->percent(), 50);
  EXPECT_EQ(status(), said);
}

// Each case breaks one of the conditions for progress and leaves the others as they should be, so
// a missing check shows up under its own name.
TEST_F(StoreControllerTest, ProgressOffTheCriticalScreenOrDuringTheRestartChangesNothing) {
  StoreController& ctl = make_store();
  struct Case {
    const char* what;
    bool critical;
    QString screen;
    QString phase;
    bool restart_pending;
  };
  for (const Case& k : {Case{"not critical", false, "critical", "download", false},
                        Case{"another screen", true, "required", "download", false},
                        Case{"the restart phase", true, "critical", "restart", false},
                        Case{"a restart pending", true, "critical", "install", true},
                        Case{"no phase", true, "critical", "", false}}) {
    SCOPED_TRACE(k.what);
    ctl._show_store(k.screen);
    // Set after the screen is shown, so the fields hold exactly what the case says when the
    // progress arrives.
    ctl._store_critical = k.critical;
    ctl._store_phase = k.phase;
    ctl._store_restart_pending = k.restart_pending;
    const int before = ctl.panel()->progress()->percent();
    // If it were taken, 0.5 would read 62, as 0.5 over 0.8 is 62.5, and the rings would move.
    ctl._on_store_progress(0.5);
    EXPECT_EQ(ctl.panel()->progress()->percent(), before);
  }
}

// In the install phase the same scale applies, so 0.5 gives 62, but 0.8 fills the rings to 100 at
// once, where the download phase stops at 99.
TEST_F(StoreControllerTest, InstallProgressPastTheDownloadPlaysTheCheckThenSaysRestarting) {
  StoreController& ctl = make_store();
  critical_screen(ctl, QStringLiteral("install"));
  ctl._on_store_progress(0.5);
  EXPECT_EQ(ctl.panel()->progress()->percent(), 62);
  ctl._on_store_progress(0.8);
  EXPECT_EQ(ctl.panel()->progress()->percent(), 100);
  // The text must not change yet: the check mark is drawn first.
  EXPECT_NE(status(), update_panel::RESTARTING);
  QElapsedTimer waited;
  waited.start();
  ASSERT_TRUE(settle([&] { return status() == update_panel::RESTARTING; }));
  // The stopwatch starts a moment after the progress was handed over, so up to 50 ms of the
  // drawing time may already have passed unmeasured.
  EXPECT_GE(waited.elapsed(), static_cast<qint64>(ctl.panel()->check_seconds() * 1000) - 50);
}

// Runs the whole way from the backend through the updater's signal to the panel, where the tests
// above call the controller's handler directly.
TEST_F(StoreControllerTest, TheStoresProgressReachesTheRings) {
  fake->report = {0.4};
  StoreController& ctl = make_store();
  store_check(false, REQUIRED_QUIET);
  ASSERT_TRUE(noted(2));  // the check, the download
  QSignalSpy progress(&updater(), &StoreUpdater::progress);
  // A completed download would set the rings to 100 and hide the reported value; a canceled one
  // leaves the 50 that 0.4 gives.
  fake->state = "canceled";
  fake->gate.allow(1);
  ASSERT_TRUE(settle([&] { return !progress.isEmpty(); }));
  EXPECT_EQ(ctl.panel()->progress()->percent(), 50);
}

TEST_F(StoreControllerTest, AnOfferWaitsForTheSheetAndForAnotherQuestionInFourHundredMillisecondLooks) {
  struct Case {
    const char* what;
    bool sheet;  // else another question is up
  };
  for (const Case& k : {Case{"a sheet", true}, Case{"the optional offer", false}}) {
    SCOPED_TRACE(k.what);
    StoreController& ctl = make_store();
    // Either obstacle must be up before the download finishes, as the offer is made on completion.
    if (k.sheet) open_sheet();
    else ctl._show_store(QStringLiteral("optional"));
    ASSERT_TRUE(updater().download());
    let_answer(*downloaded);
    QElapsedTimer since;
    since.start();
    // Long enough for several looks of 400 ms, so the offer is shown to keep waiting and not to
    // give up or push in.
    QTest::qWait(1200);
    EXPECT_NE(screen(), "ready");
    if (k.sheet) sheet->close();
    else ctl._on_store_action(update_panel::LATER);
    const qint64 cleared = since.elapsed();
    // Clearing the way does not itself show the screen; the next look does.
    EXPECT_NE(screen(), "ready");
    ASSERT_TRUE(settle([&] { return screen() == "ready"; }));
    // The first look after the way is clear shows it.
    const qint64 after = since.elapsed() - cleared;
    // The limit is 750 ms, and a second look would come 800 ms after the way was cleared at the
    // earliest. Anything longer means the first look missed its chance.
    EXPECT_LE(after, 400 + 350);  // short of a second look, with room for a loaded machine
    // The next pass replaces the window, so its child has to go first.
    sheet.reset();
  }
}

// Two conditions hold the install back, the open sheet and the check mark. The test removes them
// one after the other to show that neither alone is enough.
TEST_F(StoreControllerTest, ACriticalDownloadUnderASheetInstallsOnceTheSheetClosedAndTheCheckMarkDrew) {
  StoreController& ctl = make_store();
  store_check(false, REQUIRED_QUIET);
  ASSERT_TRUE(noted(2));
  open_sheet();
  let_answer(*downloaded);
  EXPECT_EQ(status(), update_panel::FINISH_FIRST);
  // Completion fills the rings, where progress on its own stops at 99.
  EXPECT_EQ(ctl.panel()->progress()->percent(), 100);
  EXPECT_TRUE(ctl._store_restart_pending);
  QTest::qWait(500);
  sheet->close();
  // The clock has not moved: the check mark is still drawing.
  QTest::qWait(static_cast<int>(ctl.panel()->check_seconds() * 1000) + 600);
  // The two entries are the check and the download. The sheet is closed and real time has passed,
  // yet nothing may be installed until the controller's own clock says the check mark is drawn.
  EXPECT_EQ(fake->log().size(), 2u);
  EXPECT_TRUE(ctl._store_restart_pending);
  // Exactly the drawing time, so the end of the drawing has to count as drawn.
  now += ctl.panel()->check_seconds();
  ASSERT_TRUE(noted(4, 5000));
  // Waits once more for the same length, so that a second install from a leftover look would be
  // caught by the exact comparison below.
  QTest::qWait(static_cast<int>(ctl.panel()->check_seconds() * 1000) + 600);
  EXPECT_EQ(log_from(2), (std::vector<std::string>{"restart", "install_silently"}));
  EXPECT_EQ(status(), update_panel::RESTARTING);
  EXPECT_EQ(ctl._store_phase, "install");
}

TEST_F(StoreControllerTest, LaterOnReadyThenTheTrayGivesOneSilentInstallInTheBackground) {
  StoreController& ctl = make_store();
  ASSERT_TRUE(updater().download());
  let_answer(*downloaded);
  ASSERT_EQ(screen(), "ready");
  // Later closes the screen but keeps the download, which is what the tray installs next.
  ctl._on_store_action(update_panel::LATER);
  ASSERT_FALSE(ctl.panel_visible());
  const size_t from = fake->log().size();
  tray->hide();
  emit tray->hidden_to_background();
  emit tray->hidden_to_background();  // busy by now
  ASSERT_TRUE(noted(from + 2));
  QTest::qWait(30);
  // Two signals, one install: the second signal finds the updater busy and adds nothing.
  EXPECT_EQ(log_from(from), (std::vector<std::string>{"restart background", "install_silently"}));
}

// The first download and three retries make four failures. The waits between them are 10 s, 30 s
// and 2 min, and after the fourth failure the user has to act.
TEST_F(StoreControllerTest, AfterThreeAutomaticRetriesTheFailureStaysWithTryAgainAndQuit) {
  StoreController& ctl = make_store();
  store_check(false, REQUIRED_QUIET);
  ASSERT_TRUE(noted(2));
  const QString failed = QStringLiteral("The download didn’t finish.");
  for (const char* countdown : {" Trying again in 10 s.", " Trying again in 30 s.", " Trying again in 2 min."}) {
    SCOPED_TRACE(countdown);
    // Confirms that the retry, or at first the check, has really started a download that is now
    // held, so the failure below belongs to it.
    ASSERT_EQ(fake->log().back(), "download");
    let_answer(*downloaded, "failed");
    EXPECT_EQ(screen(), "critical_failed");
    EXPECT_EQ(status(), failed + QString::fromUtf8(countdown));
    ASSERT_TRUE(ctl._retry_timer->isActive());
    const size_t before = fake->log().size();
    // Called directly instead of waiting out the countdown. The state is the same as when the
    // timer fires.
    ctl._retry_critical();  // the timer's own call
    EXPECT_EQ(screen(), "critical");
    ASSERT_TRUE(noted(before + 1));
  }
  let_answer(*downloaded, "failed");
  EXPECT_FALSE(ctl._retry_timer->isActive());
  QTest::qWait(1100);  // past a countdown step
  EXPECT_EQ(screen(), "critical_failed");
  // The bare message without a countdown, also after more than a second, so no ticking timer has
  // written over it.
  EXPECT_EQ(status(), failed);
  EXPECT_EQ(ctl.panel()->button_keys(), (QStringList{update_panel::QUIT, update_panel::RETRY}));
  EXPECT_TRUE(ctl._store_critical);
  EXPECT_TRUE(ctl.store_update_required);
  // Going between the critical and the failed screen is still one critical period, so listeners
  // hear of it once.
  EXPECT_EQ(critical_changes(), std::vector<bool>{true});
  // One call for each of the four failures; the last call starts no timer.
  EXPECT_EQ(ctl.retries_scheduled, 4);
}

// A retry that starts by itself must not open the Store's window unasked. Where a silent download
// is allowed it downloads again; otherwise it returns to the required screen and waits for a
// click. The Try again button differs: with nothing downloaded it does go through the Store's
// window.
TEST_F(StoreControllerTest, AnAutomaticRetryDownloadsAgainOnlyWhereTheStoreAllowsIt) {
  struct Case {
    bool silent;
    QString screen;
    std::vector<std::string> calls;
  };
  for (const Case& k : {Case{true, "critical", {"download"}}, Case{false, "required", {}}}) {
    SCOPED_TRACE(k.silent);
    fake = std::make_shared<FakeStore>();
    StoreController& ctl = make_store();
    ctl._store_critical = true;
    ctl._store_silent = k.silent;
    ctl._show_store(QStringLiteral("critical_failed"));
    ctl._retry_critical();
    // With no calls expected this is true at once; the wait after it catches a download that
    // should not have started.
    EXPECT_TRUE(noted(k.calls.size()));
    QTest::qWait(30);
    EXPECT_EQ(screen(), k.screen);
    EXPECT_EQ(fake->log(), k.calls);
    fake->gate.open();
    controller.reset();
  }
}

// Clicks the real buttons, so it covers the link from a button to its key that the transition
// table skips by calling the handler itself.
TEST_F(StoreControllerTest, TheButtonsOfAStoreScreenReachItsKeys) {
  struct Case {
    QString screen;
    bool critical;
    QString key;
    QString expect_screen;
    std::vector<std::string> expect_calls;
  };
  for (const Case& k : {Case{"optional", false, update_panel::UPDATE_NOW, "installing", {"restart", WINDOW}},
                        Case{"ready", false, update_panel::LATER, "", {}},
                        Case{"critical_failed", true, update_panel::RETRY, "critical", {"restart", WINDOW}},
                        Case{"required", true, update_panel::UPDATE_NOW, "critical", {"restart", WINDOW}}}) {
    SCOPED_TRACE(k.screen.toStdString() + " " + k.key.toStdString());
    fake = std::make_shared<FakeStore>();
    StoreController& ctl = make_store();
    ctl._store_critical = k.critical;
    // The ready screen belongs to a finished download, so the flag goes with it.
    ctl.store_update_ready = k.screen == "ready";
    ctl._show_store(k.screen);
    QPushButton* button = ctl.panel()->button(k.key);
    // Stops here when the screen lacks the button, since the click below would use a null pointer.
    ASSERT_NE(button, nullptr);
    button->click();
    std::vector<std::string> expect_calls = k.expect_calls;
    for (std::string& call : expect_calls)
      if (call == WINDOW) call = window_install();
    EXPECT_TRUE(noted(expect_calls.size()));
    QTest::qWait(30);
    EXPECT_EQ(screen(), k.expect_screen);
    EXPECT_EQ(fake->log(), expect_calls);
    fake->gate.open();
    controller.reset();
  }
}

// The check runs through check(), so these cases also cover whether a manual and an automatic
// check differ in what they tell the user.
struct MessageCase {
  const char* what;
  bool manual;
  bool fails;
  StoreCheck answer;
  bool sheet;
  QString expect_text;  // none shown when empty
  QMessageBox::Icon expect_icon;
  bool expect_downloads_page;
};

TEST_F(StoreControllerTest, MessagesSayWhatTheStoreAnswered) {
  const QString up_to_date = QStringLiteral("Orvane is up to date.\n\nYou’re on 1.7.6.");
  const QString ready =
      QStringLiteral("A new version of Orvane is ready.\n\nClose this sheet to see it in the Orvane window.");
  const QString unreachable = QStringLiteral(
      "Couldn’t ask the Microsoft Store for updates.\n\nIts Downloads page opens so you can check there.");
  const MessageCase cases[] = {
      {"manual, up to date", true, false, NONE, false, up_to_date, QMessageBox::Information, false},
      {"automatic, up to date", false, false, NONE, false, {}, QMessageBox::NoIcon, false},
      {"manual, an update under a sheet", true, false, QUIET, true, ready, QMessageBox::Information, false},
      {"manual, an update, no sheet", true, false, QUIET, false, {}, QMessageBox::NoIcon, false},
      {"manual, the Store unreachable", true, true, NONE, false, unreachable, QMessageBox::Warning, true},
      {"automatic, the Store unreachable", false, true, NONE, false, {}, QMessageBox::NoIcon, false},
  };
  for (const MessageCase& k : cases) {
    SCOPED_TRACE(k.what);
    fake = std::make_shared<FakeStore>();
    // A failing fake makes the updater emit check_failed instead of checked; `answer` then plays
    // no part.
    fake->fail = k.fails ? FakeStore::Fail::message : FakeStore::Fail::none;
    fake->answer = k.answer;
    StoreController& ctl = make_store();
    app_testing::UrlCatcher urls({QStringLiteral("ms-windows-store")});
    // After the catcher it refers to, and before the check, so a box is answered as soon as it
    // opens and cannot block the test.
    Boxes boxes(urls);
    if (k.sheet) open_sheet();
    QSignalSpy failed(&updater(), &StoreUpdater::check_failed);
    // The wait has to be on the signal this case really emits; on the other one it would run into
    // its time limit.
    QSignalSpy& answered = k.fails ? failed : *checked;
    ctl.check(k.manual);
    let_answer(answered);
    QTest::qWait(50);
    if (k.expect_text.isEmpty()) {
      EXPECT_TRUE(boxes.seen.empty());
    } else {
      // An ASSERT, because the lines below read the first entry and must not do so from an empty
      // list.
      ASSERT_EQ(boxes.seen.size(), 1u);
      EXPECT_EQ(boxes.seen[0].title, "Updates");
      EXPECT_EQ(boxes.seen[0].text, k.expect_text);
      EXPECT_EQ(boxes.seen[0].icon, k.expect_icon);
      // With a sheet open the box belongs to the sheet, which is the window the user can act on;
      // otherwise it belongs to the main window.
      EXPECT_EQ(boxes.seen[0].parent, k.sheet ? static_cast<QWidget*>(sheet.get()) : static_cast<QWidget*>(tray));
      // The Downloads page opens only once the box has closed.
      EXPECT_EQ(boxes.seen[0].opened_before, 0);
    }
    EXPECT_EQ(urls.opened, k.expect_downloads_page ? QList<QUrl>{QUrl(DOWNLOADS)} : QList<QUrl>{});
    // The offer of a manual check is up at once, under the sheet when one is open.
    if (k.manual && k.answer.count > 0 && !k.fails) {
      // Holds with and without the sheet: what a manual check finds is put up at once, unlike the
      // ready offer, which waits for the sheet to close.
      EXPECT_EQ(screen(), "optional");
    }
    // The sheet goes before the next pass replaces the window it is a child of.
    sheet.reset();
    fake->gate.open();
    controller.reset();
  }
}

}  // namespace

#include "test_update_controller_store.moc"
