// First stage of the calendar reader: lines, properties and the component structure.
//
// The text is unfolded once into one buffer; every name, parameter and value the later stages
// read is a view into it, and the properties of the components sit in arenas beside it, so
// reading a calendar of megabytes allocates almost nothing but the results.
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/base/text_trim.h"
#include "core/ical/ical_internal.h"
#include "core/base/text_limits.h"
#include "core/base/text_pool.h"

namespace orvane {
namespace {

// The first CR, LF or NUL at or after `i` (the size when none). Folded lines are short runs:
// many bytes are tested at a time, where three library scans per run cost more in calls.
// `bytes` gathers (by OR) every byte of the run, and maybe some after it: its high bit clear
// means the run is ASCII.
std::size_t run_end(std::string_view text, std::size_t i, unsigned char& bytes) {
  const char* p = text.data();
  const std::size_t n = text.size();
#if defined(__SSE2__)
  // Sixteen at a time where the processor compares bytes in bulk.
  const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r'), nul = _mm_setzero_si128();
  for (; i + 16 <= n; i += 16) {
    const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    if (_mm_movemask_epi8(w)) bytes |= 0x80;
    const int hits = _mm_movemask_epi8(
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(w, lf), _mm_cmpeq_epi8(w, cr)), _mm_cmpeq_epi8(w, nul)));
    if (hits) return i + static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(hits)));
  }
#endif
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
    // Marks the zero bytes of `v`; a byte above a zero one may be marked too, so only the
    // lowest mark is certain, and only the lowest is used.
    auto zero_bytes = [](std::uint64_t v) { return (v - kOnes) & ~v & kHighs; };
    for (; i + 8 <= n; i += 8) {
      std::uint64_t w;
      std::memcpy(&w, p + i, 8);
      bytes |= static_cast<unsigned char>(((w & kHighs) != 0) << 7);
      const std::uint64_t hits = zero_bytes(w) | zero_bytes(w ^ (kOnes * '\n')) | zero_bytes(w ^ (kOnes * '\r'));
      if (hits) return i + static_cast<std::size_t>(std::countr_zero(hits) >> 3);
    }
  }
  for (; i < n && p[i] != '\n' && p[i] != '\r' && p[i] != '\0'; ++i) bytes |= static_cast<unsigned char>(p[i]);
  return i;
}

// The first of the bytes a, b, c at or after `pos`, npos when none: a plain loop, where the
// library's search of a set makes a call per byte.
std::size_t find_any(std::string_view s, std::size_t pos, char a, char b, char c) {
  for (; pos < s.size(); ++pos)
    if (s[pos] == a || s[pos] == b || s[pos] == c) return pos;
  return std::string_view::npos;
}

// Appends the text's unfolded lines to `out`, each ended by '\n' (which no line holds): the
// byte-order mark, NUL bytes and folds removed, a line that is not UTF-8 repaired. Runs of
// ordinary bytes are copied in one go.
void unfold_into(std::string_view text, std::string& out) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  if (n >= 3 && static_cast<unsigned char>(text[0]) == 0xEF && static_cast<unsigned char>(text[1]) == 0xBB &&
      static_cast<unsigned char>(text[2]) == 0xBF)
    i = 3;
  out.reserve(out.size() + n - i + 1);
  std::size_t line_start = out.size();
  unsigned char line_bytes = 0;  // the line's bytes gathered by run_end: ASCII needs no check
  auto end_line = [&] {
    const char* line = out.data() + line_start;
    const std::size_t size = out.size() - line_start;
    if (line_bytes >= 0x80 && !utf8_valid(std::string_view(line, size))) {
      const std::string repaired = utf8_sanitize(std::string_view(line, size));
      out.resize(line_start);
      out += repaired;
    }
    out += '\n';
    line_start = out.size();
    line_bytes = 0;
  };
  while (i < n) {
    const std::size_t j = run_end(text, i, line_bytes);
    out.append(text.data() + i, j - i);
    i = j;
    if (i >= n) break;
    const char c = text[i];
    if (c == '\0') {
      ++i;
      continue;
    }
    ++i;
    if (c == '\r' && i < n && text[i] == '\n') ++i;
    if (i < n && (text[i] == ' ' || text[i] == '\t')) {
      ++i;  // a fold: the line goes on
      continue;
    }
    end_line();
  }
  if (out.size() > line_start) end_line();
}

// Calls `fn` with each line of an unfolded text, as a writable span without its '\n'.
template <class F>
void for_each_unfolded(std::string& unfolded, F&& fn) {
  char* p = unfolded.data();
  char* const end = p + unfolded.size();
  while (p < end) {
    auto* nl = static_cast<char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    if (!nl) nl = end;
    fn(std::span<char>(p, static_cast<std::size_t>(nl - p)));
    p = nl + 1;
  }
}

