// The log-in page over the real cloud controller and the test backend: a showing asks the
// server once whether it can be reached, a server that is down shows the offline problem, and
// Retry shows the check while it runs.
#include <gtest/gtest.h>

#include <backend/backend_test.h>

#include <QApplication>
#include <QtTest/QTest>
#include <memory>

#include "cloud/sign_in/auth_session.h"
#include "tests/cloud/controller/controller_test_support.h"
#include "views/sign_in/login_view.h"

namespace {

using namespace controller_testing;
namespace lv = login_view;

class LoginPageBackend : public test_backend::BackendTest {
 protected:
  // A started controller with nothing saved, as the page meets it at start-up.
  std::unique_ptr<CloudController> controller(ControllerOptions options = {}) {
    auto c = parts.make(std::move(options));
    c->start();
    settle();
    Access::restored(*c) = true;
    return c;
  }

  // The page alone in a shown window.
  LoginView& show(CloudController& c) {
    window_ = std::make_unique<QWidget>();
    window_->resize(1000, 760);
    page_ = new LoginView(c, window_.get());
    page_->resize(window_->size());
    window_->show();
    return *page_;
  }

  std::size_t health_checks() {
    std::size_t n = 0;
    for (const auto& r : gateway().requests())
      if (r.method == "GET" && r.path() == "/auth/v1/health") ++n;
    return n;
  }

  ControllerParts parts;
  std::unique_ptr<QWidget> window_;
  LoginView* page_ = nullptr;
};

TEST_F(LoginPageBackend, AShowingAsksTheServerOnceAndStaysIdle) {
  const auto c = controller();
  LoginView& page = show(*c);
  ASSERT_TRUE(settle_until([&] { return c->reachable().has_value(); }));
  EXPECT_EQ(c->reachable(), true);
  EXPECT_EQ(page.state(), lv::IDLE);
  settle();
  EXPECT_EQ(health_checks(), 1u);
}

TEST_F(LoginPageBackend, AServerThatIsDownShowsOfflineAndRetryChecksAgain) {
  // A backend of its own, stopped before the page asks it anything.
  std::string url = test_backend::Gateway::alone()->url();
  ControllerOptions options;
  options.online_check = [url] { return cloud::auth::is_reachable({url, test_backend::TEST_KEY}, 2.0); };
  const auto c = controller(std::move(options));
  LoginView& page = show(*c);
  ASSERT_TRUE(settle_until([&] { return page.state() == lv::ERROR; }));
  EXPECT_EQ(page.problem_title->text(), QStringLiteral("You're offline"));
  EXPECT_EQ(page.problem_button->text(), QStringLiteral("Retry"));
  page.problem_button->click();
  EXPECT_EQ(page.state(), lv::CHECKING);
  EXPECT_EQ(page.busy_title->text(), QStringLiteral("Checking your connection\u2026"));
  ASSERT_TRUE(settle_until([&] { return page.state() == lv::ERROR; }));
  EXPECT_EQ(c->reachable(), false);
}

}  // namespace
