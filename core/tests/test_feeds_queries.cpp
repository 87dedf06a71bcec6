// Reading imports and their links, suggesting tasks for an item, and the download marks.
#include "core/store/feeds_cache.h"
#include "feeds_test_support.h"
#include "core/store/meta.h"
#include "core/base/text_words.h"

namespace orvane {
namespace {

using namespace orvane::testing;

class FeedsQueriesTest : public FeedsTest {
 protected:
  // extra is a copy, so filling it in leaves the caller's object alone. A key given as null still
  // counts as contained, which lets a caller drop the default a1 and name the item by uid instead.
  Json suggest(const std::string& feed, Json extra = Json::object()) {
    extra["id"] = feed;
    extra["now"] = kFeedNow;
    if (!extra.contains("key")) extra["key"] = "a1";
    return value("feeds.suggest", extra);
  }
  static std::vector<std::string> titles(const Json& suggestions) {
    std::vector<std::string> out;
    for (const Json& s : suggestions) out.push_back(s["task"]["title"]);
    return out;
  }
};

// The near task has the item's title in lower case and a due three days later. Essay shares one
// word but is due at the same instant, since 18:00+01:00 is 17:00 UTC. Groceries shares no word
// and has no due, so it drops out, as do the completed task and the one already linked to a1.
TEST_F(FeedsQueriesTest, SuggestScoresTitlesAndDues) {
  std::string feed = add_feed_id({{"a1", "Essay Draft", "20260310T170000Z"}, {"a2", "x y", "20260310T170000Z"}});
  std::string near = add_task("essay draft", {{"due_at", "2026-03-13T17:00:00+00:00"}});
  add_task("Draft of essay");
  add_task("Essay", {{"due_at", "2026-03-10T18:00:00+01:00"}});
  add_task("Groceries");
  std::string done = add_task("Essay Draft");
  call("toggle_complete", {{"task_id", done}, {"now", kFeedNow}});
  std::string linked = add_task("Essay Draft");
  link(feed, "a1", linked);

  Json s = suggest(feed);
  // Essay and Draft of essay tie at 0.6; the one with a due stands first.
  EXPECT_EQ(titles(s), (std::vector<std::string>{"essay draft", "Essay", "Draft of essay"}));
  EXPECT_DOUBLE_EQ(s[0]["score"].get<double>(), 0.872);
  EXPECT_DOUBLE_EQ(s[1]["score"].get<double>(), 0.6);
  EXPECT_DOUBLE_EQ(s[2]["score"].get<double>(), 0.6);
  EXPECT_EQ(s[0]["task"]["id"], near);
  // A limit of 1 keeps the best entry, while -1 gives the same three as no limit.
  EXPECT_EQ(titles(suggest(feed, {{"limit", 1}})), (std::vector<std::string>{"essay draft"}));
  EXPECT_EQ(suggest(feed, {{"limit", -1}}).size(), 3u);

  // One-letter words give no word score: only the title match and the due count.
  Json one = suggest(feed, {{"key", nullptr}, {"uid", "a2"}});
  // The dues decide here: the task due at the same instant comes before the one three days off,
  // and tasks without a due are absent.
  EXPECT_EQ(titles(one), (std::vector<std::string>{"Essay", "essay draft"}));
}

TEST_F(FeedsQueriesTest, SuggestRefusals) {
  std::string feed = add_feed_id({{"a1", "Essay"}});
  CoreError err = fail("feeds.suggest", {{"id", feed}, {"now", kFeedNow}});
  EXPECT_EQ(err.kind, ErrorKind::BadArguments);
  EXPECT_EQ(err.text, "missing string argument 'key'");
  EXPECT_EQ(fail("feeds.suggest", {{"id", feed}, {"now", kFeedNow}, {"key", "zz"}}).text,
            "This item is no longer in the calendar");
  exec_sql_here("DELETE FROM meta WHERE key LIKE 'feed_%'");
  EXPECT_EQ(fail("feeds.suggest", {{"id", feed}, {"now", kFeedNow}, {"key", "a1"}}).text, "Sync this calendar first");
  // This id has no download either, so the answer shows that the import itself is looked up before
  // its text.
  EXPECT_EQ(fail("feeds.suggest", {{"id", "gone"}, {"now", kFeedNow}, {"key", "a1"}}).text,
            "This calendar was removed");
}

// Words of one character are left out, so a, x and y vanish while 42 and 名前 stay. A capital sigma
// at the end of a word becomes ς, elsewhere σ, and ß is kept rather than widened to ss.
TEST(TextWords, UnicodeWordsAndLowerCase) {
  EXPECT_EQ(text_word_set("Ärger, Übung! a 42 ΣΊΣΥΦΟΣ x-y 名前"),
            (std::set<std::string>{"42", "ärger", "übung", "σίσυφος", "名前"}));
  EXPECT_EQ(text_lower_unicode("ÄRGER Straße"), "ärger straße");
}

TEST_F(FeedsQueriesTest, ClearOlderStoresTheTime) {
  std::string feed = add_feed_id({{"a1", "Essay"}});
  // Without before, now itself is stored. The result is JSON text, hence the quotes inside the
  // expected string.
  CallOutput out = call("feeds.clear_older", {{"id", feed}, {"now", "2024-05-03T08:00:00+02:00"}});
  EXPECT_EQ(out.result, "\"2024-05-03T08:00:00+02:00\"");
  EXPECT_EQ(out.events, (Events{"changed"}));
  // A before without an offset is stored with +02:00, the offset that now has here.
  out = call("feeds.clear_older",
             {{"id", feed}, {"now", "2024-05-03T08:00:00+02:00"}, {"before", "2024-05-01T00:00:00"}});
  EXPECT_EQ(text("SELECT ignored_before FROM feeds"), "2024-05-01T00:00:00+02:00");
  // A time that can't be read must leave the earlier value in place.
  EXPECT_EQ(fail("feeds.clear_older", {{"id", feed}, {"now", kFeedNow}, {"before", "soon"}}).kind, ErrorKind::Value);
  EXPECT_EQ(text("SELECT ignored_before FROM feeds"), "2024-05-01T00:00:00+02:00");
}

TEST_F(FeedsQueriesTest, FetchFailedRecordsTheErrorAndKeepsTheText) {
  std::string feed = add_feed_id({{"a1", "Essay"}});
  std::string text_before = text("SELECT value FROM meta WHERE key = 'feed_ics:" + feed + "'");
  CallOutput out = call("feeds.fetch_failed", {{"id", feed}, {"now", kFeedNow}});
  EXPECT_EQ(out.events, (Events{"changed"}));
  auto state = feeds_fetch_state_get(lib->conn, feed);
  ASSERT_TRUE(state.ok());
  EXPECT_EQ(state->error, "Couldn't download");
  EXPECT_EQ(state->error_at, kFeedNow);
  EXPECT_TRUE(state->fetched_at.has_value());
  // The message is cut to 500 characters: 600 letters go in, 500 are stored.
  call("feeds.fetch_failed", {{"id", feed}, {"now", kFeedNow}, {"error", std::string(600, 'e')}});
  state = feeds_fetch_state_get(lib->conn, feed);
  EXPECT_EQ(state->error, std::string(500, 'e'));
  EXPECT_EQ(text("SELECT value FROM meta WHERE key = 'feed_ics:" + feed + "'"), text_before);
}

TEST_F(FeedsQueriesTest, FetchFailedMovesAnOlderStoredTextOut) {
  std::string feed = add_feed_id({{"a1", "Essay"}});
  const std::string old_text = calendar_text({{"old", "Old item"}});
  // This form of the state row holds the whole calendar text under ics. It overwrites the row
  // written by the add, so the failed fetch has to split text and state while recording its error.
  Json legacy = {{"fetched_at", "2026-01-01T00:00:00+00:00"}, {"ics", old_text}};
  ASSERT_TRUE(meta_set(lib->conn, "feed_fetch:" + feed, json_write(legacy)).ok());
  call("feeds.fetch_failed", {{"id", feed}, {"now", kFeedNow}, {"error", "timeout"}});
  EXPECT_EQ(text("SELECT value FROM meta WHERE key = 'feed_ics:" + feed + "'"), old_text);
  Json state = Json::parse(text("SELECT value FROM meta WHERE key = 'feed_fetch:" + feed + "'"));
  EXPECT_FALSE(state.contains("ics"));
  EXPECT_EQ(state["ics_hash"], text_fnv1a_hex(old_text));
  EXPECT_EQ(state["error"], "timeout");
}

TEST_F(FeedsQueriesTest, LinksListsLiveImportsFirst) {
  call("feeds.add",
       {{"url", kFeedUrl}, {"ics", calendar_text({{"a1", "Essay"}})}, {"now", kFeedNow}, {"max_feeds", 3}});
  // Reads the only row, so it has to run before the second import is added.
  std::string first = text("SELECT id FROM feeds");
  std::string second = add_feed_id({{"b1", "Quiz"}}, "https://other.example.net/b.ics");
  std::string t1 = add_task("Essay");
  std::string t2 = add_task("Quiz");
  link(first, "a1", t1, ", missing_since", ", '2026-02-01T00:00:00+00:00'");
  link(second, "b1", t2);
  // The link outlives its import: it is listed after the live one, though it was made first, and
  // has an empty feed name.
  call("feeds.remove", {{"id", first}});
  Json links = value("feeds.links");
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0]["task_id"], t2);
  EXPECT_EQ(links[0]["feed_name"], "Term");
  EXPECT_EQ(links[0]["missing"], false);
  EXPECT_EQ(links[1]["task_id"], t1);
  EXPECT_EQ(links[1]["feed_name"], "");
  EXPECT_EQ(links[1]["missing"], true);
  EXPECT_EQ(links[1]["host"], "cal.example.org");
}

