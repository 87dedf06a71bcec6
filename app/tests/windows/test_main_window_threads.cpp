// The window built with the real parts runs its update checks on threads of their own: a window
// that goes while a check waits on a feed that never answers stops the check and waits for its
// thread, so nothing of it (its TLS library state included) outlives the window.
#include <gtest/gtest.h>

#include <backend/gateway.h>

#include <QPointer>
#include <QTest>
#include <QThread>

#include "tests/cloud/cloud_test_support.h"
#include "tests/windows/window_test_support.h"
#include "windows/update/update_controller.h"
#include "windows/update/update_threads.h"

namespace {

using window_testing::WindowFixture;

class RealPartsThreads : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    ASSERT_TRUE(cloud_testing::trust_test_authority());
    gateway_ = test_backend::Gateway::alone();
    parts_ = main_window::default_parts();
  }
  void TearDown() override {
    WindowFixture::TearDown();
    gateway_.reset();
  }
  std::unique_ptr<test_backend::Gateway> gateway_;
};

TEST_F(RealPartsThreads, AWindowThatGoesWhileAnUpdateCheckWaitsEndsTheCheckFirst) {
  gateway_->answer("/latest.json", {.hold = true});
  open();
  // The real controller and worker, over the window, reading a feed that holds its answer.
  auto* updates = new update_dialog::UpdateController(
      window.get(), *store, {.resolve_feed = [url = gateway_->tls_url() + "/latest.json"] { return url; }});
  updates->check(true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return gateway_->request_count() >= 1; }, 120000));
  QPointer<QThread> check;
  for (const auto& entry : update_dialog::tracked_threads())
    if (entry.owner == updates) check = entry.thread;
  ASSERT_TRUE(update_dialog::alive(check.data()));
  window.reset();
  EXPECT_FALSE(update_dialog::alive(check.data())) << "the check outlived its window";
}

}  // namespace