// Upper-cases the ASCII letters of `part`, a view into `line`, where they stand.
std::string_view upper_in_place(std::span<char> line, std::string_view part) {
  char* p = line.data() + (part.data() - line.data());
  for (std::size_t i = 0; i < part.size(); ++i)
    if (p[i] >= 'a' && p[i] <= 'z') p[i] = static_cast<char>(p[i] - 'a' + 'A');
  return part;
}

}  // namespace

std::vector<std::string> ical_unfold_lines(std::string_view text) {
  // A reused buffer: a calendar of megabytes would otherwise take fresh memory on every read.
  std::string unfolded = text_pool_take(text.size() + 1);
  unfold_into(text, unfolded);
  std::vector<std::string> out;
  for_each_unfolded(unfolded, [&](std::span<char> line) { out.emplace_back(line.data(), line.size()); });
  text_pool_give(std::move(unfolded));
  return out;
}

namespace {

// Writes the unescaped `v` to `out`, which has room for v.size() bytes; answers the size.
std::size_t unescape_to(std::string_view v, char* out) {
  char* at = out;
  std::size_t i = 0;
  while (i < v.size()) {
    const std::size_t slash = v.find('\\', i);
    const std::size_t plain = (slash == std::string_view::npos || slash + 1 >= v.size()) ? v.size() : slash;
    std::memcpy(at, v.data() + i, plain - i);
    at += plain - i;
    if (plain == v.size()) break;
    const char next = v[slash + 1];
    *at++ = (next == 'n' || next == 'N') ? '\n' : next;
    i = slash + 2;
  }
  return static_cast<std::size_t>(at - out);
}

}  // namespace

std::string ical_unescape_text(std::string_view v) {
  std::string out(v.size(), '\0');
  out.resize(unescape_to(v, out.data()));
  return out;
}

std::string_view ical_unescape_text_into(IcalTextStore& store, std::string_view v) {
  if (v.find('\\') == std::string_view::npos) return v;
  char* at = store.room(v.size());
  return {at, unescape_to(v, at)};
}

bool ical_read_content_line(std::span<char> text, IcalProperty& out, std::vector<IcalParam>& params) {
  const std::string_view line(text.data(), text.size());
  if (text_trim_unicode(line).empty()) return false;
  std::size_t pos = find_any(line, 0, ':', ';', ';');
  if (pos == std::string_view::npos) return false;
  out.name = upper_in_place(text, text_trim_unicode(line.substr(0, pos)));
  if (out.name.empty()) return false;
  params.clear();
  while (pos < line.size() && line[pos] == ';') {
    ++pos;
    std::size_t stop = find_any(line, pos, '=', ':', ';');
    if (stop == std::string_view::npos) return false;
    const std::string_view pname = upper_in_place(text, text_trim_unicode(line.substr(pos, stop - pos)));
    pos = stop;
    if (line[pos] != '=') continue;
    ++pos;
    while (true) {
      std::string_view value;
      if (pos < line.size() && line[pos] == '"') {
        std::size_t close = line.find('"', pos + 1);
        if (close == std::string_view::npos) return false;
        value = line.substr(pos + 1, close - pos - 1);
        pos = close + 1;
        if (pos >= line.size() || (line[pos] != ',' && line[pos] != ';' && line[pos] != ':')) return false;
      } else {
        std::size_t end = find_any(line, pos, ',', ';', ':');
        if (end == std::string_view::npos) return false;
        value = line.substr(pos, end - pos);
        pos = end;
      }
      params.push_back(IcalParam{pname, value});
      if (line[pos] != ',') break;
      ++pos;
    }
  }
  if (pos >= line.size() || line[pos] != ':') return false;
  out.params = params;
  out.value = line.substr(pos + 1);
  return true;
}

namespace {

constexpr std::size_t kMaxStack = 32;

struct Walker {
  RawCalendar& cal;
  bool saw_calendar = false;
  std::vector<std::string_view> stack;  // component names, views into the unfolded text
  std::size_t overflow = 0;
  // The open item and observance: their properties gather here (their parameters already in
  // the arena) until the component ends.
  bool in_item = false;
  bool item_is_todo = false;
  std::vector<IcalProperty> item_props;
  std::optional<VTimezoneDef> def;
  bool in_observance = false;
  std::vector<IcalProperty> observance_props;

  void drop_item() {
    if (in_item) {
      ++cal.skipped;
      in_item = false;
      item_props.clear();
    }
  }

