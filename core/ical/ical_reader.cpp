// First stage of the calendar reader: lines, properties and the component structure.
#include <cstring>
#include <utility>

#include "core/base/text_trim.h"
#include "core/ical/ical_internal.h"
#include "core/base/text_limits.h"

namespace orvane {
namespace {

// The first CR, LF or NUL at or after `i` (the size when none): three library scans of a line
// beat a byte loop over a calendar of megabytes.
std::size_t run_end(std::string_view text, std::size_t i) {
  const char* p = text.data();
  std::size_t end = text.size();
  if (const void* lf = std::memchr(p + i, '\n', end - i))
    end = static_cast<std::size_t>(static_cast<const char*>(lf) - p);
  if (const void* cr = std::memchr(p + i, '\r', end - i))
    end = static_cast<std::size_t>(static_cast<const char*>(cr) - p);
  if (const void* nul = std::memchr(p + i, '\0', end - i))
    end = static_cast<std::size_t>(static_cast<const char*>(nul) - p);
  return end;
}

// Calls `line_fn` with each unfolded line (raw bytes, not yet repaired).
template <class F>
void for_each_raw_line(std::string_view text, F&& line_fn) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  if (n >= 3 && static_cast<unsigned char>(text[0]) == 0xEF && static_cast<unsigned char>(text[1]) == 0xBB &&
      static_cast<unsigned char>(text[2]) == 0xBF)
    i = 3;
  std::string line;
  while (i < n) {
    // Copy the run of ordinary bytes in one go.
    const std::size_t j = run_end(text, i);
    line.append(text.data() + i, j - i);
    i = j;
    if (i >= n) break;
    char c = text[i];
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
    line_fn(line);
    line.clear();
  }
  if (!line.empty()) line_fn(line);
}

bool ascii_only(std::string_view s) {
  unsigned char any = 0;
  for (unsigned char c : s) any |= c;
  return any < 0x80;
}

template <class F>
void for_each_line(std::string_view text, F&& fn) {
  std::string repaired;
  for_each_raw_line(text, [&](std::string& line) {
    if (ascii_only(line) || utf8_valid(line)) {
      fn(line);
    } else {
      repaired = utf8_sanitize(line);
      fn(repaired);
    }
  });
}

}  // namespace

std::vector<std::string> ical_unfold_lines(std::string_view text) {
  std::vector<std::string> out;
  for_each_line(text, [&](const std::string& line) { out.push_back(line); });
  return out;
}

std::string ical_unescape_text(std::string_view v) {
  std::string out;
  out.reserve(v.size());
  std::size_t i = 0;
  while (i < v.size()) {
    std::size_t slash = v.find('\\', i);
    if (slash == std::string_view::npos || slash + 1 >= v.size()) {
      out.append(v.substr(i));
      break;
    }
    out.append(v.substr(i, slash - i));
    char next = v[slash + 1];
    out += (next == 'n' || next == 'N') ? '\n' : next;
    i = slash + 2;
  }
  return out;
}

bool ical_read_content_line(std::string_view line, IcalProperty& out) {
  if (text_trim_unicode(line).empty()) return false;
  std::size_t pos = line.find_first_of(":;");
  if (pos == std::string_view::npos) return false;
  out.name = ical_upper_ascii(text_trim_unicode(line.substr(0, pos)));
  if (out.name.empty()) return false;
  out.params.clear();
  while (pos < line.size() && line[pos] == ';') {
    ++pos;
    std::size_t stop = line.find_first_of("=:;", pos);
    if (stop == std::string_view::npos) return false;
    std::string pname = ical_upper_ascii(text_trim_unicode(line.substr(pos, stop - pos)));
    pos = stop;
    if (line[pos] != '=') continue;
    ++pos;
    while (true) {
      std::string value;
      if (pos < line.size() && line[pos] == '"') {
        std::size_t close = line.find('"', pos + 1);
        if (close == std::string_view::npos) return false;
        value.assign(line.substr(pos + 1, close - pos - 1));
        pos = close + 1;
        if (pos >= line.size() || (line[pos] != ',' && line[pos] != ';' && line[pos] != ':')) return false;
      } else {
        std::size_t end = line.find_first_of(",;:", pos);
        if (end == std::string_view::npos) return false;
        value.assign(line.substr(pos, end - pos));
        pos = end;
      }
      out.params.push_back(IcalParam{pname, std::move(value)});
      if (line[pos] != ',') break;
      ++pos;
    }
  }
  if (pos >= line.size() || line[pos] != ':') return false;
  out.value.assign(line.substr(pos + 1));
  return true;
}

namespace {

constexpr std::size_t kMaxStack = 32;

struct Walker {
  RawCalendar cal;
  bool saw_calendar = false;
  std::vector<std::string> stack;
  std::size_t overflow = 0;
  std::optional<RawComponent> item;
  std::optional<VTimezoneDef> def;
  std::optional<IcalProps> observance;

  void drop_item() {
    if (item) {
      ++cal.skipped;
      item.reset();
    }
  }

  void close_observance() {
    if (!observance) return;
    if (auto o = ical_observance_build(*observance); o && def) def->observances.push_back(std::move(*o));
    observance.reset();
  }

  void finish_vtimezone() {
    if (!def) return;
    close_observance();
    if (!def->tzid.empty()) cal.defs.push_back(std::move(*def));
    def.reset();
  }

  bool on_stack(std::string_view name) const {
    for (const std::string& s : stack)
      if (s == name) return true;
    return false;
  }

  void begin(const std::string& name) {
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
        item.emplace();
        item->is_todo = name == "VTODO";
      }
      stack.push_back(name);
      overflow = 0;
      return;
    }
    if ((name == "STANDARD" || name == "DAYLIGHT") && !stack.empty() && stack.back() == "VTIMEZONE" && def) {
      observance.emplace();
      stack.push_back(name);
      return;
    }
    if (stack.size() < kMaxStack) stack.push_back(name);
    else ++overflow;
  }

  void end(const std::string& name) {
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
      if (item) {
        cal.components.push_back(std::move(*item));
        item.reset();
      }
    }
  }

  void property(IcalProperty&& prop) {
    if (stack.empty()) return;
    const std::string& top = stack.back();
    if (top == "VEVENT" || top == "VTODO") {
      if (item) item->props.push_back(std::move(prop));
    } else if (top == "STANDARD" || top == "DAYLIGHT") {
      if (observance) observance->push_back(std::move(prop));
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

RawCalendar ical_read_components(std::string_view text, bool& saw_calendar) {
  Walker w;
  IcalProperty prop;
  for_each_line(text, [&](const std::string& line) {
    if (!ical_read_content_line(line, prop)) return;
    if (prop.name == "BEGIN") {
      w.begin(ical_upper_ascii(text_trim_unicode(prop.value)));
    } else if (prop.name == "END") {
      w.end(ical_upper_ascii(text_trim_unicode(prop.value)));
    } else {
      w.property(std::move(prop));
      prop = IcalProperty{};
    }
  });
  w.drop_item();
  w.finish_vtimezone();
  saw_calendar = w.saw_calendar;
  return std::move(w.cal);
}

}  // namespace orvane
