// Second stage of the calendar reader: components become items, series are expanded.
#include <algorithm>
#include <bit>
#include <cstring>
#include <numeric>
#include <utility>

#include "core/base/json_values.h"
#include "core/base/text_trim.h"
#include "core/ical/ical_internal.h"
#include "core/base/text_limits.h"

namespace orvane {
namespace {

struct ItemBase {
  // The texts the items built from this base share, a record in the calendar's store: an
  // override takes what it lacks from its series before any item is built.
  FeedItemText* text = nullptr;
  std::int64_t sequence = 0;
  bool has_summary = false;
  bool cancelled = false;
  bool takes_slot = false;  // a cancellation without a start of its own: its slot's start is its due
  IcalProps props;
  bool is_todo = false;
  IcalTime due_value;

  std::string_view uid() const { return text->uid; }
};

struct Override {
  ItemBase base;
  IcalTime recurrence_id;
};

bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// Texts it does not own, each with a number, in one array: a calendar's thousands of keys
// would otherwise cost an allocation each.
class ViewTable {
 public:
  // Empties the table, keeping room for `expected` texts (and never much more).
  void reset(std::size_t expected) {
    const std::size_t want = std::bit_ceil(expected * 2 + 2);
    if (slots_.size() < want || slots_.size() > 4 * want) slots_.assign(want, Slot{});
    else std::fill(slots_.begin(), slots_.end(), Slot{});
    used_ = 0;
  }
  bool empty() const { return used_ == 0; }
  // False when `v` was already in (its number is then kept).
  bool insert(std::string_view v, std::uint32_t number = 0) {
    if (slots_.empty()) reset(0);
    std::size_t i = std::hash<std::string_view>{}(v) & (slots_.size() - 1);
    for (; slots_[i].text.data(); i = (i + 1) & (slots_.size() - 1))
      if (slots_[i].text == v) return false;
    slots_[i] = Slot{v.data() ? v : std::string_view("", 0), number};
    if (++used_ * 2 > slots_.size()) grow();
    return true;
  }
  const std::uint32_t* find(std::string_view v) const {
    if (slots_.empty()) return nullptr;
    for (std::size_t i = std::hash<std::string_view>{}(v) & (slots_.size() - 1); slots_[i].text.data();
         i = (i + 1) & (slots_.size() - 1))
      if (slots_[i].text == v) return &slots_[i].number;
    return nullptr;
  }
  bool contains(std::string_view v) const { return find(v) != nullptr; }

