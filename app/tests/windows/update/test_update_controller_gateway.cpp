// The update controller and its workers over the real fetch and download, against the test
// backend's gateway run alone: a served feed, what a manual check says of each answer, a stalled
// feed at quit, a cancelled download.
#include <QElapsedTimer>

#include <filesystem>

#include "cloud/http/http.h"
#include "system/identity.h"
#include "tests/cloud/cloud_test_support.h"
#include "tests/windows/update/update_controller_test_support.h"
#include "updates/update_feed.h"

namespace {

using namespace update_controller_test;
using update_dialog::InstallWorker;

// Runs the real feed fetch and the real download against a local gateway that each test loads with
// an answer. The fixture's make functions point a controller at a URL; a check then fetches on its
// own thread, and the result comes back to the handler here, which stores it and passes it on so
// the usual message boxes still appear. Tests wait for busy() to clear before they read the
// results or the request count. The download test leaves the controller out and runs an install
// worker directly on the test's thread.
class Recording : public update_dialog::UpdateController {
 public:
  using UpdateController::UpdateController;
  std::vector<std::optional<updates::UpdateInfo>> results;

 protected:
  void _on_finished(std::optional<updates::UpdateInfo> info, std::optional<bool> manual,
                    updates::FeedMiss miss) override {
    // Copied into the list first, because the next line moves info away.
    results.push_back(info);
    UpdateController::_on_finished(std::move(info), manual, miss);
  }
};

class UpdateControllerGateway : public cloud_testing::AloneGatewayTest {
 protected:
  void SetUp() override {
    AloneGatewayTest::SetUp();
    // The path is redirected before the Store is made, so the Store belongs to the temporary
    // folder. The lambda holds this fixture, which is why TearDown must put the previous one back.
    previous_ = store::set_database_path([this] { return dir_.file("velora.db"); });
    library_ = std::make_unique<store::Store>();
  }
  void TearDown() override {
    gateway().release();
    // The controller refers to both the window and the library, so it is destroyed before them.
    // Threads are drained before the database path is restored.
    controller_.reset();
    window_.reset();
    library_.reset();
    drain_threads();
    store::set_database_path(previous_);
  }
  Recording& make(const std::string& feed_path) { return make_at(tls_at(feed_path)); }
  // The fetch option stays unset, and that is what sends a check through the real network code.
  // The URL is captured by value because the lambda outlives this call.
  Recording& make_at(const std::string& url) {
    update_dialog::ControllerOptions options;
    options.clock = [this] { return now_; };
    options.resolve_feed = [url] { return url; };
    // The window owns the controller too: the controller goes first.
    controller_.reset();
    window_ = std::make_unique<QWidget>();
    controller_ = std::make_unique<Recording>(window_.get(), *library_, options);
    return *controller_;
  }
  // Less than 3600, yet the first automatic check runs: a controller that has not checked before
  // has no gap to keep.
  double now_ = 500.0;
  app_testing::TempDir dir_;
  store::DatabasePathFn previous_;
  std::unique_ptr<store::Store> library_;
  std::unique_ptr<QWidget> window_;
  std::unique_ptr<Recording> controller_;
};

TEST_F(UpdateControllerGateway, AServedFeedIsReadOnItsOwnThread) {
  // With this platform's own installer, so the manual check offers it.
  gateway().answer("/latest.json", {.body = R"({"version": "9.0.0", "notes": "n", "dmg_url": "https://d",
                                                "assets": {"linux": "https://l.example/Orvane.tar.gz"}})"});
  Recording& c = make("/latest.json");
  c.check(false);
  ASSERT_TRUE(settle([&] { return !c.busy(); }));
  ASSERT_EQ(c.results.size(), 1u);
  ASSERT_TRUE(c.results[0]);
  EXPECT_EQ(c.results[0]->version(), "9.0.0");
  EXPECT_EQ(gateway().request_count(), 1u);
  // Within the hour an automatic check asks nothing; a manual one does.
  now_ += 3599;
  c.check(false);
  EXPECT_FALSE(c.busy());
  // The clock has not moved since the refused automatic check, so being manual is the one
  // difference that lets this request through.
  c.check(true);
  ASSERT_TRUE(settle([&] { return !c.busy(); }));
  EXPECT_EQ(gateway().request_count(), 2u);
}

TEST_F(UpdateControllerGateway, AnAnswerThatCameSaysWhatItWasAndOnlyAFailedConnectionIsUnreachable) {
  using Icon = QMessageBox::Icon;
  const QString version = QString::fromUtf8(identity::VERSION.data(), qsizetype(identity::VERSION.size()));
  const struct {
    const char* name;
    std::optional<test_backend::Override> answer;  // none: nothing listens where the feed is
    QString text;
    Icon icon;
  } cases[] = {
      {"too large", test_backend::Override{.body = std::string(cloud::http::MAX_JSON_BYTES + 1, ' ')}, TOO_LARGE,
       Icon::Warning},
      {"an HTML page",
       test_backend::Override{.headers = {{"Content-Type", "text/html"}},
                              .body = "<!doctype html><html><body>Sign in to this network</body></html>"},
       NOT_A_FEED, Icon::Warning},
      {"an entry dropped as unusable", test_backend::Override{.body = R"({"version": "9.0.0", "dmg_url": " "})"},
       no_newer(version), Icon::Information},
      {"connection refused", std::nullopt, UNREACHABLE, Icon::Warning},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the previous row's answer and request count, so that each row can expect exactly 1
    // request, or 0 when the connection is refused.
    gateway().reset();
    if (c.answer) gateway().answer("/latest.json", *c.answer);
    // Port 1 on loopback: nothing listens there, so the connection is refused.
    Recording& controller = make_at(c.answer ? tls_at("/latest.json") : "https://127.0.0.1:1/latest.json");
    // A failed ASSERT in this lambda leaves the lambda and not the test, so the count of boxes is
    // still checked afterwards.
    const std::vector<Box> boxes = boxes_of([&] {
      controller.check(true);
      ASSERT_TRUE(settle([&] { return !controller.busy(); }));
    });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, c.text);
    EXPECT_EQ(boxes[0].icon, c.icon);
    EXPECT_EQ(gateway().request_count(), c.answer ? 1u : 0u);
  }
}

