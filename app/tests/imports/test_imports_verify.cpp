// Verify dates over a real Store and core with an injected download: when a run may start, the
// report it builds from the syncs' answers, the runs that wait for a download already under way
// or end on a cancel, and the chosen moves sent as one undo step.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "imports/imports_controller.h"
#include "seam/aware_time.h"
#include "tests/imports/imports_jobs_support.h"
#include "tests/support/test_store_support.h"

namespace imports {
namespace {

using feed_fetch::FetchResult;
using imports_testing::FakeNet;
using imports_testing::Probe;
using store_testing::SignalLog;

// A calendar of (uid, summary, start) events.
std::string events(const std::vector<std::tuple<std::string, std::string, std::string>>& list) {
  std::string out = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nX-WR-CALNAME:Course\r\n";
  for (const auto& [uid, summary, start] : list) {
    out += "BEGIN:VEVENT\r\nUID:" + uid + "\r\nSUMMARY:" + summary + "\r\nDTSTART:" + start + "\r\nEND:VEVENT\r\n";
  }
  return out + "END:VCALENDAR\r\n";
}

FetchResult body(const std::string& text) { return FetchResult{text, std::nullopt, std::nullopt}; }

class ImportsVerifyTest : public store_testing::StoreFixture {
 protected:
  FakeNet net;
  static bool settle(Probe& c) { return QTest::qWaitFor([&] { return c.idle(); }, 10000); }
  // Adds an import through the controller and answers its id.
  std::string add(Probe& c, const std::string& url) {
    c.add(url);
    EXPECT_TRUE(settle(c));
    for (const Json& f : c.feeds()) {
      if (f["url"] == url) return f["id"];
    }
    ADD_FAILURE() << "not added";
    return "";
  }
  // Runs Verify dates to its report.
  static VerifyReport run(Probe& c) {
    QSignalSpy finished(&c, &ImportsController::verify_finished);
    EXPECT_TRUE(c.verify());
    EXPECT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 10000));
    EXPECT_FALSE(c.verifying());
    return finished.isEmpty() ? VerifyReport{} : finished[0][0].value<VerifyReport>();
  }
};

TEST(ImportsVerifyNames, AnImportWithNeitherNameNorHostIsCalendar) {
  EXPECT_EQ(display_name(Json{{"name", ""}, {"host", ""}}), "Calendar");
  EXPECT_EQ(display_name(Json{{"name", nullptr}, {"host", "school.test"}}), "school.test");
  EXPECT_EQ(display_name(Json{{"name", "Biology"}, {"host", "school.test"}}), "Biology");
}

TEST_F(ImportsVerifyTest, NothingActiveToCheckStartsNothing) {
  store::Store s;
  Probe c(s, {.fetch = net.fn()});
  QSignalSpy busy(&c, &ImportsController::busy_changed);
  QSignalSpy finished(&c, &ImportsController::verify_finished);
  EXPECT_FALSE(c.can_verify());
  EXPECT_FALSE(c.verify());
  add(c, "https://one.test/a.ics");
  c.set_max_imports(0);  // every import held
  busy.clear();
  EXPECT_FALSE(c.can_verify());
  EXPECT_FALSE(c.verify());
  QTest::qWait(20);
  EXPECT_EQ(busy.count(), 0);
  EXPECT_EQ(finished.count(), 0);
  EXPECT_EQ(net.urls.size(), 1u);
}

