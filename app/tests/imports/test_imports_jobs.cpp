// The imports controller's downloads over a real Store and core: an injected download function
// (canned, or held at a latch) for adding, syncing and a new address, the jobs' bookkeeping and
// its two mends, and one Add end to end through the real download and the loopback TLS server.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <backend/gateway.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "core/binding/library_core.hpp"
#include "imports/imports_controller.h"
#include "tests/cloud/cloud_test_support.h"
#include "tests/imports/imports_jobs_support.h"
#include "tests/support/test_store_support.h"

namespace imports {
namespace {

using feed_fetch::FetchResult;
using imports_testing::calendar;
using imports_testing::FakeNet;
using imports_testing::Probe;
using imports_testing::refusal_of;

// Store tests with one FakeNet per test. Being a fixture member, net outlives the controllers that
// each test body creates, which hold the function from net.fn(). A test sets net.answer for what
// the next download yields and net.held to keep it waiting, then calls let_go and turns the event
// loop until the jobs have ended.
class ImportsJobsTest : public store_testing::StoreFixture {
 protected:
  // Its record of requests covers the whole test, setup included: after one finished Add, the next
  // download is the second request, so wait_asked(2) waits for it.
  FakeNet net;
  // Runs the event loop until every job of the controller has ended.
  static bool settle(Probe& c) { return QTest::qWaitFor([&] { return c.idle(); }, 10000); }
};

TEST_F(ImportsJobsTest, AddRefusesAtOnceOrDownloadsTheNormalizedAddress) {
  store::Store s;
  Probe c(s, {.fetch = net.fn(), .max_imports = 1});
  EXPECT_EQ(refusal_of([&] { c.add("http://host.test/a.ics"); }), "The calendar address must start with https://");
  QSignalSpy finished(&c, &ImportsController::add_finished);
  QSignalSpy changed(&c, &ImportsController::changed);
  // Holding the answer keeps the first Add under way, so the second one below meets a busy
  // controller.
  net.held = true;
  c.add(" WEBCAL://Host.test/a/B.ics ");
  EXPECT_TRUE(c.adding());
  // The text is no address, yet the refusal speaks of the Add in progress: that check comes before
  // the address is read.
  EXPECT_EQ(refusal_of([&] { c.add("not even an address"); }), "A calendar is already being added. Try again in a moment.");
  ASSERT_TRUE(net.wait_asked(1));
  // The spaces are trimmed, webcal becomes https and the host is lowercased, while the path keeps
  // its capital B, since paths are case-sensitive.
  EXPECT_EQ(net.urls[0], "https://host.test/a/B.ics");
  net.let_go();
  ASSERT_TRUE(settle(c));
  ASSERT_EQ(finished.count(), 1);
  EXPECT_EQ(finished[0][0].value<std::optional<QString>>(), std::nullopt);
  EXPECT_EQ(changed.count(), 1);
  ASSERT_EQ(c.feeds().size(), 1u);
  EXPECT_EQ(c.feeds()[0]["fetch"]["etag"], "\"v1\"");
  // The limit of 1 is now reached by the import just added. The sentence is singular for 1 and
  // plural for 0, checked below.
  EXPECT_EQ(refusal_of([&] { c.add("https://elsewhere.test/b.ics"); }), "You can add up to 1 calendar.");
  c.set_max_imports(0);
  EXPECT_EQ(refusal_of([&] { c.add("https://elsewhere.test/b.ics"); }), "You can add up to 0 calendars.");

  // A 304 to an Add, and an answer that is no calendar, reach the dialog as sentences.
  c.set_max_imports(5);
  // A result without a body stands for a 304. A new import has nothing stored to fall back on, so
  // for an Add this is an error, unlike for a Sync.
  net.answer = [] { return FetchResult{std::nullopt, std::nullopt, std::nullopt}; };
  c.add("https://second.test/c.ics");
  ASSERT_TRUE(settle(c));
  EXPECT_EQ(finished.last()[0].value<std::optional<QString>>(),
            QString("The calendar answered without sending anything. Try again."));
  net.answer = [] { return FetchResult{std::string("<html>sign in</html>"), std::nullopt, std::nullopt}; };
  c.add("https://second.test/c.ics");
  ASSERT_TRUE(settle(c));
  EXPECT_EQ(finished.last()[0].value<std::optional<QString>>(), QString("This link doesn't lead to a calendar feed"));
  // Neither failed answer left a half-made import behind.
  EXPECT_EQ(c.feeds().size(), 1u);
}

TEST_F(ImportsJobsTest, SyncsConditionallyWordsTheChangeAndRecordsAFailure) {
  store::Store s;
  Probe c(s, {.fetch = net.fn(), .zone = [] { return std::optional<std::string>(); }});
  c.add("https://school.instructure.com/feeds/a.ics");
  ASSERT_TRUE(settle(c));
  // Taken by value, so id and key stay usable after the library has been changed and read again.
  const std::string id = c.feeds()[0]["id"];
  const std::string key = c.view(id)["new"][0]["key"];
  c.link_new(id, key);
  EXPECT_FALSE(c.sync("no-such-import"));

  QSignalSpy messages(&c, &ImportsController::message);
  net.answer = [] { return FetchResult{calendar("Essay draft", "20300311T170000Z"), "\"v2\"", std::nullopt}; };
  ASSERT_TRUE(c.sync(id));
  EXPECT_FALSE(c.sync(id));  // already downloading
  ASSERT_TRUE(settle(c));
  // The request carried the validator stored by the Add. The "v2" of this answer arrives after the
  // request was sent, so it can't appear here.
  EXPECT_EQ(net.etags.back(), "\"v1\"");
  ASSERT_EQ(messages.count(), 1);
  EXPECT_EQ(messages[0][0].toString(), "Canvas changed 1 linked task");

  // For a Sync, a missing body means nothing changed: the job ends quietly and the message count
  // stays at 1.
  net.answer = [] { return FetchResult{std::nullopt, std::nullopt, std::nullopt}; };
  ASSERT_TRUE(c.sync(id));
  ASSERT_TRUE(settle(c));
  EXPECT_EQ(messages.count(), 1);

  // The download fails after sync has returned, so sync still answers true. The failure shows up
  // later as the import's stored error, with the exception's text kept word for word.
  net.answer = []() -> FetchResult { throw feed_fetch::FeedFetchError("school.instructure.com had a problem (HTTP 500). Try again later."); };
  ASSERT_TRUE(c.sync(id));
  ASSERT_TRUE(settle(c));
  EXPECT_EQ(c.feeds()[0]["fetch"]["error"], "school.instructure.com had a problem (HTTP 500). Try again later.");
  EXPECT_FALSE(c.busy(id));
}

TEST_F(ImportsJobsTest, AtTheLimitOnlyAnActiveImportsHostMayBeAddedAgain) {
  store::Store s;
  Probe c(s, {.fetch = net.fn(), .max_imports = 2});
  c.add("https://one.test/a.ics");
  ASSERT_TRUE(settle(c));
  c.add("https://two.test/b.ics");
  ASSERT_TRUE(settle(c));
  EXPECT_EQ(refusal_of([&] { c.add("https://three.test/c.ics"); }), "You can add up to 2 calendars.");
  c.set_max_imports(1);
  // A snapshot kept in a local vector: held and active below refer into it, so it must live to the
  // end of the test, and it doesn't follow later changes in the controller.
  const std::vector<Json> feeds = c.feeds();
  ASSERT_EQ(feeds.size(), 2u);
  // Lowering the limit from 2 to 1 holds one of the two imports. The flag picks it out, so the
  // test doesn't depend on which one it is.
  const Json& held = feeds[0]["held"] == true ? feeds[0] : feeds[1];
  const Json& active = feeds[0]["held"] == true ? feeds[1] : feeds[0];
  const std::string held_text = held["held_reason"];
  // The exact address of a held import is answered with its own reason, whereas another path on
  // the same host, below, gets the limit sentence.
  EXPECT_EQ(refusal_of([&] { c.add(held["url"]); }), held_text);
  EXPECT_FALSE(c.sync(held["id"]));
  // A held import's host is no reset link.
  EXPECT_EQ(refusal_of([&] { c.add("https://" + held["host"].get<std::string>() + "/other.ics"); }),
            "You can add up to 1 calendar.");

  // The active import's own address again, its host in capitals: refreshed, named, shown.
  QSignalSpy messages(&c, &ImportsController::message);
  QSignalSpy reveal(&c, &ImportsController::reveal);
  std::string again = active["url"];
  again.replace(8, active["host"].get<std::string>().size(), QString::fromStdString(active["host"]).toUpper().toStdString());
  c.add(again);
  ASSERT_TRUE(settle(c));
  ASSERT_EQ(messages.count(), 1);
  EXPECT_EQ(messages[0][0].toString().toStdString(), display_name(active) + " is already added");
  ASSERT_EQ(reveal.count(), 1);
  EXPECT_EQ(reveal[0][0].toString().toStdString(), active["id"]);
  EXPECT_EQ(c.feeds().size(), 2u);
}

TEST_F(ImportsJobsTest, TwoResultsBeforeEitherEndStepDrawOnce) {
  store::Store s;
  Probe c(s, {.fetch = net.fn()});
  c.add("https://one.test/a.ics");
  ASSERT_TRUE(settle(c));
  c.add("https://two.test/b.ics");
  ASSERT_TRUE(settle(c));
  // Created after both Adds, so it counts just what the two Syncs cause.
  QSignalSpy changed(&c, &ImportsController::changed);
  net.held = true;
  for (const Json& f : c.feeds()) ASSERT_TRUE(c.sync(f["id"]));
  net.let_go();
  // Both delivered into the queue before the first is handled.
  ASSERT_TRUE(c.wait_for_downloads(5.0));
  ASSERT_TRUE(settle(c));
  // A few more turns of the event loop, so that a late second signal would be counted before the
  // check.
  QTest::qWait(20);
  EXPECT_EQ(changed.count(), 1);
}

TEST_F(ImportsJobsTest, ChangesTheAddressOnlyForACalendar) {
  store::Store s;
  Probe c(s, {.fetch = net.fn()});
  c.add("https://old.test/a.ics");
  ASSERT_TRUE(settle(c));
  const std::string id = c.feeds()[0]["id"];
  QSignalSpy done(&c, &ImportsController::url_finished);
  net.held = true;
  ASSERT_TRUE(c.sync(id));
  // As with an Add, the running download is reported before the address is looked at, so even
  // unreadable text gets the syncing sentence.
  EXPECT_EQ(refusal_of([&] { c.change_url(id, "not an address"); }), "This calendar is syncing. Try again in a moment.");
  net.let_go();
  ASSERT_TRUE(settle(c));

  // The download succeeds but its body is no calendar. The error comes with url_finished, and the
  // import keeps its old host.
  net.answer = [] { return FetchResult{std::string("<html></html>"), std::nullopt, std::nullopt}; };
  c.change_url(id, "https://new.test/a.ics");
  ASSERT_TRUE(settle(c));
  ASSERT_EQ(done.count(), 1);
  EXPECT_EQ(done[0][1].value<std::optional<QString>>(), QString("This link doesn't lead to a calendar feed"));
  EXPECT_EQ(c.feeds()[0]["host"], "old.test");

  net.answer = [] { return FetchResult{calendar("Essay draft"), std::nullopt, std::nullopt}; };
  c.change_url(id, "https://new.test/a.ics");
  ASSERT_TRUE(settle(c));
  ASSERT_EQ(done.count(), 2);
  EXPECT_EQ(done[1][0].toString().toStdString(), id);
  EXPECT_EQ(done[1][1].value<std::optional<QString>>(), std::nullopt);
  EXPECT_EQ(c.feeds()[0]["host"], "new.test");
  EXPECT_FALSE(c.busy(id));
}

TEST_F(ImportsJobsTest, ACancelledAddAddsNothingAndAnOldResultReleasesNothing) {
  store::Store s;
  Probe c(s, {.fetch = net.fn()});
  QSignalSpy busy(&c, &ImportsController::busy_changed);
  QSignalSpy finished(&c, &ImportsController::add_finished);
  QSignalSpy changed(&c, &ImportsController::changed);
  net.held = true;
  c.add("https://one.test/a.ics");
  ASSERT_TRUE(net.wait_asked(1));
  // Cancelling frees the controller at once, although the download itself is still held and will
  // answer later.
  c.cancel();
  EXPECT_FALSE(c.adding());
  EXPECT_EQ(busy.count(), 2);  // the start, the cancel
  c.cancel("no-such-import");
  c.add("https://two.test/a.ics");
  // Both downloads now wait at the latch, so the cancelled one's answer arrives while the second
  // Add is running. It must neither be added nor end that Add.
  ASSERT_TRUE(net.wait_asked(2));
  net.let_go();
  ASSERT_TRUE(settle(c));
  // Only the second Add reached the library.
  ASSERT_EQ(c.feeds().size(), 1u);
  EXPECT_EQ(c.feeds()[0]["host"], "two.test");
  EXPECT_EQ(finished.count(), 1);
  EXPECT_EQ(changed.count(), 1);
}

// Mend: a Sync whose import went while it downloaded still ends, so the page draws again.
TEST_F(ImportsJobsTest, ASyncOfARemovedImportStillEnds) {
  store::Store s;
  Probe c(s, {.fetch = net.fn()});
  c.add("https://one.test/a.ics");
  ASSERT_TRUE(settle(c));
  const std::string id = c.feeds()[0]["id"];
  QSignalSpy changed(&c, &ImportsController::changed);
  net.held = true;
  net.answer = []() -> FetchResult { throw feed_fetch::FeedFetchError("one.test took too long to answer."); };
  ASSERT_TRUE(c.sync(id));
  // Makes sure the download has really begun, so the removal falls in the middle of it.
  ASSERT_TRUE(net.wait_asked(2));
  c.remove(id);
  net.let_go();
  ASSERT_TRUE(QTest::qWaitFor([&] { return changed.count() == 1; }, 5000));
  EXPECT_FALSE(c.applying);
  EXPECT_FALSE(c.busy(id));
}

TEST_F(ImportsJobsTest, AControllerGoneMidDownloadGetsNothing) {
  store::Store s;
  auto c = std::make_unique<ImportsController>(s, ControllerOptions{.fetch = net.fn()});
  net.held = true;
  c->add("https://one.test/a.ics");
  ASSERT_TRUE(net.wait_asked(1));
  c.reset();
  net.let_go();
  QTest::qWait(100);
  // A second controller on the same Store reads what the library holds, which shows that the late
  // answer wrote nothing.
  ImportsController after(s);
  EXPECT_TRUE(after.feeds().empty());
}

TEST_F(ImportsJobsTest, FeedArgumentsCarryTheDownload) {
  store::Store s;
  std::optional<std::string> zone;
  // The lambda captures zone by reference, so assigning it later changes what the next call sees.
  Probe c(s, {.zone = [&] { return zone; }});
  Json args = c._feed_args(FetchResult{std::nullopt, "", std::nullopt});
  // The current time differs on each run, so it is dropped before the comparison.
  args.erase("now");
  EXPECT_EQ(args, (Json{{"not_modified", true}}));
  zone = "Europe/Paris";
  // A body that is present but empty is still a body: it gives an empty ics_base64, not
  // not_modified. Comparing the dumped text also fixes the order of the keys.
  args = c._feed_args(FetchResult{std::string(), "\"e\"", "Mon"});
  args.erase("now");
  EXPECT_EQ(args.dump(), R"({"tz":"Europe/Paris","etag":"\"e\"","last_modified":"Mon","ics_base64":""})");
  // Four bytes encode as one full group of three, "aGkh", and a single leftover byte, "Pw", padded
  // with two equals signs.
  EXPECT_EQ(c._feed_args(FetchResult{std::string("hi!?"), std::nullopt, std::nullopt})["ics_base64"], "aGkhPw==");
}

// The real download: an Add from the loopback TLS server reaches the library.
TEST_F(ImportsJobsTest, AddsACalendarFromTheLoopbackServer) {
  // Must come before the download, or the TLS handshake with the loopback server would fail on its
  // certificate.
  ASSERT_TRUE(cloud_testing::trust_test_authority());
  auto server = test_backend::Gateway::alone();
  // Sent compressed, so finding the title at the end also shows that the body was unpacked.
  server->answer("/course.ics", {.headers = {{"Content-Type", "text/calendar"}}, .body = calendar("Essay draft"), .gzip = true});
  store::Store s;
  Probe c(s);
  QSignalSpy finished(&c, &ImportsController::add_finished);
  c.add(server->tls_url() + "/course.ics");
  ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 10000));
  EXPECT_EQ(finished[0][0].value<std::optional<QString>>(), std::nullopt);
  ASSERT_TRUE(settle(c));
  ASSERT_EQ(c.feeds().size(), 1u);
  EXPECT_EQ(c.view(c.feeds()[0]["id"])["new"][0]["title"], "Essay draft");
}

