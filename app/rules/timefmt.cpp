/*
 * Connects the time rules to the core bridge, and reads a wall clock whose own offset is dropped
 * for the given zone, without conversion.
 */
#include "rules/timefmt.h"

#include "seam/corebridge.h"

namespace timefmt {

bool _core_bridge() { return corebridge::core_enabled(); }

Json _pure(std::string_view method, const Json& args) { return corebridge::call_pure(method, args); }

AwareDateTime _wall(std::string_view text, const FixedZone& zone) {
  std::optional<AwareDateTime> read = parse_iso(text);
  if (!read) invalid_iso(text);
  return AwareDateTime{read->wall, zone.offset_s, zone.abbrev};
}

}  // namespace timefmt
