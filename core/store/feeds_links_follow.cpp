/*
 * Decides which calendar links of a task may go on following once its due date moves. For each
 * live following link it finds how the old due date corresponded to the value the calendar last
 * applied, and keeps the link only if the new one corresponds in the same way. A due date is read
 * both by its own wall clock and by its instant in UTC, the applied value by UTC alone. Stopping a
 * link clears its flag and leaves the row.
 */
#include "core/store/feeds_links_follow.h"

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace orvane {

namespace {

using std::chrono::seconds;

// A calendar value is compared through its date and time of day in UTC.
WallMicros utc_wall(const AwareTime& a) { return WallMicros(a.instant.time_since_epoch()); }
// The due date's instant as UTC fields, unlike its wall(): 09:00+02:00 gives 07:00 here and 09:00
// there.
WallMicros instant_wall(const AwareTime& o) { return WallMicros(o.instant.time_since_epoch()); }

bool at_midnight(const AwareTime& a) {
  WallMicros w = utc_wall(a);
  return w == date::floor<date::days>(w);
}

}  // namespace

// A due date one minute early matches too: a value of 10:00 accepts 10:00 and 09:59.
bool feeds_due_matches_wall(const AwareTime& o, const AwareTime& a) {
  return o.wall() == utc_wall(a) || o.wall() == utc_wall(a) - seconds(60);
}

// 86340 seconds are 23:59 hours, so a midnight value matches 23:59 on the same day.
bool feeds_due_is_day_end(const AwareTime& o, const AwareTime& a) { return o.wall() == utc_wall(a) + seconds(86340); }

bool feeds_due_within_zone_span(const AwareTime& o, const AwareTime& a) {
  if (o.wall() == utc_wall(a)) return true;
  WallMicros fields = instant_wall(o);
  // From 14 hours before to 12 hours after, which takes in local midnight in zones from UTC+14 to
  // UTC-12.
  return fields >= utc_wall(a) - seconds(50400) && fields <= utc_wall(a) + seconds(43200);
}

bool feeds_due_matches(const AwareTime& o, const AwareTime& a, int kind) {
  if (kind == 1) return instant_wall(o) == utc_wall(a) || instant_wall(o) == utc_wall(a) - seconds(60);
  if (kind == 0) {
    if (feeds_due_is_day_end(o, a)) return true;
    auto diff = std::chrono::duration_cast<seconds>(instant_wall(o) - (utc_wall(a) + seconds(86340))).count();
    auto minutes = diff / 60;
    // Accepts 23:59 in another zone at a quarter-hour offset: 23:59+05:30 lies 330 minutes before
    // 23:59 UTC, and 330 is 22 quarters.
    if (minutes >= -840 && minutes <= 720 && minutes % 15 == 0) return true;
    return feeds_due_within_zone_span(o, a);
  }
  return feeds_due_matches_wall(o, a);
}

int feeds_due_relation(const AwareTime& o, const AwareTime& a) {
  if (!at_midnight(a)) {
    if (feeds_due_matches(o, a, 1)) return 1;
    if (feeds_due_matches_wall(o, a)) return 2;
    return kDueNoMatch;
  }
  // The narrow readings go before the zone span, which would swallow them: 02:00+02:00 against
  // midnight UTC is the same instant and must answer 1, not 0.
  if (o.wall() == utc_wall(a) || feeds_due_is_day_end(o, a)) return 0;
  if (feeds_due_matches(o, a, 1)) return 1;
  if (feeds_due_matches_wall(o, a)) return 2;
  if (feeds_due_matches(o, a, 0)) return 0;
  return kDueNoMatch;
}

std::optional<AwareTime> timeutil_parse_iso_or_none(const std::optional<std::string>& text,
                                                    std::int32_t default_offset_s) {
  if (!text || text->empty()) return std::nullopt;
  auto t = timeutil_parse_iso(*text, default_offset_s);
  if (!t.ok()) return std::nullopt;
  return *t;
}

Result<int> feeds_links_following_due(Connection& conn, std::string_view task_id,
                                      const std::optional<AwareTime>& old_due, const std::optional<AwareTime>& new_due,
                                      std::int32_t default_offset_s) {
  // Gathered first, so that the cached select is released before the updates change the column it
  // filters on.
  std::vector<std::pair<std::string, std::optional<std::string>>> links;
  {
    ORV_ASSIGN(CachedStatement st_lease,
               conn.cached("SELECT id, applied_due FROM feed_links WHERE task_id = ? AND kind = 'link' "
                           "AND deleted_at IS NULL AND IFNULL(follow_due, 0) != 0 ORDER BY id"));
    Statement& st = *st_lease;
    ORV_TRY(st.bind(1, sql_text(task_id)));
    while (true) {
      ORV_ASSIGN(bool row, st.step());
      if (!row) break;
      links.emplace_back(st.column_text(0).value_or(""), st.column_text(1));
    }
  }
  int stopped = 0;
  for (const auto& [id, applied_text] : links) {
    auto applied = timeutil_parse_iso_or_none(applied_text, default_offset_s);
    bool keep;
    if (!new_due) {
      // Clearing the due date keeps only links whose applied value is absent or unreadable.
      keep = !applied;
    } else if (!old_due || !applied) {
      keep = false;
    } else {
      switch (feeds_due_relation(*old_due, *applied)) {
        // The link was already out of step, so it goes on only if the instant stays, as when just
        // the offset changes.
        case kDueNoMatch: keep = new_due->instant == old_due->instant; break;
        // Stricter than the test the old date passed: the zone span no longer counts, so a new
        // wall time of 18:00 stops the link.
        case 0: keep = new_due->wall() == utc_wall(*applied) || feeds_due_is_day_end(*new_due, *applied); break;
        case 1: keep = feeds_due_matches(*new_due, *applied, 1); break;
        default: keep = feeds_due_matches_wall(*new_due, *applied); break;
      }
    }
    if (keep) continue;
    ORV_ASSIGN(int changed, conn.run("UPDATE feed_links SET follow_due = ? WHERE id = ?", {sql_int(0), sql_text(id)}));
    stopped += changed;
  }
  return stopped;
}

}  // namespace orvane
