// The REST transport against the test backend's gateway: the requests as they go out (from its
// log), the answers it reads, the server's clock from the Date header, and the date reader.
#include <gtest/gtest.h>

#include <date/date.h>

#include <chrono>
#include <string>
#include <vector>

#include "cloud/cloud_error.h"
#include "cloud/sync/realtime.h"
#include "cloud/sync/transport.h"
#include "tests/cloud/cloud_test_support.h"

namespace {

using cloud::SupabaseTransport;
using Json = SupabaseTransport::Json;
using cloud_testing::cloud_error_of;
using namespace std::chrono_literals;

// Scripts an answer per path on the gateway, runs the transport against it, then reads the logged
// requests and the transport's results. Each call of transport() builds a new client, so a test
// that follows state across calls, such as server_time(), keeps one `t` throughout.
class Transport : public cloud_testing::AloneGatewayTest {
 protected:
  SupabaseTransport transport() { return SupabaseTransport({gateway().url(), "the-key"}, "the-token"); }
  static std::string base() { return "/rest/v1/"; }
};

TEST_F(Transport, PushesUpsertOnTheTablesKeyTaggedWithThisRun) {
  gateway().answer(base() + "tasks", {.status = 201});
  gateway().answer(base() + "user_settings", {.status = 204});
  auto t = transport();
  // "t2" stands before "t1" so that the exact body comparison below also shows the rows leave in
  // the order given, unsorted.
  const std::vector<Json> tasks = {Json{{"id", "t2"}, {"title", "B"}}, Json{{"id", "t1"}, {"title", "A"}}};
  t.push("tasks", tasks);
  t.push("user_settings", std::vector<Json>{Json{{"key", "theme"}, {"value", "\"dark\""}}});
  t.push("tasks", {});
  const auto asked = gateway().requests();
  ASSERT_EQ(asked.size(), 2u) << "no request for no rows";
  EXPECT_EQ(asked[0].method, "POST");
  // The conflict target is the table's key: user_id,id for tasks, user_id,key for settings.
  // Together with merge-duplicates in Prefer, it turns the insert into an update when the row
  // already exists.
  EXPECT_EQ(asked[0].target, "/rest/v1/tasks?on_conflict=user_id,id");
  EXPECT_EQ(asked[1].target, "/rest/v1/user_settings?on_conflict=user_id,key");
  for (const auto& r : asked) {
    EXPECT_EQ(r.header("apikey"), "the-key");
    EXPECT_EQ(r.header("Authorization"), "Bearer the-token");
    EXPECT_EQ(r.header("Prefer"), "resolution=merge-duplicates,return=minimal");
    EXPECT_EQ(r.header("x-orvane-device"), cloud::realtime::DEVICE());
    EXPECT_EQ(r.header("Content-Type"), "application/json");
  }
  EXPECT_EQ(asked[0].body, R"([{"id":"t2","title":"B"},{"id":"t1","title":"A"}])");
  // A refusal arrives as the server said it.
  gateway().answer(
      base() + "tasks",
      {.status = 403, .body = R"({"code":"42501","message":"new row violates row-level security policy"})"});
  // cloud_error_of runs the call and hands back the error it threw. what() must be the body's
  // "message" alone, without the code or the surrounding JSON.
  const auto refused = cloud_error_of([&] { t.push("tasks", tasks); });
  EXPECT_EQ(refused.status(), 403);
  EXPECT_STREQ(refused.what(), "new row violates row-level security policy");
}

TEST_F(Transport, PullsAskForRowsAfterTheCursorEncodedWithNothingSafe) {
  gateway().answer(base() + "tasks", {.body = "[]"});
  auto t = transport();
  EXPECT_TRUE(t.pull("tasks", std::nullopt, 1000).empty());
  // An empty cursor counts as no cursor: both calls must send the plain target, without a
  // server_updated_at filter.
  EXPECT_TRUE(t.pull("tasks", "", 1000).empty());
  t.pull("tasks", "2025-03-01T09:59:55.500Z", 1000);
  // The "+" of the offset has to go out as %2B, because a bare "+" in a query can be read as a
  // space and would spoil the stamp. The microseconds stay as given.
  t.pull("tasks", "2025-03-01T09:59:55.123456+00:00", 7);
  const auto asked = gateway().requests();
  ASSERT_EQ(asked.size(), 4u);
  const std::string plain = "/rest/v1/tasks?select=*&order=server_updated_at.asc&limit=1000";
  EXPECT_EQ(asked[0].target, plain);
  EXPECT_EQ(asked[1].target, plain);
  // gt is strict: rows bearing the cursor's own stamp are not asked for again, so a page that ends
  // inside one stamp needs extra care from whoever pages.
  EXPECT_EQ(asked[2].target, plain + "&server_updated_at=gt.2025-03-01T09%3A59%3A55.500Z");
  EXPECT_EQ(asked[3].target,
            "/rest/v1/tasks?select=*&order=server_updated_at.asc&limit=7"
            "&server_updated_at=gt.2025-03-01T09%3A59%3A55.123456%2B00%3A00");
  for (const auto& r : asked) {
    EXPECT_EQ(r.method, "GET");
    EXPECT_FALSE(r.has_header("x-orvane-device")) << "the device goes with pushes only";
    EXPECT_EQ(r.header("Authorization"), "Bearer the-token");
  }
  // A cursor cannot add a query member.
  t.pull("tasks", "x&select=id", 1);
  // query() gives the value still encoded. With "&" as %26 and "=" as %3D the whole cursor stays
  // inside one filter value.
  EXPECT_EQ(gateway().requests().back().query("server_updated_at"), "gt.x%26select%3Did");
}

TEST_F(Transport, PullAnswersAreRowsAndTheirDateTheServersClock) {
  auto t = transport();
  EXPECT_FALSE(t.server_time().has_value());
  // The clock is set to 12:00 while the row below is stamped 11:00, so the time checked afterwards
  // can only have come from the Date header, not from the row.
  gateway().set_clock(date::sys_days(date::year(2025) / 3 / 1) + 12h);
  gateway().answer(base() + "tasks", {.body = R"([{"id":"a","server_updated_at":"2025-03-01T11:00:00+00:00"}])"});
  const auto rows = t.pull("tasks", std::nullopt, 1000);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["id"], "a");
  ASSERT_TRUE(t.server_time().has_value());
  EXPECT_EQ(timefmt::to_iso(*t.server_time()), "2025-03-01T12:00:00+00:00");
  // A failed pull leaves the clock; an answer without a Date clears it.
  gateway().answer(base() + "tasks", {.status = 500, .body = R"({"message":"boom"})"});
  EXPECT_EQ(cloud_error_of([&] { t.pull("tasks", std::nullopt, 1000); }).status(), 500);
  EXPECT_TRUE(t.server_time().has_value());
  // The earlier 12:00 must not outlive this answer: server_time() speaks for the latest successful
  // pull, and is empty when that one had no Date.
  gateway().answer(base() + "tasks", {.body = "", .date = false});
  EXPECT_TRUE(t.pull("tasks", std::nullopt, 1000).empty()) << "an empty body is no rows";
  EXPECT_FALSE(t.server_time().has_value());