TEST_F(UpdateControllerGateway, TheQuitWaitEndsACheckTheServerStalls) {
  gateway().answer("/latest.json", {.body = "{}", .stall_after_headers = true});
  Recording& c = make("/latest.json");
  c.check(false);
  // Waits until the request has reached the gateway. Stopped any earlier, the check might end
  // before it had a connection to stall on.
  ASSERT_TRUE(settle([&] { return gateway().request_count() == 1; }));
  QElapsedTimer elapsed;
  elapsed.start();
  EXPECT_TRUE(update_dialog::wait_for_threads(3000));
  // Finishing under the limit shows that the stop request ended the check and not the deadline.
  EXPECT_LT(elapsed.elapsed(), 3000);
  ASSERT_TRUE(settle([&] { return !c.busy(); }));
  ASSERT_EQ(c.results.size(), 1u);
  // A stopped check arrives as a finished one without an update, since results grows only in
  // _on_finished.
  EXPECT_FALSE(c.results[0]);
}

TEST_F(UpdateControllerGateway, TheRealDownloadCancelledAfterItsFirstProgress) {
  // 8 MiB, enough for progress to be reported while data is still to come.
  gateway().answer("/big.zip", {.generated_bytes = 8u << 20});
  const auto workdir = std::filesystem::path(dir_.path()) / "orvane-update-cancel";
  const updates::UpdateInfo info("1.8.0", "n", "https://d", {}, {}, {}, tls_at("/big.zip"), std::string(64, '0'));
  InstallWorker worker(info, workdir);
  int reports = 0;
  QObject::connect(&worker, &InstallWorker::progress, &worker, [&] {
    ++reports;
    // run() is called on this thread, so the signal arrives as a direct call and the cancel takes
    // effect inside the first report. That makes the expected count of exactly one report
    // dependable.
    worker.cancel();
  });
  QSignalSpy finished(&worker, &InstallWorker::finished), failed(&worker, &InstallWorker::failed);
  worker.run();
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(finished.count(), 0);
  ASSERT_EQ(failed.count(), 1);
  // A cancel comes out through failed with this fixed text, so code that listens to the signal
  // must tell it apart from a real error.
  EXPECT_EQ(failed.at(0).at(0).toString(), InstallWorker::CANCELED);
  EXPECT_FALSE(std::filesystem::exists(workdir));
  // Looks beyond workdir itself for a sibling with the same prefix that the download might have
  // left behind.
  for (const auto& e : std::filesystem::directory_iterator(dir_.path()))
    EXPECT_FALSE(e.path().filename().string().starts_with("orvane-update-")) << e.path();
}

}  // namespace
