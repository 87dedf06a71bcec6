// Fetch state, calendar text cache, Base64 bodies and secure deletion of an import's cache.
#include <gtest/gtest.h>

#include "core_fixture.h"
#include "core/store/feeds_cache.h"
#include "core/store/meta.h"

namespace orvane {
namespace {

using namespace orvane::testing;

class FeedsCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lib = open_library(dir / "x.db");
    ASSERT_TRUE(lib);
  }
  void put(const std::string& key, const char* sql_value) {
    ASSERT_TRUE(
        lib->conn.exec("INSERT OR REPLACE INTO meta(key, value) VALUES ('" + key + "', " + sql_value + ")").ok());
  }
  FetchState state(const std::string& id) {
    auto st = feeds_fetch_state_get(lib->conn, id);
    EXPECT_TRUE(st.ok());
    return st.ok() ? *st : FetchState{};
  }
  TempDir dir;
  std::unique_ptr<Library> lib;
};

TEST_F(FeedsCacheTest, UnreadableStatesReadAsAbsent) {
  for (const char* stored : {"'[]'", "'null'", "'{not json'", "'{\"etag\":5,\"fetched_at\":null}'", "NULL"}) {
    put("feed_fetch:f", stored);
    FetchState st = state("f");
    EXPECT_FALSE(st.etag || st.fetched_at || st.ics_hash || st.ics) << stored;
    auto text = feeds_cached_ics_get(lib->conn, "f", st);
    ASSERT_TRUE(text.ok());
    EXPECT_FALSE(*text);
    EXPECT_FALSE(*feeds_cached_ics_is_text(lib->conn, "f", st));
  }
}

TEST_F(FeedsCacheTest, WrittenStateHasSevenMembersAndNoText) {
  FetchState st;
  st.fetched_at = "2024-03-01T12:00:00Z";
  st.ics = "BEGIN:VCALENDAR";
  ASSERT_TRUE(feeds_fetch_state_put(lib->conn, "f", st).ok());
  EXPECT_EQ(query_text(lib->conn, "SELECT value FROM meta WHERE key = 'feed_fetch:f'"),
            "{\"error\":null,\"error_at\":null,\"etag\":null,\"fetched_at\":\"2024-03-01T12:00:00Z\","
            "\"ics_hash\":null,\"last_modified\":null,\"zone\":null}");
}

TEST_F(FeedsCacheTest, WhereTheCalendarTextComesFrom) {
  // The older in-state text wins over the meta entry.
  put("feed_fetch:a", "'{\"ics\":\"inline\",\"fetched_at\":\"t\"}'");
  put("feed_ics:a", "'stored'");
  FetchState a = state("a");
  EXPECT_EQ(*feeds_cached_ics_get(lib->conn, "a", a), std::optional<std::string>("inline"));
  EXPECT_TRUE(*feeds_cached_ics_is_text(lib->conn, "a", a));

  // Never downloaded: the meta entry is not even looked at.
  put("feed_ics:b", "'stray'");
  EXPECT_FALSE(*feeds_cached_ics_get(lib->conn, "b", FetchState{}));
  EXPECT_FALSE(*feeds_cached_ics_is_text(lib->conn, "b", FetchState{}));

  FetchState fetched;
  fetched.fetched_at = "t";
  struct Case {
    const char* value;  // SQL value of feed_ics:c, or nullptr for no row
    bool has_text;
  };
  // The column has text affinity, so numbers arrive as text; a blob stays a blob.
  const Case cases[] = {{"'text'", true}, {"NULL", false}, {"x'00'", false}, {nullptr, false}};
  for (const Case& c : cases) {
    ASSERT_TRUE(lib->conn.exec("DELETE FROM meta WHERE key = 'feed_ics:c'").ok());
    if (c.value) put("feed_ics:c", c.value);
    auto is_text = feeds_cached_ics_is_text(lib->conn, "c", fetched);
    ASSERT_TRUE(is_text.ok());
    EXPECT_EQ(*is_text, c.has_text) << (c.value ? c.value : "no row");
  }
  put("feed_ics:c", "'text'");
  EXPECT_EQ(*feeds_cached_ics_get(lib->conn, "c", fetched), std::optional<std::string>("text"));
}

TEST(FeedsCacheText, Fnv1aHex) {
  EXPECT_EQ(text_fnv1a_hex(""), "cbf29ce484222325");
  EXPECT_EQ(text_fnv1a_hex("a"), "af63dc4c8601ec8c");
  EXPECT_EQ(text_fnv1a_hex("foobar"), "85944171f73967e8");
}

