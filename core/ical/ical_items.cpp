// Second stage of the calendar reader: components become items, series are expanded.
#include <algorithm>
#include <bit>
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "core/base/json_values.h"
#include "core/base/text_trim.h"
#include "core/ical/ical_internal.h"
#include "core/base/text_limits.h"

namespace orvane {
namespace {

struct ItemBase {
  // The texts the items built from this base share, written here once: an override takes
  // what it lacks from its series before any item is built.
  std::shared_ptr<FeedItemText> text = std::make_shared<FeedItemText>();
  std::int64_t sequence = 0;
  bool has_summary = false;
  bool cancelled = false;
  IcalProps props;
  bool is_todo = false;
  IcalTime due_value;

  const std::string& uid() const { return text->uid; }
};

struct Override {
  ItemBase base;
  IcalTime recurrence_id;
};

bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// A set of texts it does not own, in one array: a calendar's thousands of keys would otherwise
// cost an allocation each.
class ViewSet {
 public:
  explicit ViewSet(std::size_t expected) : slots_(std::bit_ceil(expected * 2 + 2)) {}
  // False when `v` was already in.
  bool insert(std::string_view v) {
    std::size_t i = std::hash<std::string_view>{}(v) & (slots_.size() - 1);
    for (; slots_[i].data(); i = (i + 1) & (slots_.size() - 1))
      if (slots_[i] == v) return false;
    slots_[i] = v.data() ? v : std::string_view("", 0);
    if (++used_ * 2 > slots_.size()) grow();
    return true;
  }
  bool contains(std::string_view v) const {
    for (std::size_t i = std::hash<std::string_view>{}(v) & (slots_.size() - 1); slots_[i].data();
         i = (i + 1) & (slots_.size() - 1))
      if (slots_[i] == v) return true;
    return false;
  }