  // These answers set a body but no error status, so the 502 is the transport's own verdict on a
  // wrong shape. Null reads as no rows; otherwise the body must be an array of objects. One bad
  // element, the 7 after a good row, refuses the whole answer instead of returning the rows before
  // it.
  const struct {
    const char* body;
    int status;  // 0: no rows
  } answers[] = {{"null", 0}, {"[]", 0}, {R"({"id":"a"})", 502}, {R"([{"id":"a"},7])", 502}, {R"("rows")", 502}};
  for (const auto& a : answers) {
    gateway().answer(base() + "genres", {.body = a.body});
    if (a.status == 0) {
      EXPECT_TRUE(t.pull("genres", std::nullopt, 1000).empty()) << a.body;
    } else {
      const auto e = cloud_error_of([&] { t.pull("genres", std::nullopt, 1000); });
      EXPECT_EQ(e.status(), a.status) << a.body;
      EXPECT_STREQ(e.what(), "The server sent something unexpected");
    }
  }
  // A missing table keeps the server's 404, which a caller can tell apart from the 502 for a
  // malformed body.
  gateway().answer(base() + "feeds",
                   {.status = 404, .body = R"({"message":"relation \"public.feeds\" does not exist"})"});
  EXPECT_EQ(cloud_error_of([&] { t.pull("feeds", std::nullopt, 1000); }).status(), 404);
}

