// The exchange over a transport that records what it is asked and refuses what a test tells
// it to: the slices, the three refusals that hold back only what they concern, the starter
// lists, the pulls and their cursors.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cloud/cloud_error.h"
#include "cloud/sync/engine.h"

namespace {

using cloud::CloudError;
using cloud::engine::Json;
using cloud::engine::Outbox;
using Names = std::vector<std::string>;
using namespace std::chrono_literals;

const char* const LIMIT = "new row violates: the account Reached Its Limit of 2 CALENDAR IMPORTs";
const char* const UNKNOWN_KEY =
    "new row for relation \"user_settings\" violates check constraint \"user_settings_known_key\"";

class RecordingTransport : public cloud::engine::Transport {
 public:
  Names asked;
  std::vector<std::vector<std::string>> pushed_ids;  // per push request
  bool lists = false;
  // A refusal for a push, or none to accept it.
  std::function<std::optional<CloudError>(const std::string&, std::span<const Json>)> refuse_push;
  std::function<std::optional<CloudError>(const std::string&)> refuse_pull;
  std::optional<std::string> cursor_stamp;  // the one pulled row's stamp, when set

  bool has_remote_lists() override {
    asked.push_back("lists");
    return lists;
  }
  void push(const std::string& table, std::span<const Json> rows) override {
    asked.push_back("push " + table + " " + std::to_string(rows.size()));
    if (refuse_push)
      if (auto e = refuse_push(table, rows)) throw *e;
    std::vector<std::string> ids;
    for (const Json& r : rows) ids.push_back(cloud::engine::_key_text(r.contains("id") ? r["id"] : r["key"]));
    pushed_ids.push_back(ids);
  }
  std::vector<Json> pull(const std::string& table, const std::optional<std::string>& after, int) override {
    asked.push_back("pull " + table + (after ? " after" : ""));
    if (refuse_pull)
      if (auto e = refuse_pull(table)) throw *e;
    if (!cursor_stamp) return {};
    return {Json{{"id", table + "-1"}, {"key", table + "-1"}, {"server_updated_at", *cursor_stamp}}};
  }
  std::vector<Json> sweep(const std::string&, const std::string&, const std::optional<std::string>&, int) override {
    return {};
  }
  Names pushes() const {
    Names out;
    for (const auto& a : asked)
      if (a.rfind("push", 0) == 0) out.push_back(a);
    return out;
  }
  Names pulls() const {
    Names out;
    for (const auto& a : asked)
      if (a.rfind("pull", 0) == 0) out.push_back(a);
    return out;
  }
};

Json row(const std::string& id, bool deleted = false, const std::string& feed = "") {
  Json r = {{"id", id}, {"updated_at", "2025-03-01T10:00:00.000Z"}, {"deleted_at", deleted ? Json("2025-03-01") : Json()}};
  if (!feed.empty()) r["feed_id"] = feed;
  return r;
}

void add_rows(Outbox& o, const std::string& table, int n, const std::string& prefix) {
  for (int i = 0; i < n; ++i) {
    const std::string id = prefix + std::to_string(i);
    o.rows[table].push_back(row(id));
    o.sent[table].push_back(Json::array({id, "2025-03-01T10:00:00.000Z", i}));
  }
}

void add_prefs(Outbox& o, int n) {
  for (int i = 0; i < n; ++i) {
    const std::string key = "k" + std::to_string(i);
    o.prefs.push_back(Json{{"key", key}, {"value", i}});
    o.sent_prefs.push_back(Json::array({key, "2025-03-01T10:00:00.000Z"}));
  }
}

Names ids_of(const std::vector<Json>& list, bool sent = false) {
  Names out;
  for (const Json& r : list) out.push_back(cloud::engine::_key_text(sent ? r[0] : (r.contains("id") ? r["id"] : r["key"])));
  return out;
}

const Names ALL_PULLS = {"pull genres", "pull tasks", "pull strikes", "pull feeds", "pull feed_links",
                         "pull user_settings"};

class Exchange : public ::testing::Test {
 protected:
  // Every test starts with the import tables tried.
  void SetUp() override { cloud::engine::_import_tables_missing_until().store({}); }
  void TearDown() override { cloud::engine::_import_tables_missing_until().store({}); }
};

TEST_F(Exchange, AnEmptyOutboxPushesNothingAndPullsEveryTable) {
  RecordingTransport t;
  Outbox o;
  const auto inbox = cloud::engine::exchange(t, o, {});
  EXPECT_EQ(t.asked, ALL_PULLS);
  Names tables;
  for (const auto& [table, rows] : inbox.rows) tables.push_back(table);
  EXPECT_EQ(tables, (Names{"genres", "tasks", "strikes", "feeds", "feed_links"}));
  EXPECT_TRUE(inbox.cursors.empty());  // empty cursors leave no entry
  EXPECT_FALSE(inbox.discard_starter);
}

TEST_F(Exchange, RowsGoUpInSlicesOfTwoHundred) {
  for (const auto& [n, expected] : std::vector<std::pair<int, Names>>{
           {200, {"push tasks 200"}},
           {201, {"push tasks 200", "push tasks 1"}},
           {401, {"push tasks 200", "push tasks 200", "push tasks 1"}}}) {
    RecordingTransport t;
    Outbox o;
    add_rows(o, "tasks", n, "t");
    cloud::engine::exchange(t, o, {});
    EXPECT_EQ(t.pushes(), expected) << n;
    EXPECT_EQ(o.rows["tasks"].size(), static_cast<std::size_t>(n));
    EXPECT_EQ(o.sent["tasks"].size(), static_cast<std::size_t>(n));
  }
}

TEST_F(Exchange, TheImportLimitHoldsBackOnlyTheRefusedImportsAndTheirLinks) {
  RecordingTransport t;
  Outbox o;
  add_rows(o, "feeds", 250, "f");
  o.rows["feeds"][240]["deleted_at"] = "2025-03-01T09:00:00.000Z";  // a removal goes first
  o.rows["feed_links"] = {row("l-held", false, "f230"), row("l-kept", false, "f5"), row("l-other", false, "f220")};
  o.sent["feed_links"] = {Json::array({"l-held", "x", 1}), Json::array({"l-kept", "x", 1}),
                          Json::array({"l-other", "x", 1})};
  int pushes = 0;
  t.refuse_push = [&](const std::string& table, std::span<const Json> rows) -> std::optional<CloudError> {
    if (table != "feeds") return std::nullopt;
    ++pushes;
    if (pushes == 2) return CloudError(LIMIT, 400);  // the second slice
    const std::string id = rows[0]["id"];
    if (rows.size() == 1 && (id == "f230" || id == "f231")) return CloudError(LIMIT, 422);
    return std::nullopt;
  };
  cloud::engine::exchange(t, o, {});
  ASSERT_GE(t.pushed_ids.size(), 2u);
  EXPECT_EQ(t.pushed_ids[0].size(), 200u);
  EXPECT_EQ(t.pushed_ids[1], Names{"f240"});  // removals first, then the rest in order
  EXPECT_EQ(t.pushed_ids[2], Names{"f200"});
  Names feeds = t.pushes();
  EXPECT_EQ(std::count(feeds.begin(), feeds.end(), "push feeds 1"), 50);
  EXPECT_EQ(o.rows["feeds"].size(), 248u);
  EXPECT_EQ(o.sent["feeds"].size(), 248u);
  for (const auto& id : ids_of(o.rows["feeds"])) EXPECT_TRUE(id != "f230" && id != "f231");
  EXPECT_EQ(ids_of(o.rows["feed_links"]), (Names{"l-kept", "l-other"}));
  EXPECT_EQ(ids_of(o.sent["feed_links"], true), (Names{"l-kept", "l-other"}));
  EXPECT_EQ(t.pushed_ids.back(), (Names{"l-kept", "l-other"}));
  EXPECT_EQ(cloud::engine::_push_one_by_one(t, o, "feeds", {row("f9")}), 0u);
}

TEST_F(Exchange, WhichRefusalsAreAbsorbed) {
  struct Case {
    std::string table;
    CloudError error;
    bool absorbed;
  };
  const std::vector<Case> cases = {
      {"feeds", CloudError(LIMIT, 409), true},
      {"feeds", CloudError(LIMIT, 422), true},
      {"feeds", CloudError("reached its limit", 400), false},  // one phrase only
      {"feeds", CloudError(LIMIT, 500), false},
      {"feed_links", CloudError(LIMIT, 400), false},
      {"genres", CloudError("Not found", 404), false},
      {"tasks", CloudError("Not found", 404), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table + " " + std::to_string(c.error.status()) + " " + c.error.what());
    RecordingTransport t;
    Outbox o;
    add_rows(o, c.table, 1, "r");
    t.refuse_push = [&](const std::string& table, std::span<const Json>) -> std::optional<CloudError> {
      if (table == c.table) return c.error;
      return std::nullopt;
    };
    if (c.absorbed) {
      EXPECT_NO_THROW(cloud::engine::exchange(t, o, {}));
      EXPECT_TRUE(o.rows[c.table].empty());
    } else {
      try {
        cloud::engine::exchange(t, o, {});
        ADD_FAILURE() << "no failure";
      } catch (const CloudError& e) {
        EXPECT_EQ(e.status(), c.error.status());
        EXPECT_EQ(o.rows[c.table].size(), 1u);
      }
    }
  }
  EXPECT_FALSE(cloud::engine::_import_limit(std::runtime_error(LIMIT)));
  EXPECT_TRUE(cloud::engine::_setting_refused(CloudError(UNKNOWN_KEY, 400)));
  EXPECT_FALSE(cloud::engine::_missing_table(std::runtime_error("404")));
}

TEST_F(Exchange, MissingImportTablesAreHeldAndLeftAloneForHalfAnHour) {
  RecordingTransport t;
  Outbox o;
  add_rows(o, "tasks", 1, "t");
  add_rows(o, "feeds", 2, "f");
  t.refuse_push = [](const std::string& table, std::span<const Json>) -> std::optional<CloudError> {
    if (table == "feeds") return CloudError("relation not found", 404);
    return std::nullopt;
  };
  t.refuse_pull = [](const std::string& table) -> std::optional<CloudError> {
    if (table == "feeds" || table == "feed_links") return CloudError("relation not found", 404);
    return std::nullopt;
  };
  const auto inbox = cloud::engine::exchange(t, o, {});
  EXPECT_EQ(t.pushes(), (Names{"push tasks 1", "push feeds 2"}));
  // "feeds" is not pulled; "feed_links", which had nothing to push, is, and its 404 absorbed.
  EXPECT_EQ(t.pulls(), (Names{"pull genres", "pull tasks", "pull strikes", "pull feed_links", "pull user_settings"}));
  EXPECT_TRUE(o.rows["feeds"].empty());
  EXPECT_TRUE(o.sent["feeds"].empty());
  EXPECT_EQ(inbox.rows.count("feeds"), 0u);
  EXPECT_EQ(o.sent["tasks"].size(), 1u);

  // The next syncs skip both import tables until exactly 1800 s after the last 404.
  const auto until = cloud::engine::_import_tables_missing_until().load();
  for (bool tried : {false, true}) {
    RecordingTransport next;
    Outbox later;
    add_rows(later, "feeds", 1, "f");
    add_rows(later, "feed_links", 1, "l");
    add_rows(later, "strikes", 1, "s");
    // A second short of the time they stay skipped; at it, both are tried.
    cloud::engine::_advance_monotonic(until - cloud::engine::_monotonic_now() - (tried ? 0s : 1s));
    cloud::engine::exchange(next, later, {});
    if (tried) {
      EXPECT_EQ(next.pushes(), (Names{"push strikes 1", "push feeds 1", "push feed_links 1"}));
      EXPECT_EQ(next.pulls(), ALL_PULLS);
    } else {
      EXPECT_EQ(next.pushes(), (Names{"push strikes 1"}));
      EXPECT_EQ(next.pulls(), (Names{"pull genres", "pull tasks", "pull strikes", "pull user_settings"}));
      EXPECT_TRUE(later.rows["feed_links"].empty());
      EXPECT_TRUE(later.sent["feeds"].empty());
    }
  }
}

TEST_F(Exchange, AnUnknownPreferenceKeyHoldsBackThatPreferenceAlone) {
  RecordingTransport t;
  Outbox o;
  add_prefs(o, 250);
  t.refuse_push = [](const std::string& table, std::span<const Json> rows) -> std::optional<CloudError> {
    if (table != "user_settings") return std::nullopt;
    for (const Json& r : rows)
      if (r["key"] == "k7") return CloudError(UNKNOWN_KEY, 400);
    return std::nullopt;
  };
  cloud::engine::exchange(t, o, {});
  const Names pushes = t.pushes();
  EXPECT_EQ(pushes.front(), "push user_settings 200");
  EXPECT_EQ(pushes.size(), 251u);  // the refused slice, then every preference one by one
  EXPECT_EQ(o.prefs.size(), 249u);
  EXPECT_EQ(o.sent_prefs.size(), 249u);
  for (const auto& key : ids_of(o.prefs)) EXPECT_NE(key, "k7");
  for (const auto& key : ids_of(o.sent_prefs, true)) EXPECT_NE(key, "k7");

  // Another refusal of a preference ends the sync.
  RecordingTransport other;
  Outbox o2;
  add_prefs(o2, 3);
  other.refuse_push = [](const std::string&, std::span<const Json>) -> std::optional<CloudError> {
    return CloudError("permission denied", 403);
  };
  EXPECT_THROW(cloud::engine::exchange(other, o2, {}), CloudError);
}

TEST_F(Exchange, StarterListsGoUpOnlyWhenTheAccountHasNone) {
  for (const auto& [pristine, lists] : std::vector<std::pair<bool, bool>>{{true, true}, {true, false}, {false, true}}) {
    SCOPED_TRACE(std::to_string(pristine) + std::to_string(lists));
    RecordingTransport t;
    t.lists = lists;
    Outbox o;
    o.pristine_starter = pristine;
    add_rows(o, "genres", 3, "g");
    const auto inbox = cloud::engine::exchange(t, o, {});
    const bool dropped = pristine && lists;
    EXPECT_EQ(inbox.discard_starter, dropped);
    EXPECT_EQ(t.asked.front(), pristine ? "lists" : "push genres 3");
    EXPECT_EQ(o.rows["genres"].size(), dropped ? 0u : 3u);
    EXPECT_EQ(o.sent["genres"].size(), dropped ? 0u : 3u);
    EXPECT_EQ(t.pushes(), dropped ? Names{} : Names{"push genres 3"});
  }
}

TEST_F(Exchange, CursorsAreKeptAndAFailedPullGivesNoInbox) {
  RecordingTransport t;
  t.cursor_stamp = "2025-03-01T10:00:00.000Z";
  Outbox o;
  const auto inbox = cloud::engine::exchange(t, o, {{"tasks", "2025-02-01T00:00:00.000Z"}});
  EXPECT_EQ(inbox.cursors.size(), 6u);
  EXPECT_EQ(inbox.cursors.at("user_settings"), "2025-03-01T10:00:00.000Z");
  EXPECT_EQ(inbox.prefs.size(), 1u);
  EXPECT_EQ(t.pulls()[1], "pull tasks after");

  RecordingTransport failing;
  failing.refuse_pull = [](const std::string& table) -> std::optional<CloudError> {
    if (table == "strikes") return CloudError("JWT expired", 401);
    return std::nullopt;
  };
  Outbox o2;
  add_rows(o2, "tasks", 2, "t");
  EXPECT_THROW(cloud::engine::exchange(failing, o2, {}), CloudError);
  EXPECT_EQ(o2.sent["tasks"].size(), 2u);
}

}  // namespace
