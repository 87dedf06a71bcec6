/*
 * Resolves zone names against the time-zone database, reads calendar values into wall clocks with
 * a zone reference, and turns those into instants and due times. ical_parse_value picks the zone,
 * ical_to_utc converts by its kind, and ical_due_time expresses the result in the caller's zone. A
 * Calendar reference is a position in the definitions, so later calls need the same list in the
 * same order. The database tables are built once per process and the last resolved name is kept
 * per thread. Rule lookups write a memo inside each Observance even through const references, so
 * one set of definitions belongs on one thread at a time.
 */
#include "core/ical/ical_zones.h"

#include <date/tz.h>

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "core/base/text_trim.h"

namespace orvane {
namespace {

// The windows name is compared ignoring ASCII case, but the iana name goes through exact_zone and
// must be spelled exactly as the database spells it.
struct WindowsZone {
  std::string_view windows;
  std::string_view iana;
};

// Windows zone names as calendar writers use them, searched in this order.
constexpr WindowsZone kWindowsZones[] = {
    {"Dateline Standard Time", "Etc/GMT+12"},
    {"UTC-11", "Etc/GMT+11"},
    {"Aleutian Standard Time", "America/Adak"},
    {"Hawaiian Standard Time", "Pacific/Honolulu"},
    {"Marquesas Standard Time", "Pacific/Marquesas"},
    {"Alaskan Standard Time", "America/Anchorage"},
    {"UTC-09", "Etc/GMT+9"},
    {"Pacific Standard Time (Mexico)", "America/Tijuana"},
    {"UTC-08", "Etc/GMT+8"},
    {"Pacific Standard Time", "America/Los_Angeles"},
    {"US Mountain Standard Time", "America/Phoenix"},
    {"Mountain Standard Time (Mexico)", "America/Mazatlan"},
    {"Mountain Standard Time", "America/Denver"},
    {"Yukon Standard Time", "America/Whitehorse"},
    {"Central America Standard Time", "America/Guatemala"},
    {"Central Standard Time", "America/Chicago"},
    {"Easter Island Standard Time", "Pacific/Easter"},
    {"Central Standard Time (Mexico)", "America/Mexico_City"},
    {"Canada Central Standard Time", "America/Regina"},
    {"SA Pacific Standard Time", "America/Bogota"},
    {"Eastern Standard Time (Mexico)", "America/Cancun"},
    {"Eastern Standard Time", "America/New_York"},
    {"Haiti Standard Time", "America/Port-au-Prince"},
    {"Cuba Standard Time", "America/Havana"},
    {"US Eastern Standard Time", "America/Indiana/Indianapolis"},
    {"Turks And Caicos Standard Time", "America/Grand_Turk"},
    {"Paraguay Standard Time", "America/Asuncion"},
    {"Atlantic Standard Time", "America/Halifax"},
    {"Venezuela Standard Time", "America/Caracas"},
    {"Central Brazilian Standard Time", "America/Cuiaba"},
    {"SA Western Standard Time", "America/La_Paz"},
    {"Pacific SA Standard Time", "America/Santiago"},
    {"Newfoundland Standard Time", "America/St_Johns"},
    {"Tocantins Standard Time", "America/Araguaina"},
    {"E. South America Standard Time", "America/Sao_Paulo"},
    {"SA Eastern Standard Time", "America/Cayenne"},
    {"Argentina Standard Time", "America/Argentina/Buenos_Aires"},
    {"Greenland Standard Time", "America/Nuuk"},
    {"Montevideo Standard Time", "America/Montevideo"},
    {"Magallanes Standard Time", "America/Punta_Arenas"},
    {"Saint Pierre Standard Time", "America/Miquelon"},
    {"Bahia Standard Time", "America/Bahia"},
    {"UTC-02", "Etc/GMT+2"},
    {"Mid-Atlantic Standard Time", "Etc/GMT+2"},
    {"Azores Standard Time", "Atlantic/Azores"},
    {"Cape Verde Standard Time", "Atlantic/Cape_Verde"},
    {"UTC", "Etc/UTC"},
    {"Coordinated Universal Time", "Etc/UTC"},
    {"GMT Standard Time", "Europe/London"},
    {"Greenwich Standard Time", "Atlantic/Reykjavik"},
    {"Sao Tome Standard Time", "Africa/Sao_Tome"},
    {"Morocco Standard Time", "Africa/Casablanca"},
    {"W. Europe Standard Time", "Europe/Berlin"},
    {"Central Europe Standard Time", "Europe/Budapest"},
    {"Romance Standard Time", "Europe/Paris"},
    {"Central European Standard Time", "Europe/Warsaw"},
    {"W. Central Africa Standard Time", "Africa/Lagos"},
    {"Jordan Standard Time", "Asia/Amman"},
    {"GTB Standard Time", "Europe/Bucharest"},
    {"Middle East Standard Time", "Asia/Beirut"},
    {"Egypt Standard Time", "Africa/Cairo"},
    {"E. Europe Standard Time", "Europe/Chisinau"},
    {"Syria Standard Time", "Asia/Damascus"},
    {"West Bank Standard Time", "Asia/Hebron"},
    {"South Africa Standard Time", "Africa/Johannesburg"},
    {"FLE Standard Time", "Europe/Kyiv"},
    {"Israel Standard Time", "Asia/Jerusalem"},
    {"South Sudan Standard Time", "Africa/Juba"},
    {"Kaliningrad Standard Time", "Europe/Kaliningrad"},
    {"Sudan Standard Time", "Africa/Khartoum"},
    {"Libya Standard Time", "Africa/Tripoli"},
    {"Namibia Standard Time", "Africa/Windhoek"},
    {"Arabic Standard Time", "Asia/Baghdad"},
    {"Turkey Standard Time", "Europe/Istanbul"},
    {"Arab Standard Time", "Asia/Riyadh"},
    {"Belarus Standard Time", "Europe/Minsk"},
    {"Russian Standard Time", "Europe/Moscow"},
    {"E. Africa Standard Time", "Africa/Nairobi"},
    {"Volgograd Standard Time", "Europe/Volgograd"},
    {"Iran Standard Time", "Asia/Tehran"},
    {"Arabian Standard Time", "Asia/Dubai"},
    {"Astrakhan Standard Time", "Europe/Astrakhan"},
    {"Azerbaijan Standard Time", "Asia/Baku"},
    {"Russia Time Zone 3", "Europe/Samara"},
    {"Mauritius Standard Time", "Indian/Mauritius"},
    {"Saratov Standard Time", "Europe/Saratov"},
    {"Georgian Standard Time", "Asia/Tbilisi"},
    {"Caucasus Standard Time", "Asia/Yerevan"},
    {"Afghanistan Standard Time", "Asia/Kabul"},
    {"West Asia Standard Time", "Asia/Tashkent"},
    {"Ekaterinburg Standard Time", "Asia/Yekaterinburg"},
    {"Pakistan Standard Time", "Asia/Karachi"},
    {"Qyzylorda Standard Time", "Asia/Qyzylorda"},
    {"India Standard Time", "Asia/Kolkata"},
    {"Sri Lanka Standard Time", "Asia/Colombo"},
    {"Nepal Standard Time", "Asia/Kathmandu"},
    {"Central Asia Standard Time", "Asia/Almaty"},
    {"Bangladesh Standard Time", "Asia/Dhaka"},
    {"Omsk Standard Time", "Asia/Omsk"},
    {"Myanmar Standard Time", "Asia/Yangon"},
    {"SE Asia Standard Time", "Asia/Bangkok"},
    {"Altai Standard Time", "Asia/Barnaul"},
    {"W. Mongolia Standard Time", "Asia/Hovd"},
    {"North Asia Standard Time", "Asia/Krasnoyarsk"},
    {"N. Central Asia Standard Time", "Asia/Novosibirsk"},
    {"Tomsk Standard Time", "Asia/Tomsk"},
    {"China Standard Time", "Asia/Shanghai"},
    {"North Asia East Standard Time", "Asia/Irkutsk"},
    {"Singapore Standard Time", "Asia/Singapore"},
    {"W. Australia Standard Time", "Australia/Perth"},
    {"Taipei Standard Time", "Asia/Taipei"},
    {"Ulaanbaatar Standard Time", "Asia/Ulaanbaatar"},
    {"Aus Central W. Standard Time", "Australia/Eucla"},
    {"Transbaikal Standard Time", "Asia/Chita"},
    {"Tokyo Standard Time", "Asia/Tokyo"},
    {"North Korea Standard Time", "Asia/Pyongyang"},
    {"Korea Standard Time", "Asia/Seoul"},
    {"Yakutsk Standard Time", "Asia/Yakutsk"},
    {"Cen. Australia Standard Time", "Australia/Adelaide"},
    {"AUS Central Standard Time", "Australia/Darwin"},
    {"E. Australia Standard Time", "Australia/Brisbane"},
    {"AUS Eastern Standard Time", "Australia/Sydney"},
    {"West Pacific Standard Time", "Pacific/Port_Moresby"},
    {"Tasmania Standard Time", "Australia/Hobart"},
    {"Vladivostok Standard Time", "Asia/Vladivostok"},
    {"Lord Howe Standard Time", "Australia/Lord_Howe"},
    {"Bougainville Standard Time", "Pacific/Bougainville"},
    {"Russia Time Zone 10", "Asia/Srednekolymsk"},
    {"Magadan Standard Time", "Asia/Magadan"},
    {"Norfolk Standard Time", "Pacific/Norfolk"},
    {"Sakhalin Standard Time", "Asia/Sakhalin"},
    {"Central Pacific Standard Time", "Pacific/Guadalcanal"},
    {"Russia Time Zone 11", "Asia/Kamchatka"},
    {"New Zealand Standard Time", "Pacific/Auckland"},
    {"UTC+12", "Etc/GMT-12"},
    {"Fiji Standard Time", "Pacific/Fiji"},
    {"Chatham Islands Standard Time", "Pacific/Chatham"},
    {"UTC+13", "Etc/GMT-13"},
    {"Tonga Standard Time", "Pacific/Tongatapu"},
    {"Samoa Standard Time", "Pacific/Apia"},
    {"Line Islands Standard Time", "Pacific/Kiritimati"},
};

// One position i names the same zone in all three members. The time_zone objects belong to the
// date library's database and are only pointed to here.
struct ZoneTables {
  std::vector<std::string> names;                      // sorted
  std::vector<const date::time_zone*> zones;           // parallel to names
  std::unordered_map<std::string, std::size_t> lower;  // lower-case name -> position
};

// Concurrent first callers wait until the tables are complete. The lambda catches every exception,
// so a failed load also counts as done: the tables stay empty and the load is not tried again.
const ZoneTables& zone_tables() {
  static ZoneTables tables;
  static std::once_flag once;
  std::call_once(once, [] {
    try {
      const date::tzdb& db = date::get_tzdb();
      std::vector<std::pair<std::string, const date::time_zone*>> all;
      for (const date::time_zone& z : db.zones) {
        std::string name(z.name());
        if (name == "localtime") continue;
        all.emplace_back(std::move(name), &z);
      }
      // exact_zone searches by bisection and needs this order. Name and pointer are sorted as a
      // pair so that the two vectors filled below stay in step.
      std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
      for (auto& [name, z] : all) {
        tables.names.push_back(name);
        tables.zones.push_back(z);
      }
      // Positions are final only after the sort, so this map is filled last.
      for (std::size_t i = 0; i < tables.names.size(); ++i)
        tables.lower[ical_lower_ascii(tables.names[i])] = i;  // a later name wins
    } catch (...) {
      // No database: every name stays unresolved.
      tables = ZoneTables{};
    }
  });
  return tables;
}

// Case-sensitive lookup. The name in the result views the static tables, not the argument, so it
// outlives the caller's text.
std::optional<NamedZone> exact_zone(std::string_view name) {
  const ZoneTables& t = zone_tables();
  auto it = std::lower_bound(t.names.begin(), t.names.end(), name,
                             [](const std::string& a, std::string_view b) { return a < b; });
  // lower_bound gives the first name not less than the wanted one: a misspelt "Europe/Parix" lands
  // on whatever sorts after it, and only the comparison rejects that.
  if (it == t.names.end() || *it != name) return std::nullopt;
  std::size_t i = static_cast<std::size_t>(it - t.names.begin());
  return NamedZone{t.zones[i], t.names[i]};
}

// Quotes go from each end on their own, balanced or not and however many. Blanks inside the quotes
// stay, since trimming happens before the quotes are removed.
std::string_view strip_quotes(std::string_view s) {
  s = text_trim_unicode(s);
  while (!s.empty() && s.front() == '"') s.remove_prefix(1);
  while (!s.empty() && s.back() == '"') s.remove_suffix(1);
  return s;
}

}  // namespace

const std::vector<std::string>& ical_zone_names() { return zone_tables().names; }

// The exact pass must come first: the lower-case map keeps one position per folded name, so of two
// names differing only in case it can return just one. "europe/paris" misses the exact pass, is
// found folded, and comes back as "Europe/Paris".
std::optional<NamedZone> ical_resolve_iana(std::string_view name) {
  if (auto z = exact_zone(name)) return z;
  const ZoneTables& t = zone_tables();
  auto it = t.lower.find(ical_lower_ascii(name));
  if (it == t.lower.end()) return std::nullopt;
  return NamedZone{t.zones[it->second], t.names[it->second]};
}

namespace {

std::optional<NamedZone> resolve_tzid_once(std::string_view raw) {
  std::string_view name = strip_quotes(raw);
  if (name.empty()) return std::nullopt;
  if (auto z = ical_resolve_iana(name)) return z;
  // The database has been asked before this table, so for "UTC" its own entry of that name goes
  // ahead of Etc/UTC. A match here ends the search even when the database lacks the paired zone;
  // the prefix search below is then not tried.
  for (const WindowsZone& w : kWindowsZones)
    if (ical_iequals_ascii(w.windows, name)) return exact_zone(w.iana);
  // Drops leading segments one at a time, longest remainder first. "/prefix/Europe/Berlin" is
  // tried as "prefix/Europe/Berlin", then as "Europe/Berlin", which resolves.
  for (std::size_t slash = name.find('/'); slash != std::string_view::npos; slash = name.find('/', slash + 1))
    if (auto z = ical_resolve_iana(name.substr(slash + 1))) return z;
  return std::nullopt;
}

}  // namespace

std::optional<NamedZone> ical_resolve_tzid(std::string_view raw) {
  // A feed names the same zone on thousands of lines, and a name the database lacks is looked
  // for three ways: the last answer is kept, per thread.
  thread_local std::string last_raw;
  // An empty optional is a kept answer too, so an unknown name repeated line after line is
  // searched for once. Keeping the result is sound because it points into the static tables, which
  // do not change once built.
  thread_local std::optional<NamedZone> last;
  thread_local bool has_last = false;
  if (has_last && raw == last_raw) return last;
  last = resolve_tzid_once(raw);
  last_raw.assign(raw);
  has_last = true;
  return last;
}

// Seconds east of UTC from a sign and four or six digits; the sign is required. "-0330" gives 3 *
// 3600 + 30 * 60 = 12600, returned as -12600. The digits are taken as they stand, so the magnitude
// is at most 362439, well within 32 bits.
std::optional<std::int32_t> ical_parse_utc_offset(std::string_view text) {
  std::string_view t = text_trim_unicode(text);
  // The length is tested first, which keeps t[0] from being read on empty text.
  if ((t.size() != 5 && t.size() != 7) || (t[0] != '+' && t[0] != '-')) return std::nullopt;
  for (std::size_t i = 1; i < t.size(); ++i)
    if (t[i] < '0' || t[i] > '9') return std::nullopt;
  auto two = [&](std::size_t i) { return (t[i] - '0') * 10 + (t[i + 1] - '0'); };
  std::int32_t v = two(1) * 3600 + two(3) * 60 + (t.size() == 7 ? two(5) : 0);
  return t[0] == '-' ? -v : v;
}

// A block needs a readable DTSTART and TZOFFSETTO, otherwise there is no observance at all.
// TZOFFSETFROM, RRULE and RDATE may be absent.
std::optional<Observance> ical_observance_build(IcalProps props) {
  const IcalProperty* start = ical_prop_first(props, "DTSTART");
  const IcalProperty* to = ical_prop_first(props, "TZOFFSETTO");
  if (!start || !to) return std::nullopt;
  // Some feeds write the onset as a date: midnight of that day, read like any onset in the
  // offset before it, rather than a zone without observances and so without its offsets.
  std::optional<IcalSeconds> onset;
  if (auto dt = ical_parse_date_time(start->value)) onset = dt->wall;
  else if (auto day = ical_parse_date(start->value)) onset = *day * kDaySeconds;
  auto offset = ical_parse_utc_offset(to->value);
  if (!onset || !offset) return std::nullopt;
  Observance o;
  o.onset = *onset;
  o.offset_to = *offset;
  if (const IcalProperty* from = ical_prop_first(props, "TZOFFSETFROM"))
    o.offset_from = ical_parse_utc_offset(from->value);
  if (const IcalProperty* rr = ical_prop_first(props, "RRULE")) o.rule = ical_parse_rrule(rr->value);
  // RDATE may occur several times and each may hold a comma list; all readable entries are
  // collected. An entry that does not parse as a date-time is skipped without losing the block.
  for (const IcalProperty& p : props) {
    if (p.name != "RDATE") continue;
    std::string_view v = p.value;
    std::size_t pos = 0;
    while (true) {
      std::size_t comma = v.find(',', pos);
      auto dt = ical_parse_date_time(
          v.substr(pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos));
      if (dt) o.extra_onsets.push_back(dt->wall);
      if (comma == std::string_view::npos) break;
      pos = comma + 1;
    }
  }
  return o;
}

namespace {

// Each expansion starts from a fresh copy of this budget, so the work of one lookup never shortens
// the next.
constexpr std::uint64_t kObservanceBudget = 20000;
// Must stay ascending with the widest last: rule_latest_exact stops at the first window with an
// onset, and rule_latest takes entry 3 as its reach.
constexpr IcalSeconds kRuleWindows[] = {3 * kDaySeconds, 40 * kDaySeconds, 400 * kDaySeconds, 800 * kDaySeconds};

// The rule's end as a wall clock of the onsets. A UTC end is shifted by the offset in force
// before each onset, so the last onset it names is kept.
std::optional<IcalSeconds> observance_until(const Observance& o) {
  if (!o.rule || !o.rule->until) return std::nullopt;
  const RuleUntil& u = *o.rule->until;
  // A date includes its whole day: an onset at 02:00 on the last day is 7200 seconds in, before
  // the end at 86399.
  if (u.is_date) return u.wall + kDaySeconds - 1;
  // With an offset of -18000 before the onset, an end of 07:00 UTC becomes 02:00, the wall clock
  // of that last onset itself. Without TZOFFSETFROM the block's own offset stands in.
  if (u.utc) return u.wall + o.offset_from.value_or(o.offset_to);
  return u.wall;
}

// Needs o.rule to be set. Every window ends at t, so the last onset of the first window that has
// one is the latest up to t, and the narrow windows spare expanding years of a dense rule. A
// failed expansion moves on to the next window just as an empty one does.
std::optional<IcalSeconds> rule_latest_exact(const Observance& o, IcalSeconds t) {
  for (IcalSeconds span : kRuleWindows) {
    std::uint64_t budget = kObservanceBudget;
    auto r = ical_expand_rule(*o.rule, o.onset, observance_until(o), t - span, t, SIZE_MAX, budget);
    if (r && !r->empty()) return r->back();
  }
  return std::nullopt;
}

// The rule's latest onset in [t - 800 days, t]: the first of the widening windows that holds
// an onset answers with its latest one, which is this one. One expansion over a wide span
// serves every later lookup inside it, which keeps long series cheap.
std::optional<IcalSeconds> rule_latest(const Observance& o, IcalSeconds t) {
  const IcalSeconds widest = kRuleWindows[3];
  // The memo serves t only if the whole 800 days before it were expanded. Built at t0 it spans t0
  // - 1600 days to t0 + 800 days, and so answers for any t within 800 days of t0 on either side.
  if (!(o.memo_valid && t - widest >= o.memo_lo && t <= o.memo_hi)) {
    std::uint64_t budget = kObservanceBudget;
    IcalSeconds lo = t - 2 * widest, hi = t + widest;
    auto r = ical_expand_rule(*o.rule, o.onset, observance_until(o), lo, hi, SIZE_MAX, budget);
    // A failed wide expansion leaves the memo as it was, and the narrower windows get their
    // chance.
    if (!r) return rule_latest_exact(o, t);
    o.memo_valid = true;
    o.memo_lo = lo;
    o.memo_hi = hi;
    o.memo_onsets = std::move(*r);
  }
  // upper_bound finds the first onset after t, so the one before it is the latest at or before t;
  // an onset equal to t counts. Onsets older than 800 days are dropped, so the answer does not
  // depend on which span the memo happens to hold.
  auto next = std::upper_bound(o.memo_onsets.begin(), o.memo_onsets.end(), t);
  if (next == o.memo_onsets.begin() || *(next - 1) < t - widest) return std::nullopt;
  return *(next - 1);
}

}  // namespace

// The latest onset at or before t, over all blocks, decides the offset; t is a wall clock like the
// onsets. With changes to +7200 in March and to +3600 in October, a July t finds March the latest
// and gets 7200. An empty list gives 0.
std::int32_t ical_vtimezone_offset(const std::vector<Observance>& observances, IcalSeconds t) {
  if (observances.empty()) return 0;
  bool found = false;
  IcalSeconds best = 0;
  std::int32_t offset = 0;
  auto consider = [&](IcalSeconds c, std::int32_t off) {
    // The strict comparison lets the first block listed win when two onsets coincide.
    if (c <= t && (!found || c > best)) {
      found = true;
      best = c;
      offset = off;
    }
  };
  for (const Observance& o : observances) {
    // DTSTART counts by itself, so a block still takes part when it has no rule or its rule has no
    // onset in the 800 days before t.
    consider(o.onset, o.offset_to);
    for (IcalSeconds e : o.extra_onsets) consider(e, o.offset_to);
    if (o.rule && o.onset <= t)
      if (auto c = rule_latest(o, t)) consider(*c, o.offset_to);
  }
  if (found) return offset;
  // Before every onset the offset in force is the one the earliest change moves away from:
  // exports often list the changes of recent years only.
  const Observance* earliest = &observances.front();
  // Only DTSTART and RDATE onsets are compared here, not the rules. If the earliest change is in
  // 2020, from +3600 to +7200, a value from 2010 gets +3600.
  IcalSeconds earliest_at = earliest->onset;
  for (const Observance& o : observances) {
    IcalSeconds first = o.onset;
    for (IcalSeconds e : o.extra_onsets) first = std::min(first, e);
    if (first < earliest_at) {
      earliest = &o;
      earliest_at = first;
    }
  }
  // Without a readable TZOFFSETFROM nothing tells what came before: the first block's offset.
  return earliest->offset_from.value_or(observances.front().offset_to);
}

// VALUE=DATE only sets which form is tried first: a date-time under it is still read, and so is a
// bare date without it. Empty when the text is neither. Of several TZID parameters the first
// counts.
std::optional<IcalTime> ical_parse_value(const VTimezoneDefs& defs, std::span<const IcalParam> params,
                                         std::string_view value) {
  bool value_date = false;
  const std::string_view* tzid = nullptr;
  for (const IcalParam& p : params) {
    if (p.name == "VALUE" && ical_iequals_ascii(p.value, "DATE")) value_date = true;
    if (p.name == "TZID" && !tzid) tzid = &p.value;
  }
  auto as_date = [&]() -> std::optional<IcalTime> {
    if (auto d = ical_parse_date(value)) return IcalTime{true, *d * kDaySeconds, ZoneRef{}};
    return std::nullopt;
  };
  if (value_date)
    if (auto d = as_date()) return d;
  auto dt = ical_parse_date_time(value);
  if (!dt) return as_date();
  IcalTime out{false, dt->wall, ZoneRef{}};
  // A trailing Z outranks any TZID.
  if (dt->utc) {
    out.zone.kind = ZoneRef::Kind::Utc;
  } else if (tzid) {
    // The database goes before the calendar's own definition, so a block whose TZID is a known
    // name is not used for this value.
    if (auto z = ical_resolve_tzid(*tzid)) {
      out.zone.kind = ZoneRef::Kind::Named;
      out.zone.tz = z->tz;
    } else {
      // The name is stripped as the resolver strips it, then compared with case, and the first
      // definition wins. If none matches, the value stays Floating and is later read in the
      // caller's zone.
      std::string_view want = strip_quotes(*tzid);
      for (std::size_t i = 0; i < defs.size(); ++i) {
        if (defs[i].tzid == want) {
          out.zone.kind = ZoneRef::Kind::Calendar;
          out.zone.def = i;
          break;
        }
      }
    }
  }
  return out;
}

// All pieces share the same parameters. Unreadable pieces are left out, so positions in the result
// need not match those in the text.
std::vector<IcalTime> ical_value_list(const VTimezoneDefs& defs, std::span<const IcalParam> params,
                                      std::string_view value) {
  std::vector<IcalTime> out;
  std::size_t pos = 0;
  while (true) {
    std::size_t comma = value.find(',', pos);
    auto t = ical_parse_value(
        defs, params, value.substr(pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos));
    if (t) out.push_back(*t);
    if (comma == std::string_view::npos) break;
    pos = comma + 1;
  }
  return out;
}

// Expects a non-null tz. If the lookup throws, the offset is 0, so the time reads as UTC.
std::int32_t ical_named_offset_at(const date::time_zone* tz, IcalSeconds utc) {
  try {
    auto info = tz->get_info(date::sys_seconds(std::chrono::seconds(utc)));
    return static_cast<std::int32_t>(info.offset.count());
  } catch (...) {
    return 0;
  }
}

IcalSeconds ical_zone_local_to_instant(const date::time_zone* tz, IcalSeconds wall) {
  try {
    auto info = tz->get_info(date::local_seconds(std::chrono::seconds(wall)));
    switch (info.result) {
      case date::local_info::unique: return wall - info.first.offset.count();
      case date::local_info::ambiguous:
        // In a fold the larger offset gives the earlier instant: 02:30 in Berlin on 2024-10-27 is
        // 00:30 UTC at +7200 or 01:30 UTC at +3600, and 00:30 is taken.
        return std::min(wall - info.first.offset.count(), wall - info.second.offset.count());
      case date::local_info::nonexistent: break;
    }
  } catch (...) {
    return wall;
  }
  // In a gap the offset from before the change applies. The wall clock is used as a UTC reading
  // here, and going back 26 hours puts it before the gap for any offset under 26 hours. Berlin's
  // missing 02:30 on 2024-03-31 gets +3600, so 01:30 UTC, which reads as 03:30.
  return wall - ical_named_offset_at(tz, wall - 93600);
}

// An empty result means a floating value, dates included: it has no instant until the caller
// supplies a zone. A Calendar position outside the list is read as UTC.
std::optional<IcalSeconds> ical_to_utc(const VTimezoneDefs& defs, const IcalTime& t) {
  switch (t.zone.kind) {
    case ZoneRef::Kind::Utc: return t.wall;
    case ZoneRef::Kind::Named: return ical_zone_local_to_instant(t.zone.tz, t.wall);
    case ZoneRef::Kind::Calendar:
      if (t.zone.def < defs.size()) return t.wall - ical_vtimezone_offset(defs[t.zone.def].observances, t.wall);
      return t.wall;
    case ZoneRef::Kind::Floating: break;
  }
  return std::nullopt;
}

std::int32_t ical_zone_offset_at(const CalendarZone& zone, IcalSeconds utc) {
  return zone.tz ? ical_named_offset_at(zone.tz, utc) : zone.offset_s;
}

AwareTime ical_local_in_zone(const CalendarZone& zone, IcalSeconds wall) {
  if (!zone.tz) return ical_aware(wall - zone.offset_s, zone.offset_s);
  IcalSeconds utc = ical_zone_local_to_instant(zone.tz, wall);
  // The offset is looked up at the instant found, because in a gap it differs from the one used
  // for the conversion: the instant was reached with +3600 but reads at +7200.
  return ical_aware(utc, ical_named_offset_at(zone.tz, utc));
}

AwareTime ical_utc_in_zone(const CalendarZone& zone, IcalSeconds utc) {
  return ical_aware(utc, ical_zone_offset_at(zone, utc));
}

IcalSeconds ical_utc_to_zone_local(const VTimezoneDefs& defs, const CalendarZone& caller, IcalSeconds utc,
                                   const ZoneRef& zone) {
  switch (zone.kind) {
    case ZoneRef::Kind::Utc: return utc;
    case ZoneRef::Kind::Named: return utc + ical_named_offset_at(zone.tz, utc);
    case ZoneRef::Kind::Calendar: {
      if (zone.def >= defs.size()) return utc;
      const auto& obs = defs[zone.def].observances;
      // Definitions are looked up by wall clock, so the UTC reading first yields a rough wall
      // clock, which then picks the offset. With a change from +3600 to +7200 at 02:00, 01:30 UTC
      // first gives 3600 and 02:30; that is past the onset, so the second lookup gives 7200 and
      // 03:30.
      IcalSeconds first = utc + ical_vtimezone_offset(obs, utc);
      return utc + ical_vtimezone_offset(obs, first);
    }
    case ZoneRef::Kind::Floating: break;
  }
  // Floating values belong to the caller's zone, as in ical_due_time.
  return utc + ical_zone_offset_at(caller, utc);
}

DueTime ical_due_time(const VTimezoneDefs& defs, const CalendarZone& zone, const IcalTime& t) {
  DueTime out;
  if (t.is_date) {
    out.due = ical_local_in_zone(zone, ical_day_of(t.wall) * kDaySeconds + 23 * 3600 + 59 * 60);
    out.all_day = true;
  } else {
    auto utc = ical_to_utc(defs, t);
    // Without an instant the wall clock is kept and read directly in the target zone.
    out.due = utc ? ical_utc_in_zone(zone, *utc) : ical_local_in_zone(zone, t.wall);
    IcalSeconds wall = ical_unix_seconds(out.due) + out.due.offset_s;
    // Flooring to the day keeps this within 0..86399, also for times before 1970.
    IcalSeconds sod = wall - ical_day_of(wall) * kDaySeconds;
    // The test uses the clock of the target zone, not the value's own: 07:00 UTC at +7200 is 09:00
    // and becomes 08:59. Seconds are ignored, so 09:00:30 becomes 08:59:30. The offset is looked
    // up again because a minute earlier may lie before a zone change.
    if ((sod / 3600 == 0 || sod / 3600 == 9) && sod / 60 % 60 == 0)
      out.due = ical_utc_in_zone(zone, ical_unix_seconds(out.due) - 60);
  }
  static const std::int64_t lo_day = ical_days_from_civil(1, 1, 2);
  static const std::int64_t hi_day = ical_days_from_civil(9999, 12, 30);
  IcalSeconds wall = ical_unix_seconds(out.due) + out.due.offset_s;
  std::int64_t day = ical_day_of(wall);
  // Out-of-range days are pinned to 0001-01-02 00:01 or 9999-12-30 23:59. The lower end is a
  // minute past midnight, so it keeps clear of the 00:00 mark moved away from above. Subtracting
  // the unchanged offset makes the local reading land exactly there.
  if (day < lo_day) out.due = ical_aware(lo_day * kDaySeconds + 60 - out.due.offset_s, out.due.offset_s);
  else if (day > hi_day)
    out.due = ical_aware(hi_day * kDaySeconds + 23 * 3600 + 59 * 60 - out.due.offset_s, out.due.offset_s);
  return out;
}

}  // namespace orvane
