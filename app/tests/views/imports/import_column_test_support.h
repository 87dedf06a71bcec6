// What the import column's tests share: a library of its own with one small calendar added, the
// real controller over it with the download held at a latch on demand, the recording page, and
// the Sync rests on a clock the test moves.
#pragma once

#include <gtest/gtest.h>

#include <QTest>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "imports/imports_controller.h"
#include "look/theme.h"
#include "tests/imports/imports_jobs_support.h"
#include "tests/support/imports_test_page.h"
#include "tests/support/test_store_support.h"
#include "views/imports/import_column.h"
#include "widgets/press_cooldown.h"

namespace import_column_testing {

using corebridge::Json;

inline std::string two_items() {
  return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nX-WR-CALNAME:Course\r\n"
         "BEGIN:VEVENT\r\nUID:essay@course\r\nSUMMARY:Essay draft\r\nDTSTART:20300310T170000Z\r\nEND:VEVENT\r\n"
         "BEGIN:VEVENT\r\nUID:lab@course\r\nSUMMARY:Lab report\r\nDTSTART:20300312T170000Z\r\nEND:VEVENT\r\n"
         "END:VCALENDAR\r\n";
}

class ImportColumnTest : public store_testing::StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    press_cooldown::_reset();
    press_cooldown::_set_clock([this] { return now_; });
    store = std::make_unique<store::Store>();
    controller = std::make_unique<imports_testing::Probe>(*store, imports::ControllerOptions{.fetch = net.fn()});
    page = std::make_unique<imports_testing::TestImportsPage>(*controller);
    page->resize(900, 700);
    feed_id = add("https://course.example/feeds/SECRET-TOKEN/cal.ics");
  }
  void TearDown() override {
    net.let_go();
    controller->wait_for_downloads();
    (void)QTest::qWaitFor([this] { return controller->idle(); }, 5000);
    page.reset();
    controller.reset();
    store.reset();
    press_cooldown::_set_clock({});
    press_cooldown::_reset();
    theme::set_tahoe(true);
    theme::apply_theme(qApp, QStringLiteral("moonlight"));
    StoreFixture::TearDown();
  }

  // An import made as a download's result would make it; its id.
  std::string add(const std::string& url) {
    const Json answer = store->_call(
        "feeds.add", Json{{"url", url}, {"max_feeds", 5}, {"now", imports::_now()}, {"ics", two_items()}});
    return answer["feed"]["id"].get<std::string>();
  }
  Json record() { return *controller->feed(feed_id); }
  // A column on the page, drawn once from the library.
  std::unique_ptr<ImportColumn> column(const Json& feed, const std::vector<models::Genre>& genres = {}) {
    auto c = std::make_unique<ImportColumn>(*page, feed);
    c->set_data(feed, controller->view(feed_id), genres);
    return c;
  }
  // Moves the Sync rests' clock to `seconds` after its start.
  void at(double seconds) {
    now_ = start_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
  }

  fake_core::Scope fake;
  imports_testing::FakeNet net;
  std::unique_ptr<store::Store> store;
  std::unique_ptr<imports_testing::Probe> controller;
  std::unique_ptr<imports_testing::TestImportsPage> page;
  std::string feed_id;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::time_point(std::chrono::hours(1000));
  std::chrono::steady_clock::time_point now_ = start_;
};

}  // namespace import_column_testing