TEST(FeedsCacheText, CalendarBodyFromArguments) {
  struct Case {
    Json args;
    std::optional<std::string> bytes;
  };
  std::string wrapped = "QkVHSU46VkNBTEVOREFS\r\nDQpF\nTkQ6VkNB TEVOREFSDQo=";
  const Case cases[] = {
      {Json{{"ics", "plain"}, {"ics_base64", "!!"}}, "plain"},
      {Json{{"ics_base64", wrapped}}, "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n"},
      {Json{{"ics_base64", "QQ=="}}, "A"},
      {Json{{"ics_base64", "QQ"}}, "A"},
      {Json{{"ics_base64", "QQ==garbage!"}}, "A"},
      {Json{{"ics_base64", "-_8"}}, "\xfb\xff"},
      {Json{{"ics_base64", "+/8"}}, "\xfb\xff"},
      {Json{{"ics", 5}}, std::nullopt},
      {Json::array(), std::nullopt},
  };
  for (const Case& c : cases) {
    auto r = args_ics(c.args);
    ASSERT_TRUE(r.ok()) << c.args.dump();
    EXPECT_EQ(*r, c.bytes) << c.args.dump();
  }
  for (const char* bad : {"QQ!", "Q\xC3\xA9Q"}) {
    auto r = args_ics(Json{{"ics_base64", bad}});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind, ErrorKind::BadArguments);
    EXPECT_EQ(r.error().text, "'ics_base64' is not base64");
  }
}

TEST_F(FeedsCacheTest, DroppingTheCacheRestoresSecureDeletion) {
  // (This SQLite has no fast mode 2: setting it reads back as 1.)
  for (int mode : {0, 1}) {
    ASSERT_TRUE(lib->conn.exec("PRAGMA secure_delete = " + std::to_string(mode)).ok());
    put("feed_fetch:f", "'{}'");
    put("feed_ics:f", "'BEGIN:VCALENDAR'");
    put("feed_ics:other", "'keep'");
    lib->feed_cache.entries["f"] = FeedParseEntry{"k", nullptr};
    ASSERT_TRUE(feeds_drop_cache(*lib, "f").ok());
    EXPECT_EQ(query_int(lib->conn, "SELECT COUNT(*) FROM meta WHERE key LIKE 'feed_%:f'"), 0);
    EXPECT_EQ(query_int(lib->conn, "SELECT COUNT(*) FROM meta WHERE key = 'feed_ics:other'"), 1);
    EXPECT_FALSE(lib->feed_cache.entries.count("f"));
    EXPECT_EQ(query_int(lib->conn, "PRAGMA secure_delete"), mode);
  }
  // Nothing to drop is fine.
  EXPECT_TRUE(feeds_drop_cache(*lib, "none").ok());
}

TEST_F(FeedsCacheTest, AddressChangeAndOrphanSweep) {
  ASSERT_TRUE(lib->conn
                  .exec("INSERT INTO feeds(id, name, url, source) VALUES ('live', 'L', 'https://a.example/old', 'a'),"
                        "('gone', 'G', '', 'g')")
                  .ok());
  ASSERT_TRUE(lib->conn.exec("UPDATE feeds SET deleted_at = '2024-01-01T00:00:00.000Z' WHERE id = 'gone'").ok());
  auto changed = feeds_set_url_secure(lib->conn, "live", "https://a.example/new");
  ASSERT_TRUE(changed.ok());
  EXPECT_EQ(*changed, 1);
  EXPECT_EQ(query_text(lib->conn, "SELECT url FROM feeds WHERE id = 'live'"), "https://a.example/new");
  EXPECT_EQ(query_int(lib->conn, "PRAGMA secure_delete"), 0);
  for (const char* key : {"feed_fetch:live", "feed_ics:live", "feed_fetch:gone", "feed_ics:gone", "feed_ics:nobody"})
    put(key, "'x'");
  put("theme", "'ocean'");
  auto swept = feeds_prune_orphan_cache(lib->conn);
  ASSERT_TRUE(swept.ok());
  EXPECT_EQ(*swept, 3);
  EXPECT_EQ(query_int(lib->conn, "SELECT COUNT(*) FROM meta WHERE key LIKE 'feed_%'"), 2);
}

}  // namespace
}  // namespace orvane