 private:
  struct Slot {
    std::string_view text;  // a slot without data is free
    std::uint32_t number = 0;
  };
  void grow() {
    IcalVector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    used_ = 0;
    for (const Slot& s : old)
      if (s.text.data()) insert(s.text, s.number);
  }
  IcalVector<Slot> slots_;
  std::size_t used_ = 0;
};

// Room for `more` items, growing by at least half so that series added one by one do not
// move every item each time.
void reserve_items(FeedItems& items, std::size_t more) {
  const std::size_t need = items.size() + more;
  if (need > items.capacity()) items.reserve(std::max(need, items.capacity() + items.capacity() / 2));
}

// The first n characters of `s`, as a view of it. A text of at most n bytes has at most n
// characters: no counting needed.
std::string_view cut_chars(std::string_view s, std::size_t n) {
  return s.size() <= n ? s : s.substr(0, limits_truncate_chars(s, n).size());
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
  std::string_view title = b.summary;
  const std::string_view s = b.summary;
  if (starts_with(b.uid, "event-") && s.size() > 1 && s.back() == ']') {
    int depth = 1;
    for (std::size_t i = s.size() - 1; i-- > 0;) {
      if (s[i] == ']') {
        ++depth;
      } else if (s[i] == '[') {
        if (depth == 1) {
          std::string_view before = text_trim_unicode(s.substr(0, i));
          std::string_view inner = text_trim_unicode(s.substr(i + 1, s.size() - i - 2));
          if (!before.empty() && !inner.empty()) {
            title = before;
            b.course = cut_chars(inner, 200);
          }
          break;
        }
        --depth;
      }
    }
  }
  b.title = cut_chars(text_trim_unicode(title), 1000);
  if (b.title.empty()) b.title = "Untitled";
}

// The texts are views into the calendar's text, or into `store` where unescaping changed them.
std::optional<ItemBase> read_base(RawComponent&& c, IcalTextStore& store, const VTimezoneDefs& defs,
                                  std::optional<IcalTime>& rid, bool& dropped) {
  dropped = false;
  const IcalProperty* uid = ical_prop_first(c.props, "UID");
  std::string_view uid_text = uid ? text_trim_unicode(uid->value) : std::string_view();
  if (uid_text.empty() || utf8_char_count(uid_text) > 500) {
    dropped = true;
    return std::nullopt;
  }
  ItemBase b;
  b.text = &store.add_text();
  FeedItemText& text = *b.text;
  text.uid = uid_text;
  if (const IcalProperty* p = ical_prop_first(c.props, "SUMMARY")) {
    b.has_summary = true;
    text.summary = cut_chars(text_trim_unicode(ical_unescape_text_into(store, p->value)), 1000);
  }
  split_title(text);
  if (const IcalProperty* p = ical_prop_first(c.props, "DESCRIPTION")) {
    const std::string_view d = ical_unescape_text_into(store, p->value);
    text.description = cut_chars(d.substr(0, trimmed_end(d)), 50000);
  }
  if (const IcalProperty* p = ical_prop_first(c.props, "URL")) {
    std::string_view u = text_trim_unicode(p->value);
    if (!u.empty()) text.url = cut_chars(u, 2000);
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
  rid.reset();
  if (const IcalProperty* p = ical_prop_first(c.props, "RECURRENCE-ID")) {
    rid = ical_parse_value(defs, p->params, p->value);
    if (!rid) {
      dropped = true;
      return std::nullopt;
    }
  }
  if (!found) {
    // Organisers cancel one occurrence by naming its slot only; anything else needs a time.
    if (!rid || !b.cancelled) {
      dropped = true;
      return std::nullopt;
    }
    b.due_value = *rid;
    b.takes_slot = true;
  }
  b.props = c.props;
  b.is_todo = c.is_todo;
  return b;
}

bool in_window(const ReaderConfig& cfg, const AwareTime& t) { return cfg.window_start <= t && t <= cfg.window_end; }

IcalStamp occurrence_key(const ReaderConfig& cfg, const IcalTime& t) {
  if (t.is_date) return ical_stamp_date(ical_day_of(t.wall));
  if (auto utc = ical_to_utc(*cfg.defs, t)) return ical_stamp_date_time(*utc, true);
  return ical_stamp_date_time(t.wall, false);
}

// An occurrence's key ("uid/occurrence") is written into the store, and its occurrence views
// the key's end.
FeedItem item_build(const ReaderConfig& cfg, IcalTextStore& store, const ItemBase& b, const IcalTime& value,
                    const IcalStamp* occurrence) {
  FeedItem it;
  DueTime due = ical_due_time(*cfg.defs, cfg.zone, value);
  it.due = due.due;
  it.all_day = due.all_day;
  it.text = b.text;
  const std::string_view uid = b.uid();
  if (occurrence) {
    const std::string_view occ = occurrence->view();
    char* at = store.room(uid.size() + 1 + occ.size());
    std::memcpy(at, uid.data(), uid.size());
    at[uid.size()] = '/';
    std::memcpy(at + uid.size() + 1, occ.data(), occ.size());
    it.key = std::string_view(at, uid.size() + 1 + occ.size());
    it.occurrence = it.key.substr(uid.size() + 1);
  } else {
    it.key = uid;
  }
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

bool is_excluded(const ReaderConfig& cfg, const ViewTable& keys, const ViewTable& days, std::string_view key,
                 const IcalTime& t) {
  if (keys.contains(key)) return true;
  if (days.empty()) return false;
  IcalSeconds wall = t.wall;
  if (!t.is_date)
    if (auto utc = ical_to_utc(*cfg.defs, t)) wall = ical_utc_to_zone_local(*cfg.defs, cfg.zone, *utc, t.zone);
  return days.contains(ical_stamp_date(ical_day_of(wall)).view());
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

// One override by its occurrence key.
struct KeyedOverride {
  IcalStamp key;
  Override* o = nullptr;
  bool used = false;
};

// The overrides of one series by key, in key order: of several with one key, the last of the
// highest sequence wins.
void key_overrides(const ReaderConfig& cfg, IcalVector<Override>& overrides, IcalVector<KeyedOverride>& out) {
  out.clear();
  for (Override& o : overrides) out.push_back(KeyedOverride{occurrence_key(cfg, o.recurrence_id), &o});
  std::stable_sort(out.begin(), out.end(),
                   [](const KeyedOverride& x, const KeyedOverride& y) { return x.key.view() < y.key.view(); });
  std::size_t kept = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (kept > 0 && out[kept - 1].key.view() == out[i].key.view()) {
      if (out[i].o->base.sequence >= out[kept - 1].o->base.sequence) out[kept - 1] = out[i];
    } else {
      out[kept++] = out[i];
    }
  }
  out.resize(kept);
}

KeyedOverride* find_override(IcalVector<KeyedOverride>& keyed, std::string_view key) {
  auto it = std::lower_bound(keyed.begin(), keyed.end(), key,
                             [](const KeyedOverride& k, std::string_view v) { return k.key.view() < v; });
  return it != keyed.end() && it->key.view() == key ? &*it : nullptr;
}

struct SeriesReader {
  ReaderConfig& cfg;
  ParsedCalendar& out;
  // Working room shared by the series, so each series costs no allocations of its own.
  IcalVector<IcalTime> occurrences;
  IcalVector<IcalStamp> excluded_keys;
  ViewTable excluded, excluded_days, used;
  IcalVector<std::pair<IcalTime, IcalStamp>> kept;
  IcalVector<KeyedOverride> by_key;

  // False when the expansion failed and the series is dropped.
  bool expand(const ItemBase& master, const std::optional<RecurrenceRule>& rule, const std::vector<IcalTime>& rdates,
              IcalVector<Override>& overrides) {
    const VTimezoneDefs& defs = *cfg.defs;
    const IcalTime& start = master.due_value;
    occurrences.clear();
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

    // Gathered whole before the tables view them, so the stamps no longer move.
    excluded_keys.clear();
    for (const IcalProperty& p : master.props) {
      if (p.name != "EXDATE") continue;
      for (const IcalTime& t : ical_value_list(defs, p.params, p.value)) excluded_keys.push_back(occurrence_key(cfg, t));
    }
    excluded.reset(excluded_keys.size());
    excluded_days.reset(0);
    for (const IcalStamp& key : excluded_keys) {
      if (key.size == 8) excluded_days.insert(key.view());
      excluded.insert(key.view());
    }

    // Reserved, so the keys seen can be views of the kept ones.
    kept.clear();
    kept.reserve(occurrences.size());
    used.reset(occurrences.size());
    for (const IcalTime& t : occurrences) {
      const IcalStamp key = occurrence_key(cfg, t);
      if (is_excluded(cfg, excluded, excluded_days, key.view(), t) || used.contains(key.view())) continue;
      kept.emplace_back(t, key);
      used.insert(kept.back().second.view());
    }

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
      if (o.base.takes_slot) o.base.due_value = o.recurrence_id;
    }
    key_overrides(cfg, overrides, by_key);

    reserve_items(out.items, kept.size() + by_key.size());
    for (const auto& [t, key] : kept) {
      if (out.items.size() > kIcalMaxItems - 1) break;
      if (KeyedOverride* o = find_override(by_key, key.view()); o && !o->used) {
        out.items.push_back(item_build(cfg, out.store, o->o->base, o->o->base.due_value, &key));
        o->used = true;
      } else {
        out.items.push_back(item_build(cfg, out.store, master, t, &key));
      }
    }
    for (const KeyedOverride& k : by_key) {
      if (k.used || is_excluded(cfg, excluded, excluded_days, k.key.view(), k.o->recurrence_id)) continue;
      FeedItem item = item_build(cfg, out.store, k.o->base, k.o->base.due_value, &k.key);
      if (in_window(cfg, item.due)) out.items.push_back(item);
    }
    return true;
  }
};

}  // namespace

void ical_read_items(RawCalendar&& raw, ReaderConfig& cfg, ParsedCalendar& out) {
  const VTimezoneDefs& defs = *cfg.defs;
  // Uids are views of the calendar's text, which stays where it is: a master replaced by a
  // later one keeps its key.
  IcalVector<ItemBase> masters;
  ViewTable master_at;
  master_at.reset(raw.components.size());
  IcalVector<Override> overrides;  // in arrival order
  for (RawComponent& c : raw.components) {
    std::optional<IcalTime> rid;
    bool dropped = false;
    auto base = read_base(std::move(c), out.store, defs, rid, dropped);
    if (!base) {
      if (dropped) ++cfg.skipped;
      continue;
    }
    if (rid) {
      overrides.push_back(Override{std::move(*base), *rid});
      continue;
    }
    if (master_at.insert(base->uid(), static_cast<std::uint32_t>(masters.size()))) {
      masters.push_back(std::move(*base));
    } else {
      ItemBase& known = masters[*master_at.find(base->uid())];
      if (base->sequence >= known.sequence) known = std::move(*base);
    }
  }
  raw.components.clear();

  // The overrides as runs of one uid each, in uid order, each run in arrival order.
  IcalVector<std::uint32_t> by_uid(overrides.size());
  std::iota(by_uid.begin(), by_uid.end(), 0u);
  std::stable_sort(by_uid.begin(), by_uid.end(),
                   [&](std::uint32_t x, std::uint32_t y) { return overrides[x].base.uid() < overrides[y].base.uid(); });
  ViewTable run_at;  // uid -> the run's first place in by_uid
  run_at.reset(by_uid.size());
  for (std::size_t i = 0; i < by_uid.size(); ++i) run_at.insert(overrides[by_uid[i]].base.uid(), static_cast<std::uint32_t>(i));
  // Gathers the run of `uid` into `into`, moved out of `overrides`.
  auto take_run = [&](std::string_view uid, IcalVector<Override>& into) {
    into.clear();
    const std::uint32_t* first = run_at.find(uid);
    if (!first) return;
    for (std::size_t i = *first; i < by_uid.size() && overrides[by_uid[i]].base.uid() == uid; ++i)
      into.push_back(std::move(overrides[by_uid[i]]));
  };

  SeriesReader series{cfg, out};
  IcalVector<Override> own;
  for (ItemBase& m : masters) {
    std::optional<RecurrenceRule> rule;
    if (const IcalProperty* rr = ical_prop_first(m.props, "RRULE")) rule = ical_parse_rrule(rr->value);
    std::vector<IcalTime> rdates = rdate_values(m.props, defs);
    if (!rule && rdates.empty()) {
      out.items.push_back(item_build(cfg, out.store, m, m.due_value, nullptr));  // overrides of a single item are dropped
    } else {
      take_run(m.uid(), own);
      if (!series.expand(m, rule, rdates, own)) ++cfg.skipped;
      if (out.items.size() >= kIcalMaxItems) {
        out.truncated = true;
        out.items.resize(kIcalMaxItems);
        break;
      }
    }
  }

  // Overrides whose series is missing stand alone, by uid.
  IcalVector<IcalStamp> occ;
  ViewTable used;
  for (std::size_t i = 0; i < by_uid.size();) {
    const std::string_view uid = overrides[by_uid[i]].base.uid();
    std::size_t end = i;
    while (end < by_uid.size() && overrides[by_uid[end]].base.uid() == uid) ++end;
    if (!master_at.contains(uid)) {
      occ.clear();
      occ.reserve(end - i);
      used.reset(end - i);
      for (std::size_t k = i; k < end; ++k) {
        Override& o = overrides[by_uid[k]];
        occ.push_back(occurrence_key(cfg, o.recurrence_id));
        if (!used.insert(occ.back().view())) continue;
        out.series_uids.insert(uid);
        if (out.items.size() >= kIcalMaxItems) {
          out.truncated = true;
          continue;
        }
        out.items.push_back(item_build(cfg, out.store, o.base, o.base.due_value, &occ.back()));
      }
    }
    i = end;
  }

  // Keys seen by view: the items stay where they are until every key has been looked at.
  ViewTable seen;
  seen.reset(out.items.size());
  IcalVector<bool> repeated(out.items.size());
  for (std::size_t i = 0; i < out.items.size(); ++i) repeated[i] = !seen.insert(out.items[i].key);
  // Sorted as positions, and each item moved once into its place: moving the items themselves
  // through the sort costs more than comparing them. Keys are unique, so the order is total.
  IcalVector<std::uint32_t> order;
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
  FeedItems sorted;
  sorted.reserve(order.size());
  for (std::uint32_t i : order) sorted.push_back(out.items[i]);
  out.items = std::move(sorted);
  out.key_index.build(out.items);
}

}  // namespace orvane
