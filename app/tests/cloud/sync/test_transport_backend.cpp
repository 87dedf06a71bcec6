// The REST transport and the paged pull against the test backend's sync tables on PostgreSQL:
// rows that share a stamp at a page boundary, accounts kept apart, and the realtime ping a push
// causes, which the pushing run ignores.
#include <gtest/gtest.h>

#include <backend/auth_service.h>
#include <backend/backend_test.h>

#include <atomic>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "cloud/cloud_error.h"
#include "cloud/sync/engine.h"
#include "cloud/http/form_encoding.h"
#include "cloud/http/http.h"
#include "cloud/sync/realtime.h"
#include "cloud/sync/transport.h"
#include "tests/cloud/cloud_test_support.h"

namespace {

using cloud::SupabaseTransport;
using Json = SupabaseTransport::Json;
using namespace std::chrono_literals;

// Creates accounts on the backend, signs a transport in as one of them and builds rows in its
// name. The tests push those rows, read them back through pull() or the engine's paged pull, and
// compare the gateway's request log where the paging itself matters.
class TransportBackend : public test_backend::BackendTest {
 protected:
  struct Account {
    std::string id;
    std::string token;
  };
  // The id goes into the rows' user_id and the token into the transport. They have to belong
  // together, as the backend refuses rows that name another user.
  Account account(const std::string& email) {
    const std::string id = test_backend::add_user(gateway(), {.email = email});
    return {id, test_backend::issue_session(gateway(), id)["access_token"].get<std::string>()};
  }
  SupabaseTransport transport(const Account& a) {
    return SupabaseTransport({gateway().url(), gateway().key()}, a.token);
  }
  // Makes rows numbered from `from` up to, but not including, from + count. Ids are padded to five
  // digits so that text order equals number order, "t00999" before "t01000", which paging by id
  // relies on. server_updated_at is left out, because the backend stamps it.
  static std::vector<Json> tasks(const std::string& user, int from, int count) {
    std::vector<Json> rows;
    for (int i = from; i < from + count; ++i) {
      char id[16];
      std::snprintf(id, sizeof id, "t%05d", i);
      rows.push_back(Json{{"id", id},
                          {"title", "Task " + std::to_string(i)},
                          {"minutes", 25},
                          {"completed", false},
                          {"updated_at", "2025-03-01T09:00:00.000Z"},
                          {"user_id", user}});
    }
    return rows;
  }
  // Both checks are needed: with one row lost and another repeated, 1,100 rows would still count
  // right, but the set would hold only 1,099 ids.
  static void expect_each_once(const std::vector<Json>& rows, std::size_t count) {
    std::set<std::string> ids;
    for (const Json& r : rows) ids.insert(r["id"].get<std::string>());
    EXPECT_EQ(ids.size(), rows.size()) << "each row once";
    EXPECT_EQ(rows.size(), count);
  }
};

TEST_F(TransportBackend, RowsSharingAStampAtAPageBoundaryAreAllPulled) {
  const Account ada = account("ada@example.com");
  auto t = transport(ada);
  // Nine uploads of 100, then one of 200 that holds rows 1,000 and 1,001.
  for (int i = 0; i < 9; ++i) t.push("tasks", tasks(ada.id, i * 100, 100));
  // Ids t00900 to t01099 share this upload's stamp, while a page of 1,000 ends at t00999, halfway
  // through it. Going on with "later than this stamp" alone would lose the last 100.
  t.push("tasks", tasks(ada.id, 900, 200));
  const auto pulled = cloud::engine::_pull_all(t, "tasks", std::nullopt);
  expect_each_once(pulled.rows, 1100);
  // Repeated as an ASSERT, since the helper's EXPECT does not stop the test and the indexes below
  // need these rows to exist.
  ASSERT_EQ(pulled.rows.size(), 1100u);
  EXPECT_EQ(pulled.rows[999]["server_updated_at"], pulled.rows[1000]["server_updated_at"])
      << "the fixture puts the page boundary inside one stamp";
  EXPECT_EQ(pulled.rows[0]["title"], "Task 0");
  EXPECT_EQ(pulled.rows[0]["minutes"], 25);
  EXPECT_EQ(pulled.rows[0]["completed"], false);
  // The cursor is the last row's stamp, the point from which a later pull goes on.
  EXPECT_EQ(pulled.cursor, pulled.rows.back()["server_updated_at"].get<std::string>());

  // 1,500 rows under one stamp: the sweep pages by id.
  const Account bob = account("bob@example.com");
  auto b = transport(bob);
  gateway().fix_stamp("2025-03-01T09:05:07.123456+00:00");
  // Eight uploads: seven of 200 and, cut by std::min, a last one of 100. The fixed stamp makes
  // them look like a single upload.
  for (int i = 0; i < 1500; i += 200) b.push("tasks", tasks(bob.id, i, std::min(200, 1500 - i)));
  gateway().fix_stamp(std::nullopt);
  // Marks the end of the pushes in the log, so that only the pull's own requests are compared.
  const std::size_t asked_before = gateway().request_count();
  const auto one_stamp = cloud::engine::_pull_all(b, "tasks", std::nullopt);
  expect_each_once(one_stamp.rows, 1500);
  EXPECT_EQ(one_stamp.rows[999]["server_updated_at"], "2025-03-01T09:05:07.123456+00:00");
  const auto asked = gateway().requests();
  std::vector<std::string> targets;
  for (std::size_t i = asked_before; i < asked.size(); ++i) targets.push_back(asked[i].target);
  const std::string stamp = "2025-03-01T09%3A05%3A07.123456%2B00%3A00";
  // The first page is 1,000 rows of one stamp, so that stamp is read again in id order: a full
  // page up to t00999, then the 500 after it. That short page ends the sweep, and the last request
  // looks for later stamps and finds none.
  EXPECT_EQ(targets,
            (std::vector<std::string>{
                "/rest/v1/tasks?select=*&order=server_updated_at.asc&limit=1000",
                "/rest/v1/tasks?select=*&order=id.asc&limit=1000&server_updated_at=eq." + stamp,
                "/rest/v1/tasks?select=*&order=id.asc&limit=1000&server_updated_at=eq." + stamp + "&id=gt.t00999",
                "/rest/v1/tasks?select=*&order=server_updated_at.asc&limit=1000&server_updated_at=gt." + stamp}));
}

TEST_F(TransportBackend, APageEndingWithEveryRowOfItsLastStampIsKeptWhole) {
  // Five uploads of 200, then one of 100: the first page ends where an upload does.
  const Account ada = account("ada@example.com");
  auto t = transport(ada);
  for (int i = 0; i < 5; ++i) t.push("tasks", tasks(ada.id, i * 200, 200));
  t.push("tasks", tasks(ada.id, 1000, 100));
  const std::size_t asked_before = gateway().request_count();
  const auto pulled = cloud::engine::_pull_all(t, "tasks", std::nullopt);
  expect_each_once(pulled.rows, 1100);
  const auto asked = gateway().requests();
  ASSERT_EQ(asked.size() - asked_before, 3u);
  const std::string stamp = cloud::form_encoding::quote(pulled.rows[999]["server_updated_at"].get<std::string>());
  // The page holds 200 rows of its last stamp, so the probe asks for 201 ids. Only 200 come back,
  // which proves the stamp complete: no sweep by id is needed and the pull moves on to later
  // stamps, where the last 100 rows are.
  EXPECT_EQ(asked[asked_before + 1].target, "/rest/v1/tasks?select=id&server_updated_at=eq." + stamp + "&limit=201");
  EXPECT_EQ(asked[asked_before + 2].target,
            "/rest/v1/tasks?select=*&order=server_updated_at.asc&limit=1000&server_updated_at=gt." + stamp);
  // The settings' key is "key".
  EXPECT_EQ(t.stamped("user_settings", "2025-03-01T09:00:00Z", 5), 0u);
}

TEST_F(TransportBackend, AccountsAreKeptApart) {
  const Account ada = account("ada@example.com");
  const Account bob = account("bob@example.com");
  auto a = transport(ada);
  auto b = transport(bob);
  a.push("tasks", tasks(ada.id, 0, 3));
  a.push("user_settings", std::vector<Json>{Json{{"key", "theme"}, {"value", "\"dark\""}, {"user_id", ada.id}}});
  a.push("user_settings", std::vector<Json>{Json{{"key", "theme"}, {"value", "\"light\""}, {"user_id", ada.id}}});
  EXPECT_EQ(a.pull("tasks", std::nullopt, 1000).size(), 3u);
  const auto settings = a.pull("user_settings", std::nullopt, 1000);
  ASSERT_EQ(settings.size(), 1u) << "an upsert on the key";
  EXPECT_EQ(settings[0]["value"], "\"light\"");
  EXPECT_TRUE(b.pull("tasks", std::nullopt, 1000).empty());
  EXPECT_FALSE(b.has_remote_lists());
  // Bob's token with rows in Ada's name: the row's user_id has to match the session, not merely be
  // a known account.
  const auto refused = cloud_testing::cloud_error_of([&] { b.push("tasks", tasks(ada.id, 10, 1)); });
  EXPECT_EQ(refused.status(), 403);
  EXPECT_NE(std::string(refused.what()).find("row-level security"), std::string::npos) << refused.what();
  EXPECT_EQ(a.pull("tasks", std::nullopt, 1000).size(), 3u) << "nothing written";
  a.push("genres",
         std::vector<Json>{
             Json{{"id", "g1"}, {"name", "Work"}, {"deleted_at", "2025-03-01T09:00:00.000Z"}, {"user_id", ada.id}}});
  EXPECT_TRUE(a.has_remote_lists()) << "a removed list counts";
  // With its table gone, feeds must answer 404, not pass for an empty list.
  gateway().remove_import_tables(true);
  EXPECT_EQ(cloud_testing::cloud_error_of([&] { a.pull("feeds", std::nullopt, 1000); }).status(), 404);
}

TEST_F(TransportBackend, APushPingsTheAccountsOtherDevicesOnly) {
  const Account ada = account("ada@example.com");
  // Atomic because the listener's callbacks can run while this thread polls. Both are declared
  // before the listener, which captures them by reference, so they outlive it.
  std::atomic<int> changes{0};
  std::atomic<bool> live{false};
  cloud::realtime::ListenerOptions o;
  o.url = cloud::realtime::websocket_url(gateway().url(), gateway().key());
  cloud::realtime::RealtimeListener listener([&] { ++changes; }, [&](bool on) { live = on; }, ada.id, o);
  listener.start(ada.token);
  // Waits at most 500 times 10 ms, about five seconds. The push must not start before the channel
  // is live, or its ping could go by unheard.
  for (int i = 0; i < 500 && !live; ++i) std::this_thread::sleep_for(10ms);
  ASSERT_TRUE(live);
  transport(ada).push("tasks", tasks(ada.id, 0, 2));
  // The same push from another device.
  cloud::http::JsonCall call;
  // Built by hand because the transport sends this run's own device id. Apart from that header's
  // value, the call carries the transport's key, token and Prefer headers.
  call.headers = {{"apikey", gateway().key()},
                  {"Authorization", "Bearer " + ada.token},
                  {"Prefer", "resolution=merge-duplicates,return=minimal"},
                  {"x-orvane-device", "0123456789abcdef"}};
  call.body = Json::array({tasks(ada.id, 5, 1)[0]});
  cloud::http::request_json("POST", gateway().url() + "/rest/v1/tasks?on_conflict=user_id,id", call);
  for (int i = 0; i < 500 && changes == 0; ++i) std::this_thread::sleep_for(10ms);
  // The loop stops at the first change. This pause leaves time for a second ping, so that counting
  // our own push as well would show as 2.
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(changes, 1) << "our own push's ping is ignored";
  listener.stop();
}

}  // namespace
