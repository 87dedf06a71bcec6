// The window built with the real parts starts its launch update check on a thread of its own:
// a window that goes while that check waits on a feed that never answers stops the check and
// waits for its thread, so nothing of it (its TLS library state included) outlives the window.
#include <gtest/gtest.h>

#include <backend/gateway.h>

#include <QPointer>
#include <QTest>
#include <QThread>

#include <vector>

#include "tests/cloud/cloud_test_support.h"
#include "tests/windows/window_test_support.h"
#include "widgets/update_threads.h"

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

TEST_F(RealPartsThreads, AWindowThatGoesWhileItsLaunchCheckWaitsEndsTheCheckFirst) {
  gateway_->answer("/latest.json", {.hold = true});
  app_testing::ScopedEnv feed("ORVANE_UPDATE_FEED", gateway_->tls_url() + "/latest.json");
  open();
  // The launch check starts a moment after the window is built, and then waits on the feed.
  ASSERT_TRUE(QTest::qWaitFor([&] { return gateway_->request_count() >= 1; }, 30000));
  std::vector<QPointer<QThread>> threads;
  for (const auto& entry : update_dialog::tracked_threads()) threads.push_back(entry.thread);
  ASSERT_FALSE(threads.empty());
  window.reset();
  for (const auto& thread : threads) EXPECT_FALSE(update_dialog::alive(thread.data())) << "the check outlived its window";
}

}  // namespace