  void close_observance() {
    if (!in_observance) return;
    if (auto o = ical_observance_build(observance_props); o && def) def->observances.push_back(std::move(*o));
    in_observance = false;
    observance_props.clear();
  }

  void finish_vtimezone() {
    if (!def) return;
    close_observance();
    if (!def->tzid.empty()) cal.defs.push_back(std::move(*def));
    def.reset();
  }

  bool on_stack(std::string_view name) const {
    for (std::string_view s : stack)
      if (s == name) return true;
    return false;
  }

  void begin(std::string_view name) {
    if (name == "VCALENDAR") {
      saw_calendar = true;
      drop_item();
      finish_vtimezone();
      stack.assign(1, name);
      overflow = 0;
      return;
    }
    if ((name == "VEVENT" || name == "VTODO" || name == "VTIMEZONE") && on_stack("VCALENDAR")) {
      std::size_t i = stack.size();
      while (stack[i - 1] != "VCALENDAR") --i;
      stack.resize(i);
      drop_item();
      finish_vtimezone();
      if (name == "VTIMEZONE") {
        def.emplace();
      } else if (cal.components.size() >= kIcalMaxComponents) {
        cal.truncated = true;
      } else {
        in_item = true;
        item_is_todo = name == "VTODO";
      }
      stack.push_back(name);
      overflow = 0;
      return;
    }
    if ((name == "STANDARD" || name == "DAYLIGHT") && !stack.empty() && stack.back() == "VTIMEZONE" && def) {
      in_observance = true;
      observance_props.clear();
      stack.push_back(name);
      return;
    }
    if (stack.size() < kMaxStack) stack.push_back(name);
    else ++overflow;
  }

  void end(std::string_view name) {
    bool known = name == "VCALENDAR" || name == "VEVENT" || name == "VTODO" || name == "VTIMEZONE" ||
                 name == "STANDARD" || name == "DAYLIGHT";
    if (!known && overflow > 0) {
      --overflow;
      return;
    }
    std::size_t i = stack.size();
    while (i > 0 && stack[i - 1] != name) --i;
    if (i == 0) return;
    stack.resize(i - 1);
    overflow = 0;
    if (name == "STANDARD" || name == "DAYLIGHT") {
      close_observance();
    } else if (name == "VTIMEZONE") {
      finish_vtimezone();
    } else if (name == "VCALENDAR") {
      drop_item();
      finish_vtimezone();
    } else if (name == "VEVENT" || name == "VTODO") {
      if (in_item) {
        cal.components.push_back(RawComponent{cal.props.add(item_props), item_is_todo});
        in_item = false;
        item_props.clear();
      }
    }
  }

  // Keeps a property whose parameters are still the reader's scratch: they move to the arena.
  static void keep(RawCalendar& cal, std::vector<IcalProperty>& into, const IcalProperty& prop) {
    into.push_back(IcalProperty{prop.name, cal.params.add(prop.params), prop.value});
  }

  void property(const IcalProperty& prop) {
    if (stack.empty()) return;
    const std::string_view top = stack.back();
    if (top == "VEVENT" || top == "VTODO") {
      if (in_item) keep(cal, item_props, prop);
    } else if (top == "STANDARD" || top == "DAYLIGHT") {
      if (in_observance) keep(cal, observance_props, prop);
    } else if (top == "VCALENDAR") {
      if (prop.name == "X-WR-CALNAME" && !cal.name) {
        std::string v(text_trim_unicode(ical_unescape_text(prop.value)));
        if (!v.empty()) cal.name = limits_truncate_chars(v, 200);
      }
    } else if (top == "VTIMEZONE") {
      if (def && prop.name == "TZID") def->tzid = std::string(text_trim_unicode(prop.value));
    }
  }
};

}  // namespace

void ical_read_components(std::string_view text, RawCalendar& raw, bool& saw_calendar) {
  unfold_into(text, raw.unfolded);
  Walker w{raw};
  IcalProperty prop;
  std::vector<IcalParam> params;
  for_each_unfolded(raw.unfolded, [&](std::span<char> line) {
    if (!ical_read_content_line(line, prop, params)) return;
    if (prop.name == "BEGIN") {
      w.begin(upper_in_place(line, text_trim_unicode(prop.value)));
    } else if (prop.name == "END") {
      w.end(upper_in_place(line, text_trim_unicode(prop.value)));
    } else {
      w.property(prop);
    }
  });
  w.drop_item();
  w.finish_vtimezone();
  saw_calendar = w.saw_calendar;
}

}  // namespace orvane