// What the program does at quit: a download stalled at its server ends within a second.
TEST_F(ImportsJobsTest, QuittingEndsAStalledDownloadWithinASecond) {
  ASSERT_TRUE(cloud_testing::trust_test_authority());
  auto server = test_backend::Gateway::alone();
  server->answer("*", {.hold = true});
  store::Store s;
  Probe c(s);
  c.add(server->tls_url() + "/stuck.ics");
  // The request has reached the server, so there is a running download for expire_all to end.
  ASSERT_TRUE(server->wait_for_requests(1, std::chrono::seconds(5)));
  const auto start = std::chrono::steady_clock::now();
  feed_fetch::Deadline::expire_all();
  EXPECT_TRUE(c.wait_for_downloads(1.0));
  // The clock started before expire_all, so this bounds the expiry and the wait together, with
  // half a second of slack over the wait's own limit.
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1.5);
}

// A controller that goes while its download stalls ends the download and its thread first, and
// nothing of the download reaches the library afterwards.
TEST_F(ImportsJobsTest, AControllerThatGoesEndsItsStalledDownloadFirst) {
  ASSERT_TRUE(cloud_testing::trust_test_authority());
  auto server = test_backend::Gateway::alone();
  server->answer("/course.ics", {.headers = {{"Content-Type", "text/calendar"}}, .body = calendar("Essay draft"),
                                 .hold = true});
  store::Store s;
  auto c = std::make_unique<Probe>(s);
  c->add(server->tls_url() + "/course.ics");
  ASSERT_TRUE(server->wait_for_requests(1, std::chrono::seconds(10)));
  // Seeing the thread alive first gives the zero after the reset its meaning.
  ASSERT_EQ(app_testing::threads_named("orvane-calendar"), 1);
  c.reset();
  EXPECT_EQ(app_testing::threads_named("orvane-calendar"), 0) << "the download outlived its controller";
  // The answer is let out after the controller has gone. The wait and the posted events then give
  // anything left over its chance to run before the library is read.
  server->release();
  QTest::qWait(100);
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(Probe(s).feeds().size(), 0u) << "the held answer wrote nothing";
}