TEST_F(FeedsQueriesTest, RefreshKeepsOrClearsValidators) {
  std::string feed = add_feed_id({{"a1", "Essay"}});
  sync(feed, {{"a1", "Essay"}}, kFeedNow, {{"etag", "\"v1\""}, {"last_modified", "Mon"}});
  call("feeds.sync", {{"id", feed}, {"now", "2026-03-01T11:00:00+01:00"}, {"not_modified", true}});
  auto state = feeds_fetch_state_get(lib->conn, feed);
  EXPECT_EQ(state->etag, "\"v1\"");
  EXPECT_EQ(state->last_modified, "Mon");
  EXPECT_EQ(state->fetched_at, "2026-03-01T11:00:00+01:00");
  // A full download replaces both validators. This one brings none, so the old ones must go;
  // otherwise a later request could be answered as unmodified on behalf of a text that is no
  // longer stored.
  sync(feed, {{"a1", "Essay"}});
  state = feeds_fetch_state_get(lib->conn, feed);
  EXPECT_FALSE(state->etag.has_value());
  EXPECT_FALSE(state->last_modified.has_value());
  exec_sql_here("DELETE FROM meta WHERE key LIKE 'feed_%'");
  EXPECT_EQ(fail("feeds.sync", {{"id", feed}, {"now", kFeedNow}, {"not_modified", true}}).text,
            "Sync this calendar first");
}

TEST_F(FeedsQueriesTest, ReplacedCalendarTextLeavesNoTraceInTheFile) {
  std::string feed = add_feed_id({{"a1", "Seminar secret-marker-91c2", "20260310T170000Z", std::string(3000, 'p')}});
  sync(feed, {{"a1", "Seminar", "20260310T170000Z"}});
  // The checkpoint brings the latest pages into lib.db, so the search below reads the state after
  // the second sync.
  ASSERT_TRUE(library_checkpoint(*lib).ok());
  EXPECT_EQ(read_file(dir / "lib.db").find("secret-marker-91c2"), std::string::npos);
  // SQLite may leave deleted content in freed space unless secure_delete is on. It reads 0 here,
  // so the old text has to be gone without that setting staying on for the connection.
  EXPECT_EQ(number("PRAGMA secure_delete"), 0);
}

}  // namespace
}  // namespace orvane
