/*
 * Checks which calendar links go on following once a task's due date has changed. Link rows are
 * written with plain SQL, feeds_links_following_due gets the old and new due dates, and both its
 * count and the follow_due column are compared. The last test calls the underlying due comparisons
 * directly, without a database.
 */
#include <gtest/gtest.h>

#include "core/store/feeds_links_follow.h"
#include "store_test_support.h"

namespace orvane {
namespace {

using namespace orvane::testing;

std::optional<AwareTime> at(const char* text) {
  // Null text stands for a task without a due date.
  if (!text) return std::nullopt;
  auto t = timeutil_parse_iso(text, 0);
  EXPECT_TRUE(t.ok()) << text;
  return *t;
}

class LinksFollowingDue : public StoreTest {};

TEST_F(LinksFollowingDue, UserMovesDecideWhetherALinkKeepsFollowing) {
  struct Case {
    const char* applied;  // the link's last applied calendar value
    const char* old_due;
    const char* new_due;
    bool keeps;
  };
  const Case cases[] = {
      // A date (midnight UTC): the end of the same day agrees, the next day does not.
      {"2025-03-07T00:00:00+00:00", "2025-03-07T00:00:00+01:00", "2025-03-07T23:59:00+01:00", true},
      {"2025-03-07T00:00:00+00:00", "2025-03-07T00:00:00+01:00", "2025-03-08T00:00:00+01:00", false},
      // An instant: the same instant in another offset agrees, an hour later does not.
      {"2025-03-07T14:00:00+00:00", "2025-03-07T15:00:00+01:00", "2025-03-07T09:00:00-05:00", true},
      {"2025-03-07T14:00:00+00:00", "2025-03-07T15:00:00+01:00", "2025-03-07T16:00:00+01:00", false},
      // Clearing: follows on only when the calendar gave no date.
      {"2025-03-07T14:00:00+00:00", "2025-03-07T15:00:00+01:00", nullptr, false},
      {nullptr, "2025-03-07T15:00:00+01:00", nullptr, true},
      {"unreadable", "2025-03-07T15:00:00+01:00", nullptr, true},
      // Giving a date to a task that had none.
      {"2025-03-07T14:00:00+00:00", nullptr, "2025-03-07T15:00:00+01:00", false},
      // The old due already disagreed with the calendar: only an unchanged instant keeps it.
      {"2025-03-07T14:00:00+00:00", "2025-03-20T15:00:00+01:00", "2025-03-20T14:00:00+00:00", true},
  };
  for (const auto& c : cases) {
    // Each case inserts the same id 'l', so the previous row has to go first.
    ASSERT_TRUE(conn().exec("DELETE FROM feed_links").ok());
    // follow_due is left to its column default, which is on; the cases that keep following read it
    // back as 1.
    std::string sql =
        "INSERT INTO feed_links (id, kind, source, item_key, task_id, applied_due) VALUES "
        "('l', 'link', 's', 'k', 't', " +
        (c.applied ? "'" + std::string(c.applied) + "'" : std::string("NULL")) + ")";
    ASSERT_TRUE(conn().exec(sql).ok());
    auto stopped = feeds_links_following_due(conn(), "t", at(c.old_due), at(c.new_due), 3600);
    ASSERT_TRUE(stopped.ok());
    // The result counts the links that stopped following, so a link that keeps following gives 0.
    EXPECT_EQ(*stopped, c.keeps ? 0 : 1) << c.applied << " " << (c.old_due ? c.old_due : "-") << " -> "
                                         << (c.new_due ? c.new_due : "-");
    EXPECT_EQ(number("SELECT follow_due FROM feed_links"), c.keeps ? 1 : 0);
  }
}

// Clearing the date would stop any link that qualifies, since each row has a calendar value. Row a
// is an ignore, b is deleted and c belongs to another task, so only d may change.
TEST_F(LinksFollowingDue, OnlyLiveFollowingLinksOfTheTaskAreTouched) {
  ASSERT_TRUE(conn()
                  .exec("INSERT INTO feed_links (id, kind, source, item_key, task_id, applied_due, follow_due, "
                        "deleted_at) VALUES "
                        "('a', 'ignore', 's', 'k1', 't', '2025-03-07T14:00:00+00:00', 1, NULL),"
                        "('b', 'link', 's', 'k2', 't', '2025-03-07T14:00:00+00:00', 1, 'gone'),"
                        "('c', 'link', 's', 'k3', 'other', '2025-03-07T14:00:00+00:00', 1, NULL),"
                        "('d', 'link', 's', 'k4', 't', '2025-03-07T14:00:00+00:00', 1, NULL)")
                  .ok());
  auto stopped = feeds_links_following_due(conn(), "t", at("2025-03-07T14:00:00+00:00"), std::nullopt, 0);
  ASSERT_TRUE(stopped.ok());
  EXPECT_EQ(*stopped, 1);
  // The inner query sorts by id so that the joined text comes out in a fixed order.
  EXPECT_EQ(text("SELECT group_concat(id || follow_due, ',') FROM (SELECT * FROM feed_links ORDER BY id)"),
            "a1,b1,c1,d0");
}

TEST(DueMatching, DateValuesAgreeAcrossZones) {
  const auto a = *at("2025-03-07T00:00:00+00:00");
  // A date is compared with the day as written in the due's own offset, so 23:59 on 7 March agrees
  // at +05:45 too. For the same date 09:30 agrees but 13:00 does not.
  EXPECT_TRUE(feeds_due_matches(*at("2025-03-07T23:59:00+05:45"), a, 0));
  EXPECT_TRUE(feeds_due_matches(*at("2025-03-07T09:30:00+00:00"), a, 0));
  EXPECT_FALSE(feeds_due_matches(*at("2025-03-07T13:00:00+00:00"), a, 0));
  EXPECT_FALSE(feeds_due_matches(*at("2025-03-08T23:59:00+00:00"), a, 0));
  const auto timed = *at("2025-03-07T14:00:00+00:00");
  // One minute before the calendar's instant still agrees, which fits due dates that were stored a
  // minute early, such as 08:59 for 09:00.
  EXPECT_TRUE(feeds_due_matches(*at("2025-03-07T13:59:00+00:00"), timed, 1));
  // The wall comparison looks at the clock time and ignores the offset: 13:59+09:00 is 04:59 UTC,
  // far from 14:00 UTC, yet it matches.
  EXPECT_TRUE(feeds_due_matches_wall(*at("2025-03-07T13:59:00+09:00"), timed));
  EXPECT_EQ(feeds_due_relation(*at("2025-03-01T10:00:00+00:00"), timed), kDueNoMatch);
}

}  // namespace
}  // namespace orvane