 private:
  void grow() {
    std::vector<std::string_view> old(slots_.size() * 2);
    old.swap(slots_);
    used_ = 0;
    for (std::string_view v : old)
      if (v.data()) insert(v);
  }
  std::vector<std::string_view> slots_;  // a slot without data is free
  std::size_t used_ = 0;
};

// Room for `more` items, growing by at least half so that series added one by one do not
// move every item each time.
void reserve_items(std::vector<FeedItem>& items, std::size_t more) {
  const std::size_t need = items.size() + more;
  if (need > items.capacity()) items.reserve(std::max(need, items.capacity() + items.capacity() / 2));
}

// A text of at most n bytes has at most n characters: no counting needed.
std::string cut_chars(std::string_view s, std::size_t n) {
  return s.size() <= n ? std::string(s) : limits_truncate_chars(s, n);
}

// The length of `s` with white space trimmed from its end only (leading white space is kept).
std::size_t trimmed_end(std::string_view s) {
  std::string_view t = text_trim_unicode(s);
  if (t.empty()) return 0;
  return static_cast<std::size_t>(t.data() - s.data()) + t.size();
}

// Trimmed, an optional sign and digits fitting 64 bits (the shared lenient integer rule);
// anything else counts as 0.
std::int64_t read_sequence(std::string_view raw) { return json_int_lenient(Json(std::string(raw))).value_or(0); }

void split_title(FeedItemText& b) {
  std::string title = b.summary;
  const std::string& s = b.summary;
  if (starts_with(b.uid, "event-") && s.size() > 1 && s.back() == ']') {
    int depth = 1;
    for (std::size_t i = s.size() - 1; i-- > 0;) {
      if (s[i] == ']') {
        ++depth;
      } else if (s[i] == '[') {
        if (depth == 1) {
          std::string_view before = text_trim_unicode(std::string_view(s).substr(0, i));
          std::string_view inner = text_trim_unicode(std::string_view(s).substr(i + 1, s.size() - i - 2));
          if (!before.empty() && !inner.empty()) {
            title = std::string(before);
            b.course = limits_truncate_chars(inner, 200);
          }
          break;
        }
        --depth;
      }
    }
  }
  b.title = limits_truncate_chars(text_trim_unicode(title), 1000);
  if (b.title.empty()) b.title = "Untitled";
}

std::optional<ItemBase> read_base(RawComponent&& c, const VTimezoneDefs& defs, std::optional<IcalTime>& rid,
                                  bool& dropped) {
  dropped = false;
  const IcalProperty* uid = ical_prop_first(c.props, "UID");
  std::string_view uid_text = uid ? text_trim_unicode(uid->value) : std::string_view();
  if (uid_text.empty() || utf8_char_count(uid_text) > 500) {
    dropped = true;
    return std::nullopt;
  }
  ItemBase b;
  FeedItemText& text = *b.text;
  text.uid = std::string(uid_text);
  if (const IcalProperty* p = ical_prop_first(c.props, "SUMMARY")) {
    b.has_summary = true;
    text.summary = cut_chars(text_trim_unicode(ical_unescape_text(p->value)), 1000);
  }
  split_title(text);
  if (const IcalProperty* p = ical_prop_first(c.props, "DESCRIPTION")) {
    // Trimmed and cut in place: descriptions run to kilobytes, and every copy shows.
    text.description = ical_unescape_text(p->value);
    text.description.resize(trimmed_end(text.description));
    if (text.description.size() > 50000) text.description = limits_truncate_chars(text.description, 50000);
  }
  if (const IcalProperty* p = ical_prop_first(c.props, "URL")) {
    std::string_view u = text_trim_unicode(p->value);
    if (!u.empty()) text.url = limits_truncate_chars(u, 2000);
  }
  if (const IcalProperty* p = ical_prop_first(c.props, "STATUS"))
    b.cancelled = ical_iequals_ascii(text_trim_unicode(p->value), "CANCELLED");
  if (const IcalProperty* p = ical_prop_first(c.props, "SEQUENCE")) b.sequence = read_sequence(p->value);
  static constexpr std::string_view kEvent[] = {"DTSTART", "DUE", "DTEND"};
  static constexpr std::string_view kTodo[] = {"DUE", "DTSTART", "DTEND"};
  bool found = false;
  for (std::string_view name : c.is_todo ? kTodo : kEvent) {
    const IcalProperty* p = ical_prop_first(c.props, name);
    if (!p) continue;
    if (auto t = ical_parse_value(defs, p->params, p->value)) {
      b.due_value = *t;
      found = true;
      break;
    }
  }
  if (!found) {
    dropped = true;
    return std::nullopt;
  }
  rid.reset();
  if (const IcalProperty* p = ical_prop_first(c.props, "RECURRENCE-ID")) {
    rid = ical_parse_value(defs, p->params, p->value);
    if (!rid) {
      dropped = true;
      return std::nullopt;
    }
  }
  b.props = c.props;
  b.is_todo = c.is_todo;
  return b;
}

bool in_window(const ReaderConfig& cfg, const AwareTime& t) { return cfg.window_start <= t && t <= cfg.window_end; }

std::string occurrence_key(const ReaderConfig& cfg, const IcalTime& t) {
  if (t.is_date) return ical_format_date(ical_day_of(t.wall));
  if (auto utc = ical_to_utc(*cfg.defs, t)) return ical_format_date_time(*utc, true);
  return ical_format_date_time(t.wall, false);
}

FeedItem item_build(const ReaderConfig& cfg, const ItemBase& b, const IcalTime& value,
                    std::optional<std::string> occurrence) {
  FeedItem it;
  DueTime due = ical_due_time(*cfg.defs, cfg.zone, value);
  it.due = due.due;
  it.all_day = due.all_day;
  it.text = b.text;
  const std::string& uid = b.uid();
  if (occurrence) {
    it.key.reserve(uid.size() + 1 + occurrence->size());
    it.key.append(uid).append(1, '/').append(*occurrence);
  } else {
    it.key = uid;
  }
  it.occurrence = std::move(occurrence);
  it.cancelled = b.cancelled;
  it.is_event = starts_with(uid, "event-") && !starts_with(uid, "event-assignment-");
  IcalSeconds source;
  if (value.is_date) {
    it.value_form = 0;
    source = ical_day_of(value.wall) * kDaySeconds;
  } else if (auto utc = ical_to_utc(*cfg.defs, value)) {
    it.value_form = 1;
    source = *utc;
  } else {
    it.value_form = 2;
    source = value.wall;
  }
  source = ical_clamp_naive(source);
  it.source_time = ical_utc_in_zone(cfg.zone, source);
  return it;
}

bool is_excluded(const ReaderConfig& cfg, const std::unordered_set<std::string>& keys,
                 const std::unordered_set<std::string>& days, const std::string& key, const IcalTime& t) {
  if (keys.count(key)) return true;
  if (days.empty()) return false;
  IcalSeconds wall = t.wall;
  if (!t.is_date)
    if (auto utc = ical_to_utc(*cfg.defs, t)) wall = ical_utc_to_zone_local(*cfg.defs, cfg.zone, *utc, t.zone);
  return days.count(ical_format_date(ical_day_of(wall))) > 0;
}

// The extra dates of a series; RDATE lines of periods are ignored whole.
std::vector<IcalTime> rdate_values(const IcalProps& props, const VTimezoneDefs& defs) {
  std::vector<IcalTime> out;
  for (const IcalProperty& p : props) {
    if (p.name != "RDATE") continue;
    bool period = false;
    for (const IcalParam& prm : p.params)
      if (prm.name == "VALUE" && ical_iequals_ascii(prm.value, "PERIOD")) period = true;
    if (period) continue;
    for (IcalTime& t : ical_value_list(defs, p.params, p.value)) out.push_back(t);
  }
  return out;
}

IcalSeconds aware_wall(const AwareTime& t) { return ical_unix_seconds(t) + t.offset_s; }

struct SeriesReader {
  ReaderConfig& cfg;
  ParsedCalendar& out;

