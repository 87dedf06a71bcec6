// Shared feed helpers: argument readers, ids, the parse cache, link rows and matching a reset
// address to an existing import.
#include <unordered_set>

#include "core/base/uuid.h"
#include "core/feeds/feeds_address.h"
#include "core/feeds/feed_args.h"
#include "core/feeds/feed_ids.h"
#include "core/feeds/feed_lookups.h"
#include "core/feeds/feed_parse.h"
#include "core/feeds/feeds_link_rows.h"
#include "core/feeds/feeds_match.h"
#include "core/feeds/feeds_reconcile.h"
#include "feeds_test_support.h"
#include "ical_test_util.h"

namespace orvane {
namespace {

using namespace orvane::testing;

// A string "key" wins, and a "key" that is not a string falls through to "uid". When neither is a
// string, the error names 'key', not 'uid'.
TEST(FeedsArgs, ItemKeyAndCalendarText) {
  EXPECT_EQ(*args_item_key(Json{{"key", "k"}, {"uid", "u"}}), "k");
  EXPECT_EQ(*args_item_key(Json{{"key", 3}, {"uid", "u"}}), "u");
  auto missing = args_item_key(Json{{"key", 3}});
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().kind, ErrorKind::BadArguments);
  EXPECT_EQ(missing.error().text, "missing string argument 'key'");
  // The text may come as "ics_base64" instead of "ics"; with neither given, the error names 'ics'.
  EXPECT_EQ(*args_required_ics(Json{{"ics_base64", "QkVHSU4="}}), "BEGIN");
  EXPECT_EQ(args_required_ics(Json::object()).error().text, "missing string argument 'ics'");
  // The byte order mark is dropped, CRLF and a lone CR both become LF, the folded line " 3" joins
  // "B:2" into "B:23", and a final newline is added. The literal is split after \xBF because the A
  // that follows is a hex digit and would be read as part of the escape.
  EXPECT_EQ(ical_canonical_text("\xEF\xBB\xBF"
                                "A:1\r\nB:2\r\n 3\rC:4"),
            "A:1\nB:23\nC:4\n");
}

TEST(FeedsIds, LinkIdsDependOnKindSourceAndKey) {
  // The id is a name-based UUID over the parts joined by newlines, so equal inputs give the same
  // id wherever it is computed. Changing the separator or the order would orphan stored rows.
  EXPECT_EQ(feeds_link_id("link", "h", "k"), uuid_v5_text(kLinkIdNamespace, "link\nh\nk"));
  // The kind is part of the name, so a link and an ignore of the same item live in separate rows.
  EXPECT_NE(feeds_link_id("link", "h", "k"), feeds_link_id("ignore", "h", "k"));
  EXPECT_EQ(feeds_feed_id_candidate("u", 3), uuid_v5_text(kFeedIdNamespace, "u\n3"));
}

TEST(FeedsIds, ParseCacheKeyNamesHashZoneAndMinute) {
  AwareTime now = at("2026-03-01T10:00:59+01:00");
  // The last part is whole minutes since 1970 in UTC: 10:00:59+01:00 is 09:00:59 UTC, and the 59
  // seconds are dropped. A fixed zone is named by its offset in seconds, a named one by its name.
  EXPECT_EQ(feeds_parse_cache_key("h", fixed_zone(-18000), now), "h|-18000|29539260");
  EXPECT_EQ(feeds_parse_cache_key("h", named_zone("Europe/Berlin"), now), "h|Europe/Berlin|29539260");
}

TEST(FeedsWindow, OccurrenceOutsideTheExpansionWindow) {
  ParsedCalendar cal;
  // Occurrence times without a Z are read in this zone, one hour ahead of UTC. So 01:30 on 30
  // August is 00:30 UTC, past the window's end, while 00:30 is still inside.
  cal.zone = fixed_zone(3600);
  // Only occurrences of a listed series are judged. "other/..." is never outside, whatever its
  // time, and neither is a key with no time part or with one that can't be read.
  cal.series_uids = {"s"};
  cal.window_start = at("2026-02-15T00:00:00+00:00");
  cal.window_end = at("2026-08-30T00:00:00+00:00");
  struct Case {
    const char* key;
    bool outside;
  } cases[] = {
      {"s/20250101T090000Z", true}, {"s/20260301T090000Z", false},     {"s/20270101", true},
      {"s/20260301", false},        {"other/20250101T090000Z", false}, {"s", false},
      {"s/not-a-time", false},      {"s/20260830T003000", false},  // 23:30 UTC in the calendar's zone
      {"s/20260830T013000", true},
  };
  for (const Case& c : cases) EXPECT_EQ(feeds_occurrence_outside_window(cal, c.key), c.outside) << c.key;
}

class FeedsHelpersTest : public FeedsTest {};

TEST_F(FeedsHelpersTest, ParseCacheReusesWithinOneMinute) {
  std::string feed = add_feed_id({{"a1", "Essay"}});
  auto state = feeds_fetch_state_get(lib->conn, feed);
  ASSERT_TRUE(state.ok());
  AwareTime now = at("2026-03-01T10:00:10+01:00");
  auto first = feeds_load_items(*lib, feed, now, fixed_zone(3600));
  ASSERT_TRUE(first.ok() && first->parsed);
  // 10:00:50 falls in the same minute as 10:00:10, so the very same calendar object must come
  // back; comparing pointers shows that nothing was parsed again.
  auto again = feeds_load_items(*lib, feed, at("2026-03-01T10:00:50+01:00"), fixed_zone(3600));
  EXPECT_EQ(again->parsed.get(), first->parsed.get());
  auto next_minute = feeds_load_items(*lib, feed, at("2026-03-01T10:01:00+01:00"), fixed_zone(3600));
  EXPECT_NE(next_minute->parsed.get(), first->parsed.get());
  // The time stays at 10:01:00, so only the zone differs from the previous load.
  auto other_zone = feeds_load_items(*lib, feed, at("2026-03-01T10:01:00+01:00"), fixed_zone(0));
  EXPECT_NE(other_zone->parsed.get(), next_minute->parsed.get());
  // The cache holds one entry per feed: a new minute or zone replaces the entry instead of adding
  // one.
  EXPECT_EQ(lib->feed_cache.entries.size(), 1u);
  // The entry was replaced twice: a calendar still held reads its items' texts.
  ASSERT_EQ(first->parsed->items.size(), 1u);
  EXPECT_EQ(first->parsed->items[0].key, "a1");
  EXPECT_EQ(first->parsed->items[0].title(), "Essay");
  // A parse failure leaves the entry that was there.
  std::string key = lib->feed_cache.entries[feed].key;
  FetchState bad;
  EXPECT_FALSE(feeds_parse_cached(*lib, feed, bad, "not a calendar", now, fixed_zone(0)).ok());
  EXPECT_EQ(lib->feed_cache.entries[feed].key, key);
}

TEST_F(FeedsHelpersTest, RemovedFeedIsRefusedButItsRowReads) {
  std::string feed = add_feed_id({{"a1", "Essay"}});
  call("feeds.remove", {{"id", feed}});
  EXPECT_EQ(feeds_get_feed(lib->conn, feed).error().text, "This calendar was removed");
  // The result has two layers: ok() tells that the query ran, has_value() that a row was found.
  // This reader returns removed rows, so its callers have to look at deleted themselves.
  auto row = feeds_row_by_id(lib->conn, feed);
  ASSERT_TRUE(row.ok() && row->has_value());
  EXPECT_TRUE((*row)->deleted);
}

TEST(FeedsLinkRows, TaskDescriptionFromItem) {
  FeedItem item;
  // An item without a text block gives an empty description.
  EXPECT_EQ(feeds_item_task_description(item), "");
  auto with = [&](std::optional<std::string> url, std::string description) {
    FeedItemText text;
    text.url = url;
    text.description = description;
    // The item only points at the text, which is local to the lambda, so the pointer is cleared
    // again before the lambda returns.
    item.text = &text;
    std::string composed = feeds_item_task_description(item);
    item.text = nullptr;
    return composed;
  };
  // Both parts are trimmed and joined by a blank line, the address first. A blank address counts
  // as none and leaves no empty lines ahead of the description.
  EXPECT_EQ(with("  https://school.example/a  ", "\n Read chapter 2 \n"), "https://school.example/a\n\nRead chapter 2");
  EXPECT_EQ(with(" ", "\n Read chapter 2 \n"), "Read chapter 2");
  // The composed text is cut to 50000 characters, not refused.
  EXPECT_EQ(with(" ", std::string(60000, 'd')).size(), 50000u);
}

TEST(FeedsLinkRows, AlreadyLinkedMessage) {
  // The calendar's name is trimmed, and a blank one is replaced by "another calendar".
  EXPECT_EQ(feeds_already_linked_error("  ").text, "This item is already linked from another calendar");
  EXPECT_EQ(feeds_already_linked_error(" Term ").text, "This item is already linked from Term");
  EXPECT_EQ(feeds_already_linked_error("Term").kind, ErrorKind::Value);
}

TEST(FeedsLinkRows, OwnerClasses) {
  FeedCatalogue catalogue;
  catalogue.names = {{"me", "Mine"}, {"other", "Other"}};
  // Class 0 is the asking feed itself, 1 a link with no feed, 2 a feed listed here as inactive,
  // and 3 a different active feed. An empty feed id counts the same as null.
  catalogue.inactive = {"held", "removed"};
  struct Case {
    std::optional<std::string> feed_id;
    int expected;
  } cases[] = {{"me", 0}, {std::nullopt, 1}, {"", 1}, {"held", 2}, {"removed", 2}, {"other", 3}};
  for (const Case& c : cases) {
    LinkRow link;
    link.feed_id = c.feed_id;
    EXPECT_EQ(feeds_link_owner_class(link, "me", catalogue), c.expected) << c.feed_id.value_or("(none)");
  }
}

TEST_F(FeedsHelpersTest, UpdateLinkColumns) {
  std::string feed = add_feed_id({{"a1", "Essay"}});
  std::string id = link(feed, "a1", add_task("Essay"));
  // The result counts changed rows, not columns: no columns gives 0, and two columns on one row
  // give 1.
  EXPECT_EQ(*feeds_update_link_columns(lib->conn, id, {}), 0);
  EXPECT_EQ(*feeds_update_link_columns(lib->conn, id, {{"follow_due", sql_int(0)}, {"applied_due", sql_text("x")}}), 1);
  EXPECT_EQ(text("SELECT follow_due || applied_due FROM feed_links"), "0x");
}

// Matches a set of new item keys against imports already stored. Keys are named k0, k1 and so on,
// so the overlap of two ranges can be read off their numbers: keys 10 to 19 share 10 with keys 0
// to 19.
class FeedsMatchTest : public FeedsTest {
 protected:
  // An import of the source with `links` linked keys and no stored calendar.
  FeedRow import_with_keys(const std::string& id, const std::string& source, int first, int count) {
    exec_sql_here("INSERT INTO feeds (id, name, url, source) VALUES ('" + id + "', 'n', 'u" + id + "', '" + source +
                  "')");
    // The rows are of kind 'ignore', so the tests built on them also show that ignored items count
    // as known keys of an import.
    for (int i = first; i < first + count; ++i)
      exec_sql_here("INSERT INTO feed_links (id, kind, source, item_key, feed_id) VALUES ('" + id + std::to_string(i) +
                    "', 'ignore', '" + source + "', 'k" + std::to_string(i) + "', '" + id + "')");
    return *feeds_get_feed(lib->conn, id);
  }
  static std::unordered_set<std::string> keys(int first, int count) {
    std::unordered_set<std::string> out;
    for (int i = first; i < first + count; ++i) out.insert(std::string("k").append(std::to_string(i)));
    return out;
  }
  std::string match(const std::vector<FeedRow>& imports, const std::string& source,
                    const std::unordered_set<std::string>& new_keys) {
    auto r = feeds_match_existing_calendar(*lib, imports, source, new_keys, at(kFeedNow), fixed_zone(3600));
    EXPECT_TRUE(r.ok());
    // "-" stands for no match.
    return r.ok() && *r ? (*r)->id : "-";
  }
};

TEST_F(FeedsMatchTest, HalfOfEachSideMustBeShared) {
  FeedRow twenty = import_with_keys("f20", "h", 0, 20);
  EXPECT_EQ(match({twenty}, "h", keys(10, 10)), "f20");  // 10 shared of 10 and of 20
  // Keys 11 to 20 share only 11 to 19 with the import, and 9 is less than half of its 20.
  EXPECT_EQ(match({twenty}, "h", keys(11, 10)), "-");    // 9 shared
  EXPECT_EQ(match({twenty}, "h", {}), "-");
  // Every key is shared here, but a different source rules the import out.
  EXPECT_EQ(match({twenty}, "other", keys(0, 20)), "-");
  FeedRow empty = import_with_keys("f0", "h", 0, 0);
  EXPECT_EQ(match({empty}, "h", keys(0, 3)), "-");
  FeedRow also = import_with_keys("fb", "h", 0, 20);
  // Both imports share all 20 keys, and the one listed first is returned.
  EXPECT_EQ(match({also, twenty}, "h", keys(0, 20)), "fb");
}

TEST_F(FeedsMatchTest, StoredCalendarKeysCount) {
  // No link rows are made here, so the keys can come only from the stored calendar.
  std::string feed = add_feed_id({{"k0", "A"}, {"k1", "B"}, {"k2", "C"}, {"k3", "D"}});
  auto row = feeds_get_feed(lib->conn, feed);
  // 3 of the import's 4 keys are shared. In the next check the single new key is shared too, but
  // it is only 1 of 4 on the import's side.
  EXPECT_EQ(match({*row}, "cal.example.org", keys(0, 3)), feed);
  EXPECT_EQ(match({*row}, "cal.example.org", keys(0, 1)), "-");
}

}  // namespace
}  // namespace orvane
