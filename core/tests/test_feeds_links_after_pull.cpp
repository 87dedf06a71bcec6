// The feed repairs after a sync pull: calendar changes another device took into a link reach
// this device's task, or the link goes back to what the task carries.
#include "core/feeds/feeds_after_pull.h"
#include "core/store/feeds_cache.h"
#include "core/feeds/feed_ids.h"
#include "core/feeds/feed_lookups.h"
#include "feeds_test_support.h"

namespace orvane {
namespace {

using namespace orvane::testing;

// Starts each test with one task linked to item a1. The tests play a sync pull by taking a copy of
// the link row, changing the row with plain SQL, and then running the repair with the copy as the
// state before the pull.
class FeedsAfterPullTest : public FeedsTest {
 protected:
  void SetUp() override {
    FeedsTest::SetUp();
    feed = add_feed_id({{"a1", "Essay", "20260310T170000Z", "Write it"}});
    Json r = value("feeds.link_new", {{"now", kFeedNow}, {"id", feed}, {"key", "a1"}});
    task_id = r["task"]["id"];
    link_id = feeds_link_id("link", source_of(feed), "a1");
  }
  // Must be called before the SQL that stands for the pull, since the repair works from the
  // difference between this copy and the stored row.
  PreviousLinks previous() {
    auto row = feeds_get_link(conn(), link_id);
    EXPECT_TRUE(row.ok() && *row);
    return {{link_id, **row}};
  }
  int after_pull(const PreviousLinks& before) {
    auto n = feeds_after_pull(*lib, {{"now", kFeedNow}}, before);
    EXPECT_TRUE(n.ok()) << (n.ok() ? "" : n.error().display());
    // -1 marks a failure, so it can't be mistaken for a count of changed tasks.
    return n.ok() ? *n : -1;
  }
  std::string feed, task_id, link_id;
};

TEST_F(FeedsAfterPullTest, PulledDueMovesTheFollowingTask) {
  PreviousLinks before = previous();
  exec_sql_here("UPDATE feed_links SET applied_due = '2026-03-12T17:00:00+00:00'");
  EXPECT_EQ(after_pull(before), 1);
  // The pulled 17:00 UTC is written to the task as 18:00 at +01:00.
  EXPECT_EQ(task_row(task_id)["due_at"], "2026-03-12T18:00:00+01:00");
  EXPECT_EQ(number("PRAGMA secure_delete"), 0);
  // Nothing pulled since: nothing more to do.
  EXPECT_EQ(after_pull(previous()), 0);
}

TEST_F(FeedsAfterPullTest, PulledTitleThisDeviceHasNotDownloadedPutsTheHashBack) {
  PreviousLinks before = previous();
  const std::string old_hash = text("SELECT applied_title_hash FROM feed_links");
  // The hash belongs to a title that this device's calendar does not have yet. Setting dirty to 0
  // makes the row look pulled, and the check below confirms it before the repair runs, so the
  // later check measures the repair alone.
  exec_sql_here("UPDATE feed_links SET applied_title_hash = '" + text_fnv1a_hex("Essay v2") +
                "', dirty = 0, updated_at = updated_at || 'x'");
  ASSERT_EQ(number("SELECT dirty FROM feed_links"), 0);
  EXPECT_EQ(after_pull(before), 0);
  EXPECT_EQ(text("SELECT applied_title_hash FROM feed_links"), old_hash);
  EXPECT_EQ(number("SELECT dirty FROM feed_links"), 0);  // the repair is not sent back
  EXPECT_EQ(task_row(task_id)["title"], "Essay");

  // The calendar now says so too: the task takes the pulled title.
  sync(feed, {{"a1", "Essay v2", "20260310T170000Z", "Write it"}});
  // The sync may already have moved the task and the hash on. Both are put back here, and the copy
  // is taken afterwards, so that the new hash counts as a pulled change again.
  exec_sql_here("UPDATE tasks SET title = 'Essay' WHERE id = '" + task_id + "'");
  exec_sql_here("UPDATE feed_links SET applied_title_hash = '" + old_hash + "'");
  before = previous();
  exec_sql_here("UPDATE feed_links SET applied_title_hash = '" + text_fnv1a_hex("Essay v2") + "'");
  EXPECT_EQ(after_pull(before), 1);
  EXPECT_EQ(task_row(task_id)["title"], "Essay v2");
}

TEST_F(FeedsAfterPullTest, EditedTaskIsLeftAlone) {
  call("update_task", {{"task_id", task_id}, {"title", "My own"}, {"now", kFeedNow}});
  PreviousLinks before = previous();
  exec_sql_here("UPDATE feed_links SET applied_title_hash = '" + text_fnv1a_hex("Essay v2") + "'");
  EXPECT_EQ(after_pull(before), 0);
  EXPECT_EQ(task_row(task_id)["title"], "My own");
  // With the title edited by the user, the pulled hash stays too: neither the task nor the link is
  // put back.
  EXPECT_EQ(text("SELECT applied_title_hash FROM feed_links"), text_fnv1a_hex("Essay v2"));
}

TEST(FeedsTaskDueFor, KindsAndTheMinuteRule) {
  const CalendarZone plus_one{nullptr, 3600, {}};
  struct Case {
    const char* value;
    int kind;
    const char* expected;
  };
  // Kind 0 is a date and becomes 23:59 of that day, kind 1 an instant converted to the zone, and
  // kind 2 a clock time kept as written. A result of exactly 09:00 becomes 08:59, as 08:00 UTC
  // does in kind 1, while 17:00 and 18:00 stay as they are.
  const Case cases[] = {
      {"2026-03-12T00:00:00+00:00", 0, "2026-03-12T23:59:00+01:00"},
      {"2026-03-12T17:00:00+00:00", 1, "2026-03-12T18:00:00+01:00"},
      {"2026-03-12T08:00:00+00:00", 1, "2026-03-12T08:59:00+01:00"},
      {"2026-03-12T17:00:00+00:00", 2, "2026-03-12T17:00:00+01:00"},
      {"2026-03-12T09:00:00+00:00", 2, "2026-03-12T08:59:00+01:00"},
  };
  for (const Case& c : cases) {
    auto value = timeutil_parse_iso(c.value, 0);
    ASSERT_TRUE(value.ok());
    EXPECT_EQ(timeutil_isoformat(feeds_task_due_for(*value, c.kind, plus_one)), c.expected) << c.value << c.kind;
  }
}

}  // namespace
}  // namespace orvane
