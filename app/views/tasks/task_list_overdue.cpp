#include "views/tasks/task_list_overdue.h"

#include <algorithm>
#include <chrono>

#include "core/rules/timefmt.h"

namespace task_list {

namespace {

using timefmt::SysMicros;

SysMicros read_at(const timefmt::WallMicros& wall, std::int32_t offset_s) {
  return SysMicros(wall.time_since_epoch() - std::chrono::seconds(offset_s));
}

// The moment the local wall clock reaches `wall`, which lies ahead of now at now's offset. The
// offset in force then decides; a wall clock a change forward skips is reached at the change.
SysMicros reached_at(const timefmt::WallMicros& wall, std::int32_t now_offset) {
  const SysMicros by_now = read_at(wall, now_offset);
  const std::int32_t later_offset = timefmt::local_offset_at(by_now);
  if (later_offset == now_offset) return by_now;
  const SysMicros by_later = read_at(wall, later_offset);
  if (timefmt::local_offset_at(by_later) == later_offset) return by_later;
  // Skipped: the change lies between the two readings, the earlier still at now's offset.
  SysMicros before = std::min(by_now, by_later), after = std::max(by_now, by_later);
  while (after - before > std::chrono::seconds(1)) {
    const SysMicros middle = before + (after - before) / 2;
    (timefmt::local_offset_at(middle) == now_offset ? before : after) = middle;
  }
  return after;
}

}  // namespace

std::optional<timefmt::WallMicros> overdue_wall(const models::Task& t, const timefmt::FixedZone& zone) {
  if (t.completed || !t.due_at) return std::nullopt;
  const timefmt::AwareDateTime due = timefmt::local_due(*t.due_at, zone);
  // The core's own rule, run in process: a command per task would outweigh the whole render.
  if (orvane::timefmt_is_date_only(orvane::AwareTime::from_wall(due.wall, due.offset_s))) return std::nullopt;
  return due.wall;
}

std::optional<std::int64_t> overdue_ms_until(const std::optional<timefmt::WallMicros>& soonest,
                                             const timefmt::AwareDateTime& at, bool local) {
  if (!soonest) return std::nullopt;
  const SysMicros reached = local ? reached_at(*soonest, at.offset_s) : read_at(*soonest, at.offset_s);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(reached - at.instant()).count();
  return std::clamp<std::int64_t>(ms + 1000, 1000, OVERDUE_CHECK_CAP_MS);
}

template <class T>
std::optional<std::int64_t> next_overdue_ms(const std::vector<T>& tasks, const std::optional<timefmt::AwareDateTime>& now) {
  const timefmt::AwareDateTime at = now ? *now : timefmt::now_local();
  const timefmt::FixedZone zone = at.zone();
  // A moment given in an offset of its own keeps every due in that offset.
  const bool local = !now || timefmt::local_offset_at(at.instant()) == at.offset_s;
  // The soonest wall clock is the one reached first: the wall clock never runs back past now's.
  // A due at or before now is overdue already by the overdue rule, which reads it at now's offset.
  std::optional<timefmt::WallMicros> soonest;
  for (const auto& t : tasks) {
    const auto wall = overdue_wall(models::task_of(t), zone);
    if (!wall || *wall <= at.wall) continue;
    if (!soonest || *wall < *soonest) soonest = wall;
  }
  return overdue_ms_until(soonest, at, local);
}

template std::optional<std::int64_t> next_overdue_ms(const std::vector<models::Task>&,
                                                     const std::optional<timefmt::AwareDateTime>&);
template std::optional<std::int64_t> next_overdue_ms(const std::vector<const models::Task*>&,
                                                     const std::optional<timefmt::AwareDateTime>&);
template std::optional<std::int64_t> next_overdue_ms(const std::vector<models::TaskPtr>&,
                                                     const std::optional<timefmt::AwareDateTime>&);

}  // namespace task_list