TEST_F(Transport, TheListsProbeAsksForOneId) {
  auto t = transport();
  gateway().answer(base() + "genres", {.body = "[]"});
  EXPECT_FALSE(t.has_remote_lists());
  gateway().answer(base() + "genres", {.body = R"([{"id":"g1"}])"});
  EXPECT_TRUE(t.has_remote_lists());
  const auto asked = gateway().requests();
  // One id is enough, since the probe only needs to know whether a row exists.
  EXPECT_EQ(asked.at(0).target, "/rest/v1/genres?select=id&limit=1");
  EXPECT_FALSE(asked.at(0).has_header("x-orvane-device"));
}

TEST_F(Transport, OnlyTheSyncedTablesHaveAnAddress) {
  const auto t = transport();
  EXPECT_EQ(t._url("feed_links"), gateway().url() + "/rest/v1/feed_links");
  // Names are matched against the synced tables, not escaped: another table, a query suffix, an
  // empty name and a climbing path all throw std::invalid_argument before any address is built.
  for (const char* name : {"profiles", "tasks?select=*", "", "../auth/v1/user"}) {
    EXPECT_THROW(t._url(name), std::invalid_argument) << name;
  }
  EXPECT_EQ(cloud::transport::_conflict("strikes"), "user_id,id");
  EXPECT_EQ(cloud::transport::_conflict("user_settings"), "user_id,key");
}

TEST(TransportDate, InternetMessageDatesReadWithTheirZone) {
  // The first seven are read: weekday and seconds may be absent, the day may have one digit, case
  // does not matter and year 99 means 1999. The rest give none: a missing or unaccepted zone, a
  // day or hour out of range, an unknown weekday, or another date layout.
  const struct {
    const char* text;
    const char* iso;  // nullptr: none
  } cases[] = {
      {"Sat, 01 Mar 2025 12:00:00 GMT", "2025-03-01T12:00:00+00:00"},
      {"Sat, 1 Mar 2025 12:00:00 UT", "2025-03-01T12:00:00+00:00"},
      {"1 Mar 2025 12:00 UTC", "2025-03-01T12:00:00+00:00"},
      {"Sat, 01 Mar 2025 13:30:05 +0130", "2025-03-01T13:30:05+01:30"},
      {"Fri, 28 Feb 2025 23:00:00 -0500", "2025-02-28T23:00:00-05:00"},
      {"sat, 01 mar 2025 12:00:00 gmt", "2025-03-01T12:00:00+00:00"},
      {"Sat, 01 Mar 99 12:00:00 GMT", "1999-03-01T12:00:00+00:00"},
      {"Sat, 01 Mar 2025 12:00:00", nullptr},
      {"Sat, 01 Mar 2025 12:00:00 EST", nullptr},
      {"Sat, 31 Feb 2025 12:00:00 GMT", nullptr},
      {"Sat, 01 Mar 2025 24:00:00 GMT", nullptr},
      {"Sun Nov  6 08:49:37 1994", nullptr},
      {"Sunday, 06-Nov-94 08:49:37 GMT", nullptr},
      {"Xyz, 01 Mar 2025 12:00:00 GMT", nullptr},
      {"2025-03-01T12:00:00Z", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    const auto read = cloud::transport::_read_date(c.text);
    if (c.iso == nullptr) {
      EXPECT_FALSE(read.has_value()) << c.text;
    } else {
      // ASSERT keeps an empty result from being dereferenced below. The comparison covers the
      // offset as well as the instant: 23:00 at -0500 must stay 28 February 23:00-05:00, not
      // become 04:00 UTC on 1 March.
      ASSERT_TRUE(read.has_value()) << c.text;
      EXPECT_EQ(timefmt::to_iso(*read), c.iso) << c.text;
    }
  }
}

}  // namespace
