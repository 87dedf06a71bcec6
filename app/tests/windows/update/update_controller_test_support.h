// What the update controller's tests share: a library of their own, a clock the test sets, a
// feed fetch held until the test lets it answer, a feed entry, and a reader of message boxes.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "seam/store.h"
#include "tests/support/message_text.h"
#include "tests/support/test_store_support.h"
#include "updates/update_info.h"
#include "windows/update/update_controller.h"
#include "windows/update/update_threads.h"

namespace update_controller_test {

// What a manual check says when no entry came: only a failed connection is unreachable.
inline const QString UNREACHABLE =
    QStringLiteral("Could not check for updates.\n\nCould not reach the update feed. Check your network and try again.");
inline const QString UNUSABLE =
    QStringLiteral("Could not check for updates.\n\nThe update feed answered with something Orvane can’t use: ");
inline const QString TOO_LARGE = UNUSABLE + QStringLiteral("more than 1 MB. Try again later.");
inline const QString NOT_A_FEED = UNUSABLE + QStringLiteral("a page that isn’t the feed. Try again later.");
inline const QString REFUSED = UNUSABLE + QStringLiteral("an error instead of the feed. Try again later.");
// On a copy of `version`.
inline QString no_newer(const QString& version) {
  return QStringLiteral("The update feed has no newer version for this computer.\n\nYou’re on ") + version + ".";
}

inline updates::UpdateInfo entry(const std::string& version = "1.8.0") {
  return updates::UpdateInfo(version, "# Orvane " + version, "https://example.com/Orvane.dmg");
}

// A gate a worker thread waits at until the test opens it; counts who passed.
class Latch {
 public:
  void open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  void wait() {
    std::unique_lock lock(mutex_);
    ++arrived_;
    changed_.notify_all();
    changed_.wait(lock, [this] { return open_; });
  }
  int arrived() {
    std::lock_guard lock(mutex_);
    return arrived_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
  int arrived_ = 0;
};

// Spins the event loop until `done` holds, at most `ms`; answers `done()`.
template <class F>
bool settle(F done, int ms = 5000) {
  return QTest::qWaitFor(done, ms);
}

// Lets every tracked update thread end and be released.
inline void drain_threads() {
  settle([] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return update_dialog::tracked_threads().empty();
  });
  // The last release's deletions.
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// One message box seen while a step ran: what it said, over what, and what was true meanwhile.
struct Box {
  QMessageBox::Icon icon;
  QString title, text;
  QWidget* parent;
};

// Runs `step`, reading every message box it opens from the real sheet and closing it; `inside`
// runs while each box is up.
inline std::vector<Box> boxes_of(const std::function<void()>& step,
                                 const std::function<void(QMessageBox*)>& inside = {}) {
  std::vector<Box> seen;
  QTimer poll;
  poll.setInterval(0);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible() || box->property("read").toBool()) return;
    box->setProperty("read", true);
    seen.push_back({box->icon(), box->windowTitle(), app_testing::message_text(box), box->parentWidget()});
    if (inside) inside(box);
    box->accept();
  });
  poll.start();
  step();
  return seen;
}

class ControllerTest : public store_testing::StoreFixture {
 protected:
  void TearDown() override {
    gate->open();
    controller.reset();
    window.reset();
    library.reset();
    drain_threads();
    store_testing::StoreFixture::TearDown();
  }
  // A controller over a plain window, on the test's clock, with the fetch held at `gate`.
  update_dialog::UpdateController& make(update_dialog::ControllerOptions options = {}) {
    controller.reset();
    library = std::make_unique<store::Store>();
    window = std::make_unique<QWidget>();
    if (!options.clock) options.clock = [this] { return now; };
    if (!options.resolve_feed) options.resolve_feed = [] { return std::string("file:///nonexistent/feed.json"); };
    if (!options.fetch)
      options.fetch = [gate = gate, answer = answer](const std::string&, std::stop_token) {
        gate->wait();
        return updates::FeedAnswer{*answer};
      };
    controller = std::make_unique<update_dialog::UpdateController>(window.get(), *library, std::move(options));
    return *controller;
  }

  double now = 1000.0;
  std::shared_ptr<Latch> gate = std::make_shared<Latch>();
  std::shared_ptr<std::optional<updates::UpdateInfo>> answer = std::make_shared<std::optional<updates::UpdateInfo>>();
  std::unique_ptr<store::Store> library;
  std::unique_ptr<QWidget> window;
  std::unique_ptr<update_dialog::UpdateController> controller;
};

}  // namespace update_controller_test

namespace update_dialog {
// Reaches the controller's protected members.
struct UpdateControllerTestAccess {
  static void cleanup(UpdateController& c) { c._cleanup(); }
};
}  // namespace update_dialog