// One import whose sync moves a followed task, leaves a changed one to the person, loses an item
// and holds a completed one; another with no address on this computer.
TEST_F(ImportsVerifyTest, ReportsWhatTheSyncsMovedLeftAndLost) {
  store::Store s;
  Probe c(s, {.fetch = net.fn()});
  const auto cal = [](const std::string& a, const std::string& b, bool with_c, const std::string& g) {
    std::vector<std::tuple<std::string, std::string, std::string>> list{
        {"a@c", "Follows", a}, {"b@c", "Changed", b}, {"d@c", "Done", b}, {"g@c", "Changed too", g}};
    if (with_c) list.emplace_back("c@c", "Lost", b);
    return events(list);
  };
  net.answer = [&] { return body(cal("20300310T170000Z", "20300311T170000Z", true, "20300312T170000Z")); };
  const std::string id = add(c, "https://school.test/a.ics");
  const std::string bare = add(c, "https://bare.test/b.ics");
  std::map<std::string, std::string> keys;
  std::map<std::string, std::string> tasks;
  const Json first = c.view(id);
  for (const Json& item : first["new"]) keys[item["title"]] = item["key"];
  for (const auto& [title, key] : keys) tasks[title] = c.link_new(id, key)["task"]["id"];
  const auto later = timefmt::parse_iso(std::string_view("2030-04-01T12:00:00+00:00"));
  for (const char* changed : {"Changed", "Changed too", "Lost"}) {
    store_core::TaskEdit edit;
    edit.due_at = store_core::DueEdit::set(*later);
    s.update_task(tasks[changed], edit);
  }
  s.toggle_complete(tasks["Done"], true);
  // The calendar moves everything: the changed tasks stop following it.
  net.answer = [&] { return body(cal("20300320T170000Z", "20300321T170000Z", true, "20300322T170000Z")); };
  ASSERT_TRUE(c.sync(id));
  ASSERT_TRUE(settle(c));
  // The address lives on another computer only.
  s._conn()->execute("UPDATE feeds SET url = '' WHERE id = ?", {bare});

  net.answer = [&] { return body(cal("20300325T170000Z", "20300321T170000Z", false, "20300322T170000Z")); };
  net.held = true;
  QSignalSpy messages(&c, &ImportsController::message);
  QSignalSpy finished(&c, &ImportsController::verify_finished);
  ASSERT_TRUE(c.verify());
  EXPECT_TRUE(c.verifying());
  EXPECT_FALSE(c.can_verify());
  EXPECT_FALSE(c.verify());
  EXPECT_FALSE(c.sync(id));  // awaited already
  net.let_go();
  ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 10000));
  const VerifyReport report = finished[0][0].value<VerifyReport>();
  EXPECT_EQ(messages.count(), 0);  // the report says it, not a toast

  EXPECT_EQ(report.checked, 1);
  EXPECT_EQ(report.linked, 4);
  ASSERT_EQ(report.moved.size(), 1u);
  EXPECT_EQ(report.moved[0]["title"], "Follows");
  EXPECT_EQ(report.moved[0]["feed_name"], "Course");
  std::vector<std::string> order;
  for (const auto& [k, v] : report.moved[0].items()) order.push_back(k);
  EXPECT_EQ(order, (std::vector<std::string>{"task_id", "title", "from", "to", "key", "feed_name"}));
  ASSERT_EQ(report.to_move.size(), 2u);
  for (const Json& entry : report.to_move) {
    EXPECT_EQ(entry["id"], id);
    EXPECT_TRUE(entry["title"] == "Changed" || entry["title"] == "Changed too") << entry.dump();
    EXPECT_EQ(entry["task_id"], tasks[entry["title"].get<std::string>()]);
    EXPECT_EQ(*timefmt::parse_iso(std::string_view(entry["due"].get<std::string>())), *later);
    EXPECT_NE(entry["calendar_due"], nullptr);
  }
  // Gone wins over moved: the lost task is listed once.
  ASSERT_EQ(report.missing.size(), 1u);
  EXPECT_EQ(report.missing[0], (Json{{"title", "Lost"}, {"feed_name", "Course"}}));
  ASSERT_EQ(report.failed.size(), 1u);
  EXPECT_EQ(report.failed[0], (Json{{"feed_name", "Course"},
                                    {"error", "This calendar needs its address again. Choose Change URL in its options."}}));
  EXPECT_FALSE(report.nothing());

  // The person moves both, and one more whose task has gone since: one undo step for the two.
  s.delete_task(tasks["Lost"]);
  s.clear_undo();
  SignalLog log(s);
  const Json out = c.use_feed_values({{id, keys["Changed"]}, {id, keys["Lost"]}, {id, keys["Changed too"]}});
  ASSERT_EQ(out["moved"].size(), 2u);
  ASSERT_EQ(out["skipped"].size(), 1u);
  EXPECT_EQ(out["skipped"][0]["key"], keys["Lost"]);
  EXPECT_FALSE(out["skipped"][0]["error"].get<std::string>().empty());
  EXPECT_EQ(s.task(tasks["Changed"])->due_at, timefmt::parse_iso(std::string_view("2030-03-21T17:00:00+00:00")));
  EXPECT_EQ(s.undo_label(), "Move to calendar dates");
  EXPECT_EQ(s.undo(), "Move to calendar dates");
  EXPECT_EQ(s.task(tasks["Changed"])->due_at, later);
  EXPECT_EQ(s.task(tasks["Changed too"])->due_at, later);
  EXPECT_FALSE(s.can_undo());

  log.names.clear();
  EXPECT_EQ(c.use_feed_values({}), (Json{{"moved", Json::array()}, {"skipped", Json::array()}}));
  EXPECT_TRUE(log.names.empty());
}

