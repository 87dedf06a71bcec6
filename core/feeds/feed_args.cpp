/*
 * Reads arguments that several feed commands take, turning a missing required one into a
 * bad-arguments error and a missing zone into a fixed offset.
 */
#include "core/feeds/feed_args.h"

#include "core/base/args.h"
#include "core/ical/ical_zones.h"
#include "core/store/feeds_cache.h"

namespace orvane {

Result<std::string> args_item_key(const Json& args) {
  // `key` wins when both are given; `uid` is read only in its absence.
  if (auto key = args_opt_str(args, "key")) return *key;
  if (auto uid = args_opt_str(args, "uid")) return *uid;
  return core_error_bad_arguments("missing string argument 'key'");
}

Result<std::string> args_required_ics(const Json& args) {
  ORV_ASSIGN(auto ics, args_ics(args));
  if (!ics) return core_error_bad_arguments("missing string argument 'ics'");
  return std::move(*ics);
}

CalendarZone feeds_item_zone(const Json& args, std::int32_t now_offset_s) {
  if (auto tz = args_opt_str(args, "tz")) {
    // A name that doesn't resolve is no error: it falls through to the offset. A null tz in the
    // result is what marks a fixed offset.
    if (auto named = ical_resolve_tzid(*tz)) return CalendarZone{named->tz, 0, named->name};
  }
  return CalendarZone{nullptr, now_offset_s, {}};
}

}  // namespace orvane
