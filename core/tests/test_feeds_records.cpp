// Feed and link rows, the import list with its held imports, and the feed limit.
#include <gtest/gtest.h>

#include "core_fixture.h"
#include "core/feeds/feed_limits.h"
#include "core/store/feeds_cache.h"
#include "core/feeds/feeds_records.h"
#include "core/store/meta.h"

namespace orvane {
namespace {

using namespace orvane::testing;

// Checks the functions beneath the feed calls directly: reading import and link rows, building
// their JSON, working out the feed limit and choosing which imports it holds back. Rows are
// written with plain SQL into a library opened in a temporary directory, so a test can store
// values that don't fit their column. Limit and held set are separate steps: the limit comes from
// an argument, the feed_max row or a default, the held ids follow from it, and the JSON builder is
// handed both.
class FeedsRecordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lib = open_library(dir / "x.db");
    ASSERT_TRUE(lib);
  }
  // An ASSERT macro returns from the function it stands in, so a failure here ends this helper and
  // not the calling test.
  void exec(const std::string& sql) { ASSERT_TRUE(lib->conn.exec(sql).ok()) << sql; }
  // Name and source are derived from the id, as in Nb and src-b for b. A null state is stored as
  // SQL NULL, not as a quoted word. The values are joined into the statement as they are, so they
  // must not contain a single quote.
  void feed(const std::string& id, std::int64_t sort, const char* state = nullptr, const std::string& url = "") {
    exec("INSERT INTO feeds(id, name, url, source, sort_order, server_state) VALUES ('" + id + "', 'N" + id + "', '" +
         url + "', 'src-" + id + "', " + std::to_string(sort) + ", " +
         (state ? "'" + std::string(state) + "'" : "NULL") + ")");
  }
  std::vector<std::string> ids(const std::vector<FeedRow>& rows) {
    std::vector<std::string> out;
    for (const FeedRow& r : rows) out.push_back(r.id);
    return out;
  }
  // Declared before lib because members are destroyed in reverse order: the library is closed
  // first, and its directory goes afterwards.
  TempDir dir;
  std::unique_ptr<Library> lib;
};

// The imports a and b share sort order 1, so the id decides between them. The deleted d is left
// out even though its order of -5 would put it first.
TEST_F(FeedsRecordsTest, ListsLiveImportsInOrder) {
  feed("b", 1);
  feed("a", 1);
  feed("c", 0);
  feed("d", -5);
  exec("UPDATE feeds SET deleted_at = '2024-01-01T00:00:00.000Z' WHERE id = 'd'");
  auto rows = feeds_list_rows(lib->conn);
  ASSERT_TRUE(rows.ok());
  EXPECT_EQ(ids(*rows), (std::vector<std::string>{"c", "a", "b"}));
  EXPECT_EQ((*rows)[0].source, "src-c");
  EXPECT_FALSE((*rows)[0].deleted);
}

