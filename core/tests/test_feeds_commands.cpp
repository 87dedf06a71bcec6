// Adding, changing and removing calendar imports.
#include "core/base/uuid.h"
#include "core/feeds/feeds_address.h"
#include "core/feeds/feed_parse.h"
#include "feeds_test_support.h"

namespace orvane {
namespace {

using namespace orvane::testing;

class FeedsCommandsTest : public FeedsTest {
 protected:
  std::string ics(const std::vector<CalItem>& items) { return calendar_text(items); }
  Json add_args(const std::string& url, const std::vector<CalItem>& items) {
    return {{"url", url}, {"ics", ics(items)}, {"now", kFeedNow}};
  }
  std::int64_t live_feeds() { return number("SELECT COUNT(*) FROM feeds WHERE deleted_at IS NULL"); }
  std::uintmax_t wal_size() {
    std::error_code ec;
    auto size = std::filesystem::file_size(dir / "lib.db-wal", ec);
    return ec ? 0 : size;
  }
};

const std::vector<CalItem> kTerm = {{"a1", "Essay"}, {"a2", "Lab"}};
const std::vector<CalItem> kOther = {{"b1", "Reading"}, {"b2", "Quiz"}};

TEST_F(FeedsCommandsTest, AddNewImport) {
  CallOutput out = call("feeds.add", add_args(kFeedUrl, kTerm));
  Json v = Json::parse(out.result);
  EXPECT_EQ(out.events, (Events{"changed"}));
  EXPECT_EQ(v["already"], false);
  EXPECT_EQ(v["replaced"], false);
  EXPECT_EQ(v["feed"]["id"], feeds_url_id(kFeedUrl));
  EXPECT_EQ(v["feed"]["name"], "Term");
  EXPECT_EQ(v["feed"]["source"], "cal.example.org");
  EXPECT_EQ(v["feed"]["sort_order"], 0);
  EXPECT_EQ(v["downloaded"], true);
  EXPECT_EQ(keys_in(v, "new"), (std::vector<std::string>{"a1", "a2"}));
  EXPECT_EQ(text("SELECT include_events || auto_add FROM feeds"), "00");
  // The calendar text is kept for later views, in the form it was read.
  EXPECT_EQ(text("SELECT value FROM meta WHERE key = 'feed_ics:" + v["feed"]["id"].get<std::string>() + "'"),
            ical_canonical_text(ics(kTerm)));
  Json second = value("feeds.add", add_args("https://other.example.net/x.ics", kOther));
  EXPECT_EQ(second["feed"]["sort_order"], 1);
}

TEST_F(FeedsCommandsTest, NameComesFromArgumentCalendarOrHost) {
  struct Case {
    Json name;
    std::string calendar_name;
    std::string expected;
  } cases[] = {
      {"  My term  ", "Term", "My term"},
      {"   ", "Term", "Term"},
      {nullptr, "", "cal2.example.org"},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string text = c.calendar_name.empty() ? calendar_text(kTerm, "") : calendar_text(kTerm, c.calendar_name);
    if (c.calendar_name.empty()) {
      const std::string marker = "X-WR-CALNAME:\r\n";
      text.erase(text.find(marker), marker.size());
    }
    // Other hosts, so that no case is taken for a reset address of an earlier one.
    Json args = {{"url", "https://cal" + std::to_string(n++) + ".example.org/n.ics"},
                 {"ics", text},
                 {"now", kFeedNow},
                 {"max_feeds", 10}};
    if (!c.name.is_null()) args["name"] = c.name;
    EXPECT_EQ(value("feeds.add", args)["feed"]["name"], c.expected);
  }
  Json args = add_args("https://cal.example.org/long.ics", kOther);
  args["name"] = std::string(201, 'x');
  CoreError err = fail("feeds.add", args);
  EXPECT_EQ(err.text, "Calendar name is too long (200 characters at most)");
}

TEST_F(FeedsCommandsTest, AddKnownAddressRefreshesEvenAtTheLimit) {
  value("feeds.add", add_args(kFeedUrl, kTerm));
  value("feeds.add", add_args("https://other.example.net/x.ics", kOther));
  Json v = value("feeds.add", add_args(kFeedUrl, {{"a1", "Essay"}, {"a3", "New one"}}));
  EXPECT_EQ(v["already"], true);
  EXPECT_EQ(v["replaced"], false);
  EXPECT_EQ(keys_in(v, "new"), (std::vector<std::string>{"a1", "a3"}));
  EXPECT_EQ(live_feeds(), 2);
}

TEST_F(FeedsCommandsTest, LimitRefusesNewImportsWithExactMessages) {
  value("feeds.add", add_args(kFeedUrl, kTerm));
  value("feeds.add", add_args("https://other.example.net/x.ics", kOther));
  std::string before = dump();
  CoreError err = fail("feeds.add", add_args("https://third.example.com/c.ics", {{"c1", "Talk"}}));
  EXPECT_EQ(err.kind, ErrorKind::Value);
  EXPECT_EQ(err.text, "You can add up to 2 calendars");
  Json one = add_args("https://third.example.com/c.ics", {{"c1", "Talk"}});
  one["max_feeds"] = 1;
  EXPECT_EQ(fail("feeds.add", one).text, "You can add up to 1 calendar");
  // The failed call rolled back its write of the remembered limit too.
  EXPECT_EQ(dump(), before);
  EXPECT_EQ(live_feeds(), 2);
}

TEST_F(FeedsCommandsTest, RememberedLimit) {
  Json args = add_args(kFeedUrl, kTerm);
  args["max_feeds"] = 3;
  value("feeds.add", args);
  EXPECT_EQ(text("SELECT value FROM meta WHERE key = 'feed_max'"), "3");
  args = add_args("https://other.example.net/x.ics", kOther);
  args["max_feeds"] = 0;
  EXPECT_EQ(fail("feeds.add", args).text, "You can add up to 0 calendars");
  EXPECT_EQ(text("SELECT value FROM meta WHERE key = 'feed_max'"), "3");
  // A text that is no calendar stores nothing, not even the limit.
  args = {{"url", "https://x.example.com/a.ics"}, {"ics", "hello"}, {"now", kFeedNow}, {"max_feeds", 7}};
  EXPECT_EQ(fail("feeds.add", args).text, "This link doesn't lead to a calendar feed");
  EXPECT_EQ(text("SELECT value FROM meta WHERE key = 'feed_max'"), "3");
  EXPECT_EQ(live_feeds(), 1);
}

TEST_F(FeedsCommandsTest, HeldBackImportRefusesRefresh) {
  Json args = add_args(kFeedUrl, kTerm);
  args["max_feeds"] = 2;
  value("feeds.add", args);
  std::string feed = text("SELECT id FROM feeds");
  value("feeds.add", add_args("https://other.example.net/x.ics", kOther));
  std::string second = text("SELECT id FROM feeds WHERE id <> '" + feed + "'");
  exec_sql_here("UPDATE meta SET value = '1' WHERE key = 'feed_max'");
  CoreError err = fail("feeds.sync", {{"id", second}, {"now", kFeedNow}, {"ics", ics(kOther)}});
  EXPECT_EQ(err.text, "This account allows 1 calendar, so this one is paused. Remove a calendar to use it.");
  Json list = value("feeds.list");
  EXPECT_EQ(list[1]["held"], true);
  EXPECT_EQ(value("feeds.list", {{"max_feeds", 2}})[1]["held"], false);
}

TEST_F(FeedsCommandsTest, ResetAddressJoinsItsImportAtTheLimit) {
  std::string feed = add_feed_id(kTerm);
  value("feeds.add", add_args("https://other.example.net/x.ics", kOther));
  const std::string reset = "https://cal.example.org/new-token.ics";
  CallOutput out = call("feeds.add", add_args(reset, {{"a1", "Essay"}, {"a2", "Lab"}, {"a3", "Extra"}}));
  Json v = Json::parse(out.result);
  EXPECT_EQ(v["replaced"], true);
  EXPECT_EQ(v["already"], false);
  EXPECT_EQ(v["feed"]["id"], feed);
  EXPECT_EQ(text("SELECT url || '|' || source FROM feeds WHERE id = '" + feed + "'"), reset + "|cal.example.org");
  EXPECT_EQ(live_feeds(), 2);
  EXPECT_EQ(keys_in(v, "new"), (std::vector<std::string>{"a1", "a2", "a3"}));
}

TEST_F(FeedsCommandsTest, SyncedRowWithoutAddressTakesIt) {
  std::string id = feeds_url_id(kFeedUrl);
  exec_sql_here("INSERT INTO feeds (id, name, url, source, sort_order) VALUES ('" + id +
                "', 'From sync', '', 'cal.example.org', 4)");
  Json v = value("feeds.add", add_args(kFeedUrl, kTerm));
  EXPECT_EQ(v["replaced"], true);
  EXPECT_EQ(text("SELECT name || '|' || url FROM feeds"), "From sync|" + std::string(kFeedUrl));
  // The new address is not left lying in the write-ahead log.
  EXPECT_EQ(wal_size(), 0u);
  value("feeds.update", {{"id", id}, {"name", "Renamed"}});
  EXPECT_GT(wal_size(), 0u);
  value("feeds.update", {{"id", id}, {"url", kFeedUrl}});
  EXPECT_EQ(wal_size(), 0u);
}

TEST_F(FeedsCommandsTest, RemovedImportIsRevivedWithItsSettings) {
  std::string list = personal();
  std::string feed = add_feed_id(kTerm);
  value("feeds.update", {{"id", feed}, {"include_events", true}, {"target_genre_id", list}});
  call("feeds.clear_older", {{"id", feed}, {"now", kFeedNow}});
  call("feeds.remove", {{"id", feed}});
  EXPECT_EQ(text("SELECT name || url FROM feeds"), "");
  std::string removed_at = text("SELECT deleted_at FROM feeds");
  Json v = value("feeds.add", add_args(kFeedUrl, kTerm));
  EXPECT_EQ(v["feed"]["id"], feed);
  EXPECT_EQ(v["feed"]["include_events"], true);
  EXPECT_EQ(v["feed"]["target_genre_id"], list);
  EXPECT_EQ(v["feed"]["ignored_before"], "2026-03-01T10:00:00+01:00");
  EXPECT_GT(text("SELECT added_at FROM feeds"), removed_at);
  EXPECT_EQ(number("SELECT deleted_at IS NULL FROM feeds"), 1);
}

TEST_F(FeedsCommandsTest, IdTakenByAnotherAddressGetsNextCandidate) {
  std::string taken = feeds_url_id(kFeedUrl);
  exec_sql_here("INSERT INTO feeds (id, name, url, source) VALUES ('" + taken +
                "', 'Odd', 'https://elsewhere.example.com/z.ics', 'elsewhere.example.com')");
  Json v = value("feeds.add", add_args(kFeedUrl, kTerm));
  EXPECT_EQ(v["feed"]["id"], uuid_v5_text(kFeedIdNamespace, std::string(kFeedUrl) + "\n2"));
}

TEST_F(FeedsCommandsTest, UpdateMembers) {
  std::string feed = add_feed_id(kTerm);
  CallOutput out = call("feeds.update", {{"id", feed}});
  EXPECT_EQ(out.events, (Events{"changed"}));
  EXPECT_EQ(Json::parse(out.result)["id"], feed);

  Json v = value("feeds.update", {{"id", feed}, {"name", "  Spring  "}, {"sort_order", 5000000}});
  EXPECT_EQ(v["name"], "Spring");
  EXPECT_EQ(v["sort_order"], 1000000);
  v = value("feeds.update", {{"id", feed}, {"sort_order", 2.5}});
  EXPECT_EQ(v["sort_order"], 1000000);

  struct Bad {
    Json args;
    const char* message;
  } bad[] = {
      {{{"name", " "}}, "Calendar name is required"},
      {{{"name", std::string(201, 'n')}}, "Calendar name is too long (200 characters at most)"},
      {{{"name", "Kept?"}, {"target_genre_id", "no-such-list"}}, "That list no longer exists"},
  };
  for (Bad& b : bad) {
    b.args["id"] = feed;
    EXPECT_EQ(fail("feeds.update", b.args).text, b.message);
  }
  EXPECT_EQ(text("SELECT name FROM feeds"), "Spring");
  v = value("feeds.update", {{"id", feed}, {"target_genre_id", personal()}});
  EXPECT_EQ(v["target_genre_id"], personal());
  v = value("feeds.update", {{"id", feed}, {"target_genre_id", ""}});
  EXPECT_TRUE(v["target_genre_id"].is_null());
  EXPECT_EQ(text("SELECT IFNULL(target_genre_id, '-') FROM feeds"), "-");

  value("feeds.add", add_args("https://other.example.net/x.ics", kOther));
  EXPECT_EQ(fail("feeds.update", {{"id", feed}, {"url", "https://other.example.net/x.ics"}}).text,
            "This calendar is already added");
  v = value("feeds.update", {{"id", feed}, {"url", "https://cal.example.org/moved.ics"}});
  EXPECT_EQ(text("SELECT url FROM feeds WHERE id = '" + feed + "'"), "https://cal.example.org/moved.ics");
  EXPECT_EQ(fail("feeds.update", {{"id", "nope"}}).text, "This calendar was removed");
}

TEST_F(FeedsCommandsTest, RemoveScrubsAndReports) {
  std::string feed = add_feed_id(kTerm);
  std::string task = add_task("Essay");
  link(feed, "a1", task);
  ASSERT_EQ(number("PRAGMA secure_delete"), 0);
  CallOutput out = call("feeds.remove", {{"id", feed}});
  EXPECT_EQ(out.events, (Events{"changed"}));
  EXPECT_EQ(out.result, "null");
  EXPECT_EQ(number("SELECT COUNT(*) FROM meta WHERE key LIKE 'feed_%:%'"), 0);
  EXPECT_EQ(number("SELECT COUNT(*) FROM feed_links WHERE deleted_at IS NULL"), 1);
  out = call("feeds.remove", {{"id", feed}});
  EXPECT_TRUE(out.events.empty());
  out = call("feeds.remove", {{"id", "unknown"}});
  EXPECT_TRUE(out.events.empty());
  EXPECT_EQ(number("PRAGMA secure_delete"), 0);
  EXPECT_EQ(read_file(dir / "lib.db").find(kFeedUrl), std::string::npos);
}

}  // namespace
}  // namespace orvane
