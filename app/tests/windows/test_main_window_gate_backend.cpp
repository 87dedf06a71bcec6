// A gated main window over the real cloud controller and the test backend, from a saved
// sign-in: a server that is down still opens the app, a refused refresh brings back the log-in
// page and keeps the lists, and the name check waits on the restoring panel at most 3.5 s before
// the name page, which an account named on the server never sees. The window and the controller
// share one scheduler, so their timers run on one clock the test moves.
#include <gtest/gtest.h>

#include <backend/auth_service.h>
#include <backend/backend_test.h>

#include <QAction>
#include <QSignalSpy>
#include <QStackedWidget>
#include <memory>
#include <vector>

#include "cloud/sign_in/profile.h"
#include "look/theme.h"
#include "seam/aware_time.h"
#include "shell/terms.h"
#include "system/prefs.h"
#include "tests/cloud/controller/controller_test_support.h"
#include "tests/windows/window_test_support.h"
#include "updates/whats_new.h"
#include "views/sign_in/login_view.h"
#include "views/sign_in/name_page.h"
#include "views/tasks/task_card_text.h"
#include "windows/auth_gate.h"
#include "windows/main_window.h"

namespace {

using namespace controller_testing;
using main_window::MainWindow;
namespace lv = login_view;

constexpr int WAIT_MS = 20000;

// The stand-in views around the real gate, as the window's default parts make it.
class RealGateParts : public window_testing::ForwardingParts {
 public:
  views::SignInGateBase* sign_in_gate(app::CloudApi& cloud, QStackedWidget* stack, QWidget* app_page,
                                      LoginView* login_page, QObject* parent, gate::GateOptions options) override {
    return new gate::AuthGate(cloud, stack, app_page, login_page, parent, std::move(options));
  }
};

class GatedWindowBackend : public test_backend::BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    ada = test_backend::add_user(gateway(), {.email = "ada@example.com"});
    parts.sessions->save(cloud::auth::_session_from(test_backend::issue_session(gateway(), ada)));
    controller = parts.make();
    store::Store& store = *parts.store;
    previous_reader_ = prefs::set_reader([&store](const std::string& key) { return store.get_meta(key); });
    // The terms and What's new are behind this library: only the name can still be asked.
    terms::mark_accepted(store, timefmt::to_iso(timefmt::now_local()));
    release_notes::mark_seen(store);
  }
  void TearDown() override {
    window.reset();
    controller.reset();
    prefs::set_reader(previous_reader_);
    task_card::set_density(std::nullopt);
    theme::apply_theme(qApp, QStringLiteral("moonlight"));
    BackendTest::TearDown();
  }

  // The window as the application makes it, shown, then the controller started.
  MainWindow& open() {
    window = std::make_unique<MainWindow>(
        *parts.store, controller.get(),
        main_window::MainWindowOptions{.require_login = true, .scheduler = &parts.scheduler, .parts = &window_parts});
    usable = std::make_unique<QSignalSpy>(window->gate(), &views::SignInGateBase::usable_changed);
    window->resize(1100, 760);
    window->show();
    controller->start();
    return *window;
  }
  std::string state() const { return window->gate()->state(); }
  int enabled() const {
    int on = 0;
    for (QAction* a : window->_lockable_actions()) on += a->isEnabled();
    return on;
  }
  std::vector<bool> usable_values() const {
    std::vector<bool> out;
    for (const auto& args : *usable) out.push_back(args.front().toBool());
    return out;
  }
  bool asked(const std::string& path) {
    for (const auto& r : gateway().requests())
      if (r.path() == path) return true;
    return false;
  }

  std::string ada;
  ControllerParts parts;
  RealGateParts window_parts;
  std::unique_ptr<CloudController> controller;
  std::unique_ptr<MainWindow> window;
  std::unique_ptr<QSignalSpy> usable;

 private:
  prefs::Reader previous_reader_;
};

TEST_F(GatedWindowBackend, ASavedSignInOpensTheAppWhileTheServerIsDown) {
  profile::set_pending(*parts.store, "Ada");
  gateway().answer("*", {.close_without_answer = true});
  MainWindow& w = open();
  EXPECT_EQ(state(), gate::APP);
  ASSERT_TRUE(settle_until([&] { return !controller->syncing(); }, WAIT_MS));
  ASSERT_TRUE(settle_until([&] { return w.stack()->currentWidget() == w.app_root(); }, WAIT_MS));
  EXPECT_TRUE(controller->offline());
  EXPECT_TRUE(controller->signed_in()) << "an unreachable server ends no sign-in";
  EXPECT_EQ(state(), gate::APP);
  EXPECT_TRUE(w.usable());
  EXPECT_GT(enabled(), 0);
  EXPECT_EQ(usable_values(), std::vector<bool>{true});
}