TEST_F(FeedsRecordsTest, RowReadersFollowTheColumnTypes) {
  feed("f", 3);
  // Any value other than zero reads as true, hence the 2 here and the 5 for follow_description
  // further down.
  exec("UPDATE feeds SET include_events = 2, target_genre_id = 'g1' WHERE id = 'f'");
  auto rows = feeds_list_rows(lib->conn);
  ASSERT_TRUE(rows.ok());
  ASSERT_EQ(rows->size(), 1u);
  EXPECT_TRUE((*rows)[0].include_events);
  EXPECT_FALSE((*rows)[0].auto_add);
  EXPECT_EQ((*rows)[0].target_genre_id, "g1");
  EXPECT_EQ((*rows)[0].sort_order, 3);

  // A text column holding a blob, or an integer column holding text, fails the read.
  exec("UPDATE feeds SET target_genre_id = x'07' WHERE id = 'f'");
  auto bad_text = feeds_list_rows(lib->conn);
  ASSERT_FALSE(bad_text.ok());
  EXPECT_EQ(bad_text.error().kind, ErrorKind::Sqlite);
  // Clearing the blob first leaves the sort order as the one bad column. SQLite keeps x as text in
  // an integer column because it can't be turned into a number.
  exec("UPDATE feeds SET target_genre_id = NULL, sort_order = 'x' WHERE id = 'f'");
  EXPECT_FALSE(feeds_list_rows(lib->conn).ok());

  exec(
      "INSERT INTO feed_links(id, kind, source, item_key, follow_due, follow_title, follow_description) "
      "VALUES ('l1', 'link', 's', 'k', 1, 0, 5)");
  // The reader takes columns by position, so the query has to use the shared column list.
  auto st = lib->conn.prepare("SELECT " + std::string(kLinkRowColumns) + " FROM feed_links");
  ASSERT_TRUE(st.ok());
  auto links = feeds_collect_link_rows(*st);
  ASSERT_TRUE(links.ok());
  ASSERT_EQ(links->size(), 1u);
  const LinkRow& l = (*links)[0];
  EXPECT_EQ(l.kind, "link");
  EXPECT_TRUE(l.follow_due);
  EXPECT_FALSE(l.follow_title);
  EXPECT_TRUE(l.follow_description);
  EXPECT_FALSE(l.feed_id);
  EXPECT_FALSE(l.deleted);
}

TEST_F(FeedsRecordsTest, ImportObject) {
  exec("INSERT INTO genres(id, name, color, sort_order) VALUES ('g-live', 'L', '#fff', 0), ('g-gone', 'G', '#fff', 1)");
  exec("UPDATE genres SET deleted_at = '2024-01-01T00:00:00.000Z' WHERE id = 'g-gone'");
  feed("a", 0, "live", "https://Cal.Example.org/x");
  feed("b", 1, nullptr, "not an address");
  exec("UPDATE feeds SET target_genre_id = 'g-live' WHERE id = 'a'");
  // The genre row still exists but is marked as deleted, so the import must show no target genre.
  exec("UPDATE feeds SET target_genre_id = 'g-gone' WHERE id = 'b'");
  FetchState st;
  st.fetched_at = "2024-03-01T00:00:00Z";
  st.etag = "\"e\"";
  st.ics_hash = "h";
  ASSERT_TRUE(feeds_fetch_state_put(lib->conn, "a", st).ok());
  ASSERT_TRUE(meta_set(lib->conn, "feed_ics:a", std::string("BEGIN:VCALENDAR")).ok());

  auto rows = feeds_list_rows(lib->conn);
  ASSERT_TRUE(rows.ok());
  // The caller passes the held ids and the limit; the limit of 1 is what the reason text of b
  // names.
  auto list = feeds_feed_json_list(lib->conn, *rows, HeldIds{"b"}, 1);
  ASSERT_TRUE(list.ok());
  const Json& a = (*list)[0];
  EXPECT_EQ(a["host"], "cal.example.org");
  EXPECT_EQ(a["target_genre_id"], "g-live");
  EXPECT_EQ(a["held"], false);
  EXPECT_TRUE(a["held_reason"].is_null());
  EXPECT_EQ(a["fetch"]["has_download"], true);
  EXPECT_EQ(a["fetch"]["etag"], "\"e\"");
  // The hash is internal to the stored state and must not reach the answer.
  EXPECT_FALSE(a["fetch"].contains("ics_hash"));
  const Json& b = (*list)[1];
  EXPECT_EQ(b["host"], "src-b");  // the address does not normalise
  EXPECT_TRUE(b["target_genre_id"].is_null());
  EXPECT_EQ(b["held"], true);
  EXPECT_EQ(b["held_reason"], "This account allows 1 calendar, so this one is paused. Remove a calendar to use it.");
  EXPECT_EQ(b["fetch"]["has_download"], false);
  // Compares the exact text: members in alphabetical order, and absent values written as null
  // rather than left out.
  EXPECT_EQ(json_write(b),
            "{\"auto_add\":false,\"fetch\":{\"error\":null,\"error_at\":null,\"etag\":null,\"fetched_at\":null,"
            "\"has_download\":false,\"last_modified\":null},\"held\":true,\"held_reason\":\"This account allows 1 "
            "calendar, so this one is paused. Remove a calendar to use it.\",\"host\":\"src-b\",\"id\":\"b\","
            "\"ignored_before\":null,\"include_events\":false,\"name\":\"Nb\",\"sort_order\":1,\"source\":\"src-b\","
            "\"target_genre_id\":null,\"url\":\"not an address\"}");
  // 1 takes the singular calendar, as checked above; 0 and 2 take the plural.
  for (std::int64_t limit : {0, 2})
    EXPECT_EQ(feeds_held_reason(limit), "This account allows " + std::to_string(limit) +
                                            " calendars, so this one is paused. Remove a calendar to use it.");
}

