// When the next open task with a time of day turns overdue: the windows arm a single-shot
// timer with it on every refresh, since nothing in the store changes at that moment.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "rules/timefmt.h"
#include "seam/models.h"

namespace task_list {

// The longest interval answered: a far-off due is reached through renders at most 3 h apart.
inline constexpr std::int64_t OVERDUE_CHECK_CAP_MS = 10'800'000;

// Milliseconds from `now` (default the local time now) until one second after the soonest
// open, timed, future due, within 1000 .. OVERDUE_CHECK_CAP_MS; nothing when no task counts.
// A due keeps its wall clock and turns overdue when the wall clock passes it: read at the local
// offset in force at that moment when `now` is a reading of the local clock (a due beyond a
// daylight-saving change is reached at its own offset, one the change skips at the change), in
// now's offset otherwise. Whole-day dues turn overdue with the new day. The tasks are held,
// pointed at or shared (models::Task, const models::Task*, models::TaskPtr).
template <class T = models::Task>
std::optional<std::int64_t> next_overdue_ms(const std::vector<T>& tasks,
                                            const std::optional<timefmt::AwareDateTime>& now = std::nullopt);
// The wall clock at `zone` at which an open task with a timed due turns overdue; none for others.
std::optional<timefmt::WallMicros> overdue_wall(const models::Task& t, const timefmt::FixedZone& zone);
// The same milliseconds, from the soonest such wall clock after `at`'s; `local` when `at` is a
// reading of the local clock.
std::optional<std::int64_t> overdue_ms_until(const std::optional<timefmt::WallMicros>& soonest,
                                             const timefmt::AwareDateTime& at, bool local);

}  // namespace task_list