TEST_F(ImportsVerifyTest, OnlyAddressLessImportsReportOnTheNextTurn) {
  store::Store s;
  Probe c(s, {.fetch = net.fn()});
  const std::string id = add(c, "https://one.test/a.ics");
  s._conn()->execute("UPDATE feeds SET url = '' WHERE id = ?", {id});
  EXPECT_FALSE(c.sync(id));
  QSignalSpy finished(&c, &ImportsController::verify_finished);
  ASSERT_TRUE(c.verify());
  EXPECT_EQ(finished.count(), 0);  // not before verify() has returned
  ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 5000));
  const VerifyReport report = finished[0][0].value<VerifyReport>();
  EXPECT_EQ(report.checked, 0);
  EXPECT_EQ(report.failed.size(), 1u);
  EXPECT_FALSE(report.nothing());
  EXPECT_EQ(net.urls.size(), 1u);
}

TEST_F(ImportsVerifyTest, AwaitsADownloadUnderWayAndEndsOnACancel) {
  store::Store s;
  Probe c(s, {.fetch = net.fn()});
  const std::string id = add(c, "https://one.test/a.ics");
  const std::string key = c.view(id)["new"][0]["key"];
  c.link_new(id, key);

  // A Sync already running answers for the run: no second download.
  net.held = true;
  ASSERT_TRUE(c.sync(id));
  ASSERT_TRUE(net.wait_asked(2));
  QSignalSpy finished(&c, &ImportsController::verify_finished);
  ASSERT_TRUE(c.verify());
  net.answer = [] { return body(imports_testing::calendar("Essay draft", "20300320T170000Z")); };
  net.let_go();
  ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 10000));
  EXPECT_EQ(net.urls.size(), 2u);
  VerifyReport report = finished[0][0].value<VerifyReport>();
  EXPECT_EQ(report.checked, 1);
  EXPECT_EQ(report.linked, 1);
  EXPECT_EQ(report.moved.size(), 1u);
  ASSERT_TRUE(settle(c));

  // A failed download is reported and still recorded on the import.
  net.answer = []() -> FetchResult { throw feed_fetch::FeedFetchError("one.test took too long to answer."); };
  report = run(c);
  ASSERT_EQ(report.failed.size(), 1u);
  EXPECT_EQ(report.failed[0]["error"], "one.test took too long to answer.");
  EXPECT_EQ(report.checked, 0);
  EXPECT_EQ(c.feeds()[0]["fetch"]["error"], "one.test took too long to answer.");
  ASSERT_TRUE(settle(c));

  // The last awaited Change URL cancelled: the run ends on the next turn from what is there.
  net.held = true;
  net.answer = [] { return body(imports_testing::calendar("Essay draft", "20300330T170000Z")); };
  c.change_url(id, "https://two.test/a.ics");
  ASSERT_TRUE(c.verify());
  c.cancel(id);
  EXPECT_EQ(finished.count(), 2);
  ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 3; }, 5000));
  report = finished[2][0].value<VerifyReport>();
  EXPECT_EQ(report.checked, 1);
  EXPECT_TRUE(report.moved.empty());
  EXPECT_TRUE(report.failed.empty());
  EXPECT_TRUE(report.nothing());
  net.let_go();
  ASSERT_TRUE(c.wait_for_downloads(5.0));
  QTest::qWait(20);
  EXPECT_EQ(c.feeds()[0]["host"], "one.test");
}

}  // namespace
}  // namespace imports
