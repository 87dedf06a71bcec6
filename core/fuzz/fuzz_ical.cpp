// Feeds arbitrary bytes to the calendar reader, in a fixed-offset and in a named zone.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/ical/ical.h"
#include "core/ical/ical_zones.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvane;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  // A fixed time keeps the expansion window, and so a crashing input, repeatable.
  static const AwareTime now = *timeutil_parse_iso("2024-03-01T12:00:00+01:00", 0);
  static const auto berlin = ical_resolve_tzid("Europe/Berlin");
  CalendarZone zone{nullptr, 3600, {}};
  // The first byte picks the zone and is still parsed: "BEGIN" starts with 'B' (0x42, even) and
  // keeps the 3600-second offset, while an odd byte selects the named zone.
  if (size > 0 && (data[0] & 1) && berlin) zone = CalendarZone{berlin->tz, 0, berlin->name};
  auto parsed = ical_parse(text, now, zone);
  if (!parsed.ok()) return 0;
  if (parsed->items.size() > 10000) std::abort();
  for (const FeedItem& item : parsed->items) {
    const FeedItem* found = ical_find_item(*parsed, item.key);
    // Compares keys, not positions, so items sharing a key pass.
    if (!found || found->key != item.key) std::abort();
    (void)json_write(feeds_item_json(item));
  }
  return 0;
}
