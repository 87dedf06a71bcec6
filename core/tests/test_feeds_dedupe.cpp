// Removing imports and merging duplicate imports.
#include <gtest/gtest.h>

#include "core_fixture.h"
#include "core/store/feeds_cache.h"
#include "core/feeds/feeds_dedupe.h"
#include "core/store/meta.h"

namespace orvane {
namespace {

using namespace orvane::testing;

class FeedsDedupeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lib = open_library(dir / "x.db");
    ASSERT_TRUE(lib);
  }
  void exec(const std::string& sql) { ASSERT_TRUE(lib->conn.exec(sql).ok()) << sql; }
  void feed(const std::string& id, const std::string& url, const std::string& name = "Term") {
    exec("INSERT INTO feeds(id, name, url, source) VALUES ('" + id + "', '" + name + "', '" + url + "', 'src')");
  }
  void download(const std::string& id, const std::string& text) {
    ASSERT_TRUE(meta_set(lib->conn, "feed_ics:" + id, text).ok());
    FetchState st;
    st.fetched_at = "2024-03-01T00:00:00Z";
    st.etag = "etag-" + id;
    st.ics_hash = text_fnv1a_hex(text);
    ASSERT_TRUE(feeds_fetch_state_put(lib->conn, id, st).ok());
  }
  std::string row(const std::string& id) {
    return query_text(
        lib->conn, "SELECT name || '|' || url || '|' || (deleted_at IS NOT NULL) FROM feeds WHERE id = '" + id + "'");
  }
  std::string link_feed(const std::string& id) {
    return query_text(lib->conn, "SELECT IFNULL(feed_id, '-') || '|' || dirty FROM feed_links WHERE id = '" + id + "'");
  }
  TempDir dir;
  std::unique_ptr<Library> lib;
};

TEST_F(FeedsDedupeTest, RemovedImportLeavesNoAddressInTheFile) {
  const std::string secret = "https://cal.example.org/private-token-7f3a9c/feed.ics";
  feed("f", secret, "Private calendar");
  download("f", "BEGIN:VCALENDAR\r\nX-MARK:calendar-body-5e2b\r\nEND:VCALENDAR\r\n");
  lib->feed_cache.entries["f"] = FeedParseEntry{"k", nullptr};
  ASSERT_TRUE(library_checkpoint(*lib).ok());
  auto removed = feeds_soft_delete(*lib, "f");
  ASSERT_TRUE(removed.ok());
  EXPECT_EQ(*removed, 1);
  EXPECT_EQ(row("f"), "||1");
  EXPECT_EQ(query_int(lib->conn, "SELECT COUNT(*) FROM meta WHERE key LIKE 'feed_%'"), 0);
  EXPECT_FALSE(lib->feed_cache.entries.count("f"));
  EXPECT_EQ(query_int(lib->conn, "PRAGMA secure_delete"), 0);
  ASSERT_TRUE(library_checkpoint(*lib).ok());
  std::string bytes = read_file(dir / "x.db");
  EXPECT_EQ(bytes.find("private-token-7f3a9c"), std::string::npos);
  EXPECT_EQ(bytes.find("calendar-body-5e2b"), std::string::npos);
  EXPECT_EQ(bytes.find("Private calendar"), std::string::npos);

  // Again, and for an id that names nothing: no row changes, leftovers still go.
  ASSERT_TRUE(meta_set(lib->conn, "feed_ics:f", std::string("leftover")).ok());
  EXPECT_EQ(*feeds_soft_delete(*lib, "f"), 0);
  EXPECT_EQ(query_int(lib->conn, "SELECT COUNT(*) FROM meta WHERE key LIKE 'feed_%'"), 0);
  EXPECT_EQ(*feeds_soft_delete(*lib, "nothing"), 0);
}