// Of six rows, three are listed. l4 is an ignore mark, l5 points at a deleted task and l6 is
// deleted itself. The link of the live import comes first; then come l1, whose import was removed,
// and l3, which has none.
TEST_F(FeedsRecordsTest, LinkListing) {
  exec("INSERT INTO genres(id, name, color, sort_order) VALUES ('g', 'L', '#fff', 0)");
  exec(
      "INSERT INTO tasks(id, genre_id, title, created_at, sort_order) VALUES ('t1', 'g', 'A', 'x', 0), "
      "('t2', 'g', 'B', 'x', 1), ('t3', 'g', 'C', 'x', 2)");
  exec("UPDATE tasks SET deleted_at = '2024-01-01T00:00:00.000Z' WHERE id = 't3'");
  feed("live", 0);
  feed("gone", 1);
  exec("UPDATE feeds SET deleted_at = '2024-01-01T00:00:00.000Z' WHERE id = 'gone'");
  exec(
      "INSERT INTO feed_links(id, kind, source, item_key, feed_id, task_id, missing_since) VALUES "
      "('l1', 'link', 'S', 'k1', 'gone', 't1', NULL), ('l2', 'link', 'S', 'k2', 'live', 't2', '2024-02-02'), "
      "('l3', 'link', 'S', 'k3', NULL, 't1', NULL), ('l4', 'ignore', 'S', 'k4', 'live', 't1', NULL), "
      "('l5', 'link', 'S', 'k5', 'live', 't3', NULL), ('l6', 'link', 'S', 'k6', 'live', 't2', NULL)");
  exec("UPDATE feed_links SET deleted_at = '2024-01-01T00:00:00.000Z' WHERE id = 'l6'");
  auto st = lib->conn.prepare(kLinkListingSql);
  ASSERT_TRUE(st.ok());
  auto list = feeds_link_json_list(*st);
  ASSERT_TRUE(list.ok());
  ASSERT_EQ(list->size(), 3u);
  EXPECT_EQ(json_write((*list)[0]),
            "{\"feed_id\":\"live\",\"feed_name\":\"Nlive\",\"host\":\"S\",\"item_key\":\"k2\",\"missing\":true,"
            "\"missing_since\":\"2024-02-02\",\"source\":\"S\",\"task_id\":\"t2\"}");
  EXPECT_EQ((*list)[1]["item_key"], "k1");
  EXPECT_EQ((*list)[1]["feed_id"], "gone");
  // A removed import still gives its id but no name, while a link without any import gives an
  // empty string for both its id and its name.
  EXPECT_EQ((*list)[1]["feed_name"], "");
  EXPECT_EQ((*list)[2]["feed_id"], "");
  EXPECT_EQ((*list)[2]["missing"], false);
}

