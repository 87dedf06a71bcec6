// The exchange's pull of one table: pages after a cursor, the rows that share a page's last
// stamp, and the cursor to keep.
#include <stdexcept>

#include "cloud/sync/engine.h"
#include "core/rules/datetime_readers.h"

namespace cloud::engine {

namespace {

// A row's change stamp: none when it has none (absent or null); anything but text is refused.
std::optional<std::string> stamp_of(const Json& row) {
  const auto it = row.find("server_updated_at");
  if (it == row.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) throw std::runtime_error("a pulled row's server_updated_at is not text");
  return it->get<std::string>();
}

bool readable(const std::optional<std::string>& cursor) {
  try {
    return _utc(cursor).has_value();
  } catch (...) {
    return false;
  }
}

}  // namespace

std::optional<timefmt::SysMicros> _utc(const std::optional<std::string>& value) {
  if (!value || value->empty()) return std::nullopt;
  const std::optional<timefmt::AwareDateTime> read = timefmt::parse_iso(std::string_view(*value));
  if (!read) return std::nullopt;
  return read->instant();
}

std::string _fmt_utc(timefmt::SysMicros instant) { return orvane::sync_utc_text(instant); }

std::optional<std::string> _cursor_back(const std::optional<std::string>& cursor) {
  const auto instant = _utc(cursor);
  if (!instant) return std::nullopt;
  return _fmt_utc(*instant - PULL_OVERLAP);
}

std::optional<std::string> _later(const std::optional<std::string>& a, const std::optional<std::string>& b) {
  const bool has_a = a && !a->empty();
  const bool has_b = b && !b->empty();
  if (!has_a || !has_b) return has_a ? a : (has_b ? b : std::nullopt);
  return *_utc(a) >= *_utc(b) ? a : b;
}

Pulled _pull_all(Transport& transport, const std::string& table, const std::optional<std::string>& cursor) {
  // An unreadable stored cursor would fail every later sync: the table starts over instead.
  const std::optional<std::string> start = readable(cursor) ? cursor : std::nullopt;
  std::optional<std::string> after = _cursor_back(start);
  std::optional<std::string> newest = start;
  std::optional<std::string> settled;
  const std::string tie_key = table == "user_settings" ? "key" : "id";
  Pulled out;
  while (true) {
    std::vector<Json> page = transport.pull(table, after, PULL_PAGE);
    if (!settled) {
      if (const auto now = transport.server_time()) settled = _fmt_utc(now->instant() - SETTLED);
    }
    for (const Json& row : page) newest = _later(newest, stamp_of(row));
    if (static_cast<int>(page.size()) < PULL_PAGE) {
      for (Json& row : page) out.rows.push_back(std::move(row));
      out.cursor = _later(newest, settled);
      return out;
    }
    const std::optional<std::string> last = stamp_of(page.back());
    if (!last) throw std::runtime_error("the last row of a full page has no server_updated_at");
    // The rows stamped like the last one may go on past the page. When they are many, the
    // server is asked how many that stamp has: all in hand, the whole page is kept and the next
    // follows it. Else they come again, all of them, at the head of the next page, which follows
    // the stamp before theirs. The count asks at most a page (a server may cap any answer there).
    std::size_t keep = page.size();
    while (keep > 0 && stamp_of(page[keep - 1]) == last) --keep;
    const std::size_t tied = page.size() - keep;
    if (keep > 0 && tied >= COUNT_TIES_FROM &&
        transport.stamped(table, *last, static_cast<int>(tied) + 1) <= tied) {
      for (Json& row : page) out.rows.push_back(std::move(row));
      after = last;
      continue;
    }
    for (std::size_t i = 0; i < keep; ++i) out.rows.push_back(std::move(page[i]));
    if (keep > 0) {
      after = stamp_of(out.rows.back());
      if (!after) throw std::runtime_error("a row of a full page has no server_updated_at");
      continue;
    }
    // One stamp over the whole page: the sweep pages its rows by their key.
    std::optional<std::string> after_key;
    while (true) {
      std::vector<Json> tied = transport.sweep(table, *last, after_key, PULL_PAGE);
      const std::size_t count = tied.size();
      for (Json& row : tied) {
        const auto key = row.find(tie_key);
        if (key == row.end() || !key->is_string()) {
          throw std::runtime_error("a row sharing a page's last stamp has no " + tie_key);
        }
        after_key = key->get<std::string>();
        out.rows.push_back(std::move(row));
      }
      if (static_cast<int>(count) < PULL_PAGE) break;
    }
    after = last;
  }
}

}  // namespace cloud::engine