  // False when the expansion failed and the series is dropped.
  bool expand(const ItemBase& master, const std::optional<RecurrenceRule>& rule, const std::vector<IcalTime>& rdates,
              std::vector<Override>&& overrides) {
    const VTimezoneDefs& defs = *cfg.defs;
    const IcalTime& start = master.due_value;
    std::vector<IcalTime> occurrences;
    if (rule) {
      IcalSeconds from_utc = ical_unix_seconds(cfg.window_start) - 172800;
      IcalSeconds to_utc = ical_unix_seconds(cfg.window_end) + 172800;
      IcalSeconds from, to;
      std::optional<IcalSeconds> until;
      if (!start.is_date) {
        from = ical_utc_to_zone_local(defs, cfg.zone, from_utc, start.zone);
        to = ical_utc_to_zone_local(defs, cfg.zone, to_utc, start.zone);
        if (rule->until) {
          const RuleUntil& u = *rule->until;
          if (u.is_date) until = u.wall + kDaySeconds - 1;
          else if (u.utc) until = ical_utc_to_zone_local(defs, cfg.zone, u.wall, start.zone);
          else until = u.wall;
        }
      } else {
        from = aware_wall(cfg.window_start) - 172800;
        to = aware_wall(cfg.window_end) + 172800;
        if (rule->until) until = rule->until->wall;
      }
      auto walls = ical_expand_rule(*rule, start.wall, until, from, to, 1000, cfg.budget);
      if (!walls) return false;
      for (IcalSeconds w : *walls) {
        IcalTime t{start.is_date, w, start.zone};
        if (in_window(cfg, ical_due_time(defs, cfg.zone, t).due)) {
          occurrences.push_back(t);
          if (occurrences.size() >= 500) break;
        }
      }
    } else if (in_window(cfg, ical_due_time(defs, cfg.zone, start).due)) {
      occurrences.push_back(start);
    }
    out.series_uids.insert(master.uid());
    for (const IcalTime& t : rdates)
      if (in_window(cfg, ical_due_time(defs, cfg.zone, t).due)) occurrences.push_back(t);

    std::unordered_set<std::string> excluded, excluded_days;
    for (const IcalProperty& p : master.props) {
      if (p.name != "EXDATE") continue;
      for (const IcalTime& t : ical_value_list(defs, p.params, p.value)) {
        std::string key = occurrence_key(cfg, t);
        if (key.size() == 8) excluded_days.insert(key);
        excluded.insert(std::move(key));
      }
    }

    // Reserved, so the keys seen can be views of the kept ones.
    std::vector<std::pair<IcalTime, std::string>> kept;
    kept.reserve(occurrences.size());
    ViewSet used(occurrences.size());
    for (const IcalTime& t : occurrences) {
      std::string key = occurrence_key(cfg, t);
      if (is_excluded(cfg, excluded, excluded_days, key, t) || used.contains(key)) continue;
      kept.emplace_back(t, std::move(key));
      used.insert(kept.back().second);
    }

    std::map<std::string, Override> by_key;
    const FeedItemText& series_text = *master.text;
    for (Override& o : overrides) {
      FeedItemText& own = *o.base.text;
      if (!o.base.has_summary) {
        own.summary = series_text.summary;
        own.title = series_text.title;
        own.course = series_text.course;
      }
      if (own.description.empty()) own.description = series_text.description;
      if (!own.url) own.url = series_text.url;
      // Several programs name an occurrence of an all-day series by a date-time at midnight
      // (floating or with a TZID): the day as written is meant, under the day's own key.
      if (start.is_date && !o.recurrence_id.is_date)
        o.recurrence_id = IcalTime{true, ical_day_of(o.recurrence_id.wall) * kDaySeconds, ZoneRef{}};
      std::string key = occurrence_key(cfg, o.recurrence_id);
      auto it = by_key.find(key);
      if (it == by_key.end()) by_key.emplace(std::move(key), std::move(o));
      else if (o.base.sequence >= it->second.base.sequence) it->second = std::move(o);
    }

    reserve_items(out.items, kept.size() + by_key.size());
    for (auto& [t, key] : kept) {
      if (out.items.size() > kIcalMaxItems - 1) break;
      auto it = by_key.find(key);
      if (it != by_key.end()) {
        out.items.push_back(item_build(cfg, it->second.base, it->second.base.due_value, std::move(key)));
        by_key.erase(it);
      } else {
        out.items.push_back(item_build(cfg, master, t, std::move(key)));
      }
    }
    for (auto& [key, o] : by_key) {
      if (is_excluded(cfg, excluded, excluded_days, key, o.recurrence_id)) continue;
      FeedItem item = item_build(cfg, o.base, o.base.due_value, key);
      if (in_window(cfg, item.due)) out.items.push_back(std::move(item));
    }
    return true;
  }
};

}  // namespace

void ical_read_items(RawCalendar&& raw, ReaderConfig& cfg, ParsedCalendar& out) {
  const VTimezoneDefs& defs = *cfg.defs;
  // Keyed by views of the uids in the bases' texts, which never move: the masters' own, and for
  // overrides those of `override_uids`, held here until the end.
  std::vector<ItemBase> masters;
  std::unordered_map<std::string_view, std::size_t> master_at;
  std::unordered_map<std::string_view, std::vector<Override>> overrides;
  std::vector<std::shared_ptr<const FeedItemText>> override_uids;  // first arrival order
  for (RawComponent& c : raw.components) {
    std::optional<IcalTime> rid;
    bool dropped = false;
    auto base = read_base(std::move(c), defs, rid, dropped);
    if (!base) {
      if (dropped) ++cfg.skipped;
      continue;
    }
    if (rid) {
      auto found = overrides.find(base->uid());
      if (found == overrides.end()) {
        override_uids.push_back(base->text);
        found = overrides.try_emplace(override_uids.back()->uid).first;
      }
      found->second.push_back(Override{std::move(*base), *rid});
      continue;
    }
    auto it = master_at.find(base->uid());
    if (it == master_at.end()) {
      master_at.emplace(base->uid(), masters.size());
      masters.push_back(std::move(*base));
    } else if (base->sequence >= masters[it->second].sequence) {
      // The key views the replaced master's uid: it is set again from the new one.
      const std::size_t at = it->second;
      masters[at] = std::move(*base);
      master_at.erase(it);
      master_at.emplace(masters[at].uid(), at);
    }
  }
  raw.components.clear();

  SeriesReader series{cfg, out};
  for (ItemBase& m : masters) {
    std::optional<RecurrenceRule> rule;
    if (const IcalProperty* rr = ical_prop_first(m.props, "RRULE")) rule = ical_parse_rrule(rr->value);
    std::vector<IcalTime> rdates = rdate_values(m.props, defs);
    if (!rule && rdates.empty()) {
      out.items.push_back(item_build(cfg, m, m.due_value, std::nullopt));
      overrides.erase(m.uid());  // overrides of a single item are dropped
    } else {
      std::vector<Override> own;
      if (auto it = overrides.find(m.uid()); it != overrides.end()) {
        own = std::move(it->second);
        overrides.erase(it);
      }
      if (!series.expand(m, rule, rdates, std::move(own))) ++cfg.skipped;
      if (out.items.size() >= kIcalMaxItems) {
        out.truncated = true;
        out.items.resize(kIcalMaxItems);
        break;
      }
    }
  }

  std::vector<std::string_view> orphan_uids;
  for (const auto& owner : override_uids) {
    const std::string_view uid = owner->uid;
    if (overrides.count(uid) && !master_at.count(uid)) orphan_uids.push_back(uid);
  }
  std::sort(orphan_uids.begin(), orphan_uids.end());
  for (std::string_view uid : orphan_uids) {
    std::unordered_set<std::string> used;
    for (Override& o : overrides[uid]) {
      std::string occ = occurrence_key(cfg, o.recurrence_id);
      if (!used.insert(occ).second) continue;
      out.series_uids.emplace(uid);
      if (out.items.size() >= kIcalMaxItems) {
        out.truncated = true;
        continue;
      }
      out.items.push_back(item_build(cfg, o.base, o.base.due_value, occ));
    }
  }

  // Keys seen by view: the items stay where they are until every key has been looked at.
  ViewSet seen(out.items.size());
  std::vector<bool> repeated(out.items.size());
  for (std::size_t i = 0; i < out.items.size(); ++i) repeated[i] = !seen.insert(out.items[i].key);
  // Sorted as positions, and each item moved once into its place: moving the items themselves
  // through the sort costs more than comparing them. Keys are unique, so the order is total.
  std::vector<std::uint32_t> order;
  order.reserve(out.items.size());
  for (std::size_t i = 0; i < out.items.size(); ++i) {
    if (repeated[i]) ++cfg.skipped;
    else order.push_back(static_cast<std::uint32_t>(i));
  }
  std::sort(order.begin(), order.end(), [&](std::uint32_t x, std::uint32_t y) {
    const FeedItem& a = out.items[x];
    const FeedItem& b = out.items[y];
    if (a.due.instant != b.due.instant) return a.due.instant < b.due.instant;
    return a.key < b.key;
  });
  std::vector<FeedItem> sorted;
  sorted.reserve(order.size());
  for (std::uint32_t i : order) sorted.push_back(std::move(out.items[i]));
  out.items = std::move(sorted);
  out.key_index.build(out.items);
}

}  // namespace orvane