TEST_F(FeedsDedupeTest, MergesIntoTheSmallestIdAndMovesLinksAndText) {
  const std::string url = "https://cal.example.org/a.ics";
  feed("b", url);
  feed("a", url);
  feed("c", url);
  feed("z", "https://cal.example.org/A.ics");  // differs in the path's case: not a duplicate
  feed("gone", url);
  feed("blank1", "");
  feed("blank2", "");
  exec("UPDATE feeds SET deleted_at = '2024-01-01T00:00:00.000Z' WHERE id = 'gone'");
  download("b", "text of b");
  download("c", "text of c");
  exec(
      "INSERT INTO feed_links(id, kind, source, item_key, feed_id) VALUES ('lb', 'link', 's', 'k1', 'b'), "
      "('lc', 'ignore', 's', 'k2', 'c'), ('ldead', 'link', 's', 'k3', 'c'), ('lz', 'link', 's', 'k4', 'z')");
  exec("UPDATE feed_links SET deleted_at = '2024-01-02T00:00:00.000Z' WHERE id = 'ldead'");
  exec("UPDATE feed_links SET dirty = 0, updated_at = '2024-01-03T00:00:00.000Z'");

  auto merged = feeds_merge_duplicates_secure(*lib);
  ASSERT_TRUE(merged.ok()) << merged.error().text;
  EXPECT_EQ(*merged, 2);
  EXPECT_EQ(row("a"), "Term|" + url + "|0");
  EXPECT_EQ(row("b"), "||1");
  EXPECT_EQ(row("c"), "||1");
  EXPECT_EQ(row("z"), "Term|https://cal.example.org/A.ics|0");
  EXPECT_EQ(row("blank1"), "Term||0");
  for (const char* l : {"lb", "lc", "ldead"}) EXPECT_EQ(link_feed(l), "a|1") << l;
  EXPECT_EQ(link_feed("lz"), "z|0");
  EXPECT_EQ(query_int(lib->conn, "SELECT COUNT(*) FROM feed_links WHERE updated_at != '2024-01-03T00:00:00.000Z'"), 0);
  // The first merged import with a text supplies it; the second one's text is dropped.
  EXPECT_EQ(query_text(lib->conn, "SELECT value FROM meta WHERE key = 'feed_ics:a'"), "text of b");
  FetchState st = *feeds_fetch_state_get(lib->conn, "a");
  EXPECT_EQ(st.etag, "etag-b");
  EXPECT_EQ(st.ics_hash, text_fnv1a_hex("text of b"));
  EXPECT_EQ(query_int(lib->conn, "SELECT COUNT(*) FROM meta WHERE key GLOB 'feed_*:[bc]'"), 0);
  EXPECT_EQ(query_int(lib->conn, "PRAGMA secure_delete"), 0);

  // Nothing left to merge.
  EXPECT_EQ(*feeds_merge_duplicates_secure(*lib), 0);
}

TEST_F(FeedsDedupeTest, KeptImportKeepsItsOwnDownload) {
  feed("k1", "https://x.example.org/1");
  feed("k2", "https://x.example.org/1");
  feed("m1", "https://x.example.org/0");
  feed("m2", "https://x.example.org/0");
  download("k1", "own text");
  download("k2", "other text");
  auto merged = feeds_merge_duplicates(*lib);
  ASSERT_TRUE(merged.ok());
  EXPECT_EQ(*merged, 2);
  EXPECT_EQ(query_text(lib->conn, "SELECT value FROM meta WHERE key = 'feed_ics:k1'"), "own text");
  EXPECT_EQ(feeds_fetch_state_get(lib->conn, "k1")->etag, "etag-k1");
  EXPECT_EQ(query_int(lib->conn, "SELECT COUNT(*) FROM meta WHERE key LIKE 'feed_%:k2'"), 0);
  EXPECT_EQ(row("m2"), "||1");
}

TEST_F(FeedsDedupeTest, FailedMergeRestoresSecureDeletion) {
  feed("a", "https://x.example.org/1");
  feed("b", "https://x.example.org/1");
  // A link table that can no longer be read makes the merge fail part-way.
  exec("ALTER TABLE feed_links RENAME TO feed_links_old");
  auto merged = feeds_merge_duplicates_secure(*lib);
  EXPECT_FALSE(merged.ok());
  EXPECT_EQ(query_int(lib->conn, "PRAGMA secure_delete"), 0);
}

}  // namespace
}  // namespace orvane