// A whole number in the argument wins over the stored text. An argument of another type, or one
// too large for a signed 64-bit number, is passed over, and the stored 5 counts. Stored text may
// have spaces around it or a plus sign; if it can't be read as a whole number, or is too large,
// the default of 2 applies. Negative limits become 0.
TEST_F(FeedsRecordsTest, FeedLimitSources) {
  struct Case {
    const char* stored;  // nullptr: no meta row
    Json args;
    std::int64_t limit;
  };
  const Case cases[] = {
      {"5", Json{{"max_feeds", 3}}, 3},
      {"5", Json{{"max_feeds", -4}}, 0},
      {"5", Json{{"max_feeds", 3.0}}, 5},
      {"5", Json{{"max_feeds", "3"}}, 5},
      {"5", Json{{"max_feeds", 18446744073709551615ULL}}, 5},
      {" 3 ", Json::object(), 3},
      {"+3", Json::object(), 3},
      {"3.0", Json::object(), 2},
      {"", Json::object(), 2},
      {"-", Json::object(), 2},
      {"12345678901234567890", Json::object(), 2},
      {"-1", Json::object(), 0},
      {nullptr, Json::object(), 2},
  };
  for (const Case& c : cases) {
    // An empty optional removes the row, so a value from the case before can't leak into this one.
    ASSERT_TRUE(meta_set(lib->conn, "feed_max", c.stored ? std::optional<std::string>(c.stored) : std::nullopt).ok());
    auto limit = limits_feed_max(lib->conn, &c.args);
    ASSERT_TRUE(limit.ok());
    EXPECT_EQ(*limit, c.limit) << (c.stored ? c.stored : "none") << " " << c.args.dump();
  }
}

// Imports with the server state live take the free places first, then the rest by sort order. With
// a limit of 2, third is kept for its state and first for its order, so second is held. The
// deleted import takes no place, although it is live and sorts first.
TEST_F(FeedsRecordsTest, HeldBackImports) {
  feed("first", 0);
  feed("second", 1);
  feed("third", 2, "live");
  feed("removed", -1, "live");
  exec("UPDATE feeds SET deleted_at = '2024-01-01T00:00:00.000Z' WHERE id = 'removed'");
  struct Case {
    std::int64_t limit;
    HeldIds held;
  };
  const Case cases[] = {{2, {"second"}},
                        {3, {}},
                        {0, {"first", "second", "third"}},
                        {-1, {"first", "second", "third"}},
                        {1, {"first", "second"}}};
  for (const Case& c : cases) {
    auto held = limits_held_back(lib->conn, c.limit);
    ASSERT_TRUE(held.ok());
    EXPECT_EQ(*held, c.held) << c.limit;
  }
  // Equal class and order: the smaller id stays active.
  exec("UPDATE feeds SET sort_order = 0, server_state = NULL");
  EXPECT_EQ(*limits_held_back(lib->conn, 2), (HeldIds{"third"}));

  ASSERT_TRUE(meta_set(lib->conn, "feed_max", std::string("1")).ok());
  // The result is an error when the import is held and a success when it is not, so callers can
  // pass the refusal straight on.
  auto refused = limits_feed_is_held_back(lib->conn, "second");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().kind, ErrorKind::Value);
  EXPECT_EQ(refused.error().text,
            "This account allows 1 calendar, so this one is paused. Remove a calendar to use it.");
  EXPECT_TRUE(limits_feed_is_held_back(lib->conn, "first").ok());
  auto rows = feeds_list_rows(lib->conn);
  ASSERT_TRUE(rows.ok());
  // All sort orders are 0 by now, so the rows come by id and index 1 is second.
  auto entry = feeds_feed_entry(lib->conn, (*rows)[1]);
  ASSERT_TRUE(entry.ok());
  EXPECT_EQ((*entry)["id"], "second");
  EXPECT_EQ((*entry)["held"], true);
  std::string letters;
  // Each é takes two bytes in UTF-8, so 64 letters make 128 bytes. They are accepted and a 65th is
  // refused, which shows that characters are counted and not bytes.
  for (int i = 0; i < 64; ++i) letters += "\xC3\xA9";
  EXPECT_TRUE(limits_at_most_64_chars(letters));
  EXPECT_FALSE(limits_at_most_64_chars(letters + "\xC3\xA9"));
}

}  // namespace
}  // namespace orvane