TEST_F(ImportsJobsTest, AThreadThatWillNotStartLeavesNothingBusy) {
  store::Store s;
  bool refuse = true;
  // Throws what std::thread throws when the system can't start a thread. The flag is captured by
  // reference, so the test can switch the failure on and off.
  Probe c(s, {.fetch = net.fn(), .thread_gate = [&refuse] {
                if (refuse) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
              }});
  QSignalSpy busy(&c, &ImportsController::busy_changed);
  EXPECT_EQ(refusal_of([&] { c.add("https://host.test/a.ics"); }), "The download failed. Try again.");
  EXPECT_FALSE(c.adding());
  EXPECT_EQ(busy.count(), 2) << "busy, then free again";
  // The same address is accepted now, so the failed start left no Add marked as running.
  refuse = false;
  c.add("https://host.test/a.ics");
  ASSERT_TRUE(settle(c));
  ASSERT_EQ(c.feeds().size(), 1u);
  const std::string id = c.feeds()[0]["id"].get<std::string>();
  refuse = true;
  // The same failure is told in two ways: sync answers false, while add and change_url refuse with
  // a sentence. In each case the import is free again.
  EXPECT_FALSE(c.sync(id));
  EXPECT_FALSE(c.busy(id));
  EXPECT_EQ(refusal_of([&] { c.change_url(id, "https://other.test/b.ics"); }), "The download failed. Try again.");
  EXPECT_FALSE(c.busy(id));
}

}  // namespace
}  // namespace imports
