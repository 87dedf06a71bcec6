// What the Imports page's tests share: the real page and controller over a library of its own,
// shown in a window, its downloads answered by a latch-held stand-in, the core behind a stand-in
// that logs each command (a draw asks for each import's items once), and a recorder in place of
// the page's sheets.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "imports/import_sheets.h"
#include "imports/imports_controller.h"
#include "look/theme.h"
#include "tests/imports/imports_jobs_support.h"
#include "tests/support/fake_core.h"
#include "tests/support/message_text.h"
#include "tests/support/test_store_support.h"
#include "views/imports/imports_view.h"
#include "widgets/press_cooldown.h"

namespace imports_view_testing {

using corebridge::Json;

// Stands in for the page's sheets: records each opening and answers as the test set.
struct RecordingSheets : import_sheets::ImportSheets {
  struct Opened {
    std::string sheet;  // "add_calendar", "rename", "link", "verify"
    std::optional<Json> feed;
    std::string name;
  };
  std::vector<Opened> opened;
  std::vector<import_sheets::LinkRequest> link_requests;
  std::vector<imports::VerifyReport> reports;
  bool add_answer = false;
  std::optional<std::string> rename_answer;
  std::optional<import_sheets::LinkOutcome> link_answer;
  std::optional<import_sheets::Moves> verify_answer;
  std::function<void()> during;  // runs where the sheet's loop would

  RecordingSheets() : previous_(import_sheets::set_factory(this)) {}
  ~RecordingSheets() override { import_sheets::set_factory(previous_); }
  RecordingSheets(const RecordingSheets&) = delete;
  RecordingSheets& operator=(const RecordingSheets&) = delete;

  bool add_calendar(QWidget*, imports::ImportsController&, const std::optional<Json>& feed) override {
    opened.push_back({"add_calendar", feed, ""});
    if (during) during();
    return add_answer;
  }
  std::optional<std::string> rename(QWidget*, const std::string& name) override {
    opened.push_back({"rename", std::nullopt, name});
    if (during) during();
    return rename_answer;
  }
  std::optional<import_sheets::LinkOutcome> link(QWidget*, const import_sheets::LinkRequest& request) override {
    opened.push_back({"link", std::nullopt, ""});
    link_requests.push_back(request);
    if (during) during();
    return link_answer;
  }
  std::optional<import_sheets::Moves> verify(QWidget*, const imports::VerifyReport& report) override {
    opened.push_back({"verify", std::nullopt, ""});
    reports.push_back(report);
    if (during) during();
    return verify_answer;
  }

 private:
  import_sheets::ImportSheets* previous_;
};

// A message box a step opened: its text and icon.
struct Shown {
  QString text;
  QMessageBox::Icon icon;
};

// Runs `step`, answering every message box it opens; answers what they showed, in order.
inline std::vector<Shown> notices_of(const std::function<void()>& step) {
  std::vector<Shown> shown;
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&shown] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible() || box->property("answered").toBool()) return;
    box->setProperty("answered", true);
    shown.push_back({app_testing::message_text(box), box->icon()});
    box->accept();
  });
  poll.start();
  step();
  return shown;
}

class ImportsViewTest : public store_testing::StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    press_cooldown::_reset();
    theme::set_tahoe(false);
    theme::apply_theme(qApp, QStringLiteral("moonlight"));
    core = &fake_core::install();
    store = std::make_unique<store::Store>();
    controller = std::make_unique<imports_testing::Probe>(*store, imports::ControllerOptions{.fetch = net.fn()});
    window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    page = new ImportsView(*controller);
    layout->addWidget(page);
    window->resize(1000, 700);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  void TearDown() override {
    net.let_go();
    controller->wait_for_downloads();
    (void)QTest::qWaitFor([this] { return controller->idle(); }, 5000);
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    controller.reset();
    store.reset();
    fake_core::uninstall();
    press_cooldown::_reset();
    theme::set_tahoe(true);
    theme::apply_theme(qApp, QStringLiteral("moonlight"));
    StoreFixture::TearDown();
  }

  bool settle() { return QTest::qWaitFor([this] { return controller->idle(); }, 10000); }
  std::string add(const std::string& url) {
    controller->add(url);
    EXPECT_TRUE(settle());
    for (const Json& feed : controller->feeds())
      if (feed.value("url", "") == url) return feed["id"];
    return controller->feeds().back()["id"];
  }
  // Draws since the last call: each draw asks the core for every import's items once.
  int draws() {
    const std::vector<std::string> ops = fake_core::ops();
    const int total = static_cast<int>(std::count(ops.begin(), ops.end(), "call feeds.items"));
    return total - std::exchange(counted_, total);
  }
  void forget_draws() { (void)draws(); }
  static void flush_deletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  imports_testing::FakeNet net;
  fake_core::Control* core = nullptr;
  std::unique_ptr<store::Store> store;
  std::unique_ptr<imports_testing::Probe> controller;
  std::unique_ptr<QWidget> window;
  ImportsView* page = nullptr;
  RecordingSheets sheets;

 private:
  int counted_ = 0;
};

}  // namespace imports_view_testing