TEST_F(GatedWindowBackend, ARefreshRefusedWith400BringsBackTheLogInPageAndKeepsTheLists) {
  store::Store& store = *parts.store;
  profile::set_pending(store, "Ada");
  store.add_task({.genre_id = store.genres().at(0).id, .title = "mine"});
  store.add_task({.genre_id = store.genres().at(1).id, .title = "also mine", .minutes = 45});
  const auto tasks = store.tasks();
  const auto genres = store.genres();
  gateway().answer("/auth/v1/token", {.method = "POST", .status = 400, .body = R"({"error":"invalid_grant"})"});
  MainWindow& w = open();
  ASSERT_TRUE(settle_until([&] { return !controller->syncing(); }, WAIT_MS));
  EXPECT_FALSE(controller->signed_in());
  EXPECT_EQ(state(), gate::LOGIN);
  EXPECT_EQ(w.stack()->currentWidget(), w.login());
  EXPECT_EQ(w.login()->state(), lv::ERROR);
  EXPECT_FALSE(w.usable());
  EXPECT_EQ(enabled(), 0);
  EXPECT_EQ(usable_values(), (std::vector<bool>{true, false})) << "open from the saved sign-in, then locked";
  EXPECT_EQ(store.tasks(), tasks);
  EXPECT_EQ(store.genres(), genres);
}

// The server's answer to the profile is held until the test has seen the wait, then let through.
TEST_F(GatedWindowBackend, TheNameCheckWaitsOnTheRestoringPanelAndOnlyAnAccountWithoutANameSeesTheNamePage) {
  struct Case {
    const char* what;
    const char* server_name;  // none: the account has no profile row
    std::string_view ends_in;
  };
  for (const Case& row : {Case{"no name on the server", nullptr, gate::NAME}, Case{"a name there", "Ada", gate::APP}}) {
    SCOPED_TRACE(row.what);
    if (row.server_name)
      database().query("INSERT INTO public.profiles (user_id, display_name) VALUES ($1, $2)", {ada, row.server_name});
    gateway().answer("/rest/v1/profiles", {.hold = true, .then_route = true});
    MainWindow& w = open();
    std::vector<QWidget*> shown;
    QObject::connect(w.stack(), &QStackedWidget::currentChanged, [&](int i) { shown.push_back(w.stack()->widget(i)); });
    ASSERT_TRUE(settle_until([&] { return asked("/rest/v1/profiles"); }, WAIT_MS));
    EXPECT_EQ(state(), gate::CHECKING);
    EXPECT_EQ(w.stack()->currentWidget(), w.login());
    EXPECT_EQ(w.login()->state(), lv::RESTORING);
    EXPECT_EQ(enabled(), 0);

    gateway().release();
    // The shared clock never moves here: the server's answer ends the wait, no time-out.
    ASSERT_TRUE(settle_until([&] { return state() == row.ends_in; }, WAIT_MS)) << state();
    if (row.server_name) {
      EXPECT_EQ(profile::name(*parts.store), row.server_name);
      EXPECT_TRUE(w.usable());
      EXPECT_EQ(std::count(shown.begin(), shown.end(), w.name_page()), 0);
    } else {
      EXPECT_EQ(w.stack()->currentWidget(), w.name_page());
      EXPECT_FALSE(w.usable());
    }
    window.reset();
    controller = parts.make();
    parts.sessions->save(cloud::auth::_session_from(test_backend::issue_session(gateway(), ada)));
    gateway().reset();
  }
}

TEST_F(GatedWindowBackend, AServerThatNeverAnswersTheNameCheckHoldsTheRestoringPanelAtMost3500Ms) {
  gateway().answer("/rest/v1/profiles", {.hold = true});
  MainWindow& w = open();
  ASSERT_TRUE(settle_until([&] { return asked("/rest/v1/profiles"); }, WAIT_MS));
  EXPECT_EQ(state(), gate::CHECKING);
  parts.scheduler.advance(2999);
  settle();
  EXPECT_EQ(state(), gate::CHECKING);
  EXPECT_EQ(w.login()->state(), lv::RESTORING);
  parts.scheduler.advance(501);
  settle();
  EXPECT_EQ(state(), gate::NAME);
  EXPECT_EQ(w.stack()->currentWidget(), w.name_page());
  EXPECT_EQ(enabled(), 0);
}

}  // namespace
