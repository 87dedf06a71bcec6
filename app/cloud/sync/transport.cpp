/*
 * Builds the REST calls that carry synced rows to and from the backend, and checks what comes
 * back. Table addresses go through _url, which admits a name only if _conflict knows it. pull,
 * sweep and stamped share get_page, which caps bytes, rows and time, and rows_of, which turns the
 * JSON into rows or refuses it. pull walks a table by server_updated_at; rows that share one stamp
 * are read by sweep and counted by stamped, both with the stamp held fixed. Only pull touches the
 * stored server clock.
 */
#include "cloud/sync/transport.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <map>
#include <stdexcept>

#include "cloud/sign_in/auth_session.h"
#include "cloud/cloud_error.h"
#include "cloud/sync/engine.h"
#include "cloud/http/form_encoding.h"
#include "cloud/http/http.h"
#include "cloud/sync/realtime.h"

namespace cloud {

namespace {

using Json = engine::Json;
constexpr const char* UNEXPECTED = "The server sent something unexpected";

// Runs of spaces and tabs count as one separator. The words are views into `text`, so they hold
// only as long as its characters do.
std::vector<std::string_view> words(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    const std::size_t start = at;
    while (at < text.size() && text[at] != ' ' && text[at] != '\t') ++at;
    // Trailing blanks leave start at the end of the text; without this test they would add an
    // empty word and upset the caller's word count.
    if (at > start) out.push_back(text.substr(start, at - start));
  }
  return out;
}

// The limits are on the length of the text, not on the value. from_chars has to consume the whole
// text: "1x" stops at the x and gives none.
std::optional<int> digits(std::string_view text, std::size_t min, std::size_t max) {
  if (text.size() < min || text.size() > max) return std::nullopt;
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The casts matter: std::tolower is undefined for a negative char, which a byte above 127 is where
// char is signed.
bool same_word(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// A page's rows: null is none; anything but an array of objects is refused.
std::vector<Json> rows_of(Json&& answer) {
  // The rows are moved out of the answer, so the caller gives it up. One element that is not an
  // object refuses the whole page, including the rows already moved.
  std::vector<Json> rows;
  if (answer.is_null()) return rows;
  if (!answer.is_array()) throw CloudError(UNEXPECTED, 502);
  rows.reserve(answer.size());
  for (Json& row : answer) {
    if (!row.is_object()) throw CloudError(UNEXPECTED, 502);
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace

namespace transport {

// Also serves as the list of permitted tables: _url refuses a name for which this gives none.
std::optional<std::string_view> _conflict(std::string_view table) {
  if (table == "user_settings") return "user_id,key";
  for (const std::string_view synced : engine::TABLES) {
    if (table == synced) return "user_id,id";
  }
  return std::nullopt;
}

// The second column of the table's conflict target, so it tells apart one user's rows that carry
// the same stamp.
std::string_view _tie_key(std::string_view table) { return table == "user_settings" ? "key" : "id"; }

std::optional<timefmt::AwareDateTime> _read_date(std::string_view text) {
  static constexpr std::array<std::string_view, 7> DAYS = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
  static constexpr std::array<std::string_view, 12> MONTHS = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::vector<std::string_view> w = words(text);
  // The weekday is optional and has to be a known name, but it isn't compared with the date that
  // follows. Once it is dropped, five words must remain: day, month, year, clock and zone.
  if (!w.empty() && w.front().ends_with(',')) {
    const std::string_view day = w.front().substr(0, w.front().size() - 1);
    bool known = false;
    for (const std::string_view d : DAYS) known = known || same_word(d, day);
    if (!known) return std::nullopt;
    w.erase(w.begin());
  }
  if (w.size() != 5) return std::nullopt;
  const auto day = digits(w[0], 1, 2);
  // Zero stands for a month name that matched nothing and is refused below.
  int month = 0;
  for (std::size_t i = 0; i < MONTHS.size(); ++i) {
    if (same_word(MONTHS[i], w[1])) month = static_cast<int>(i) + 1;
  }
  auto year = digits(w[2], 2, 4);
  if (!day || month == 0 || !year) return std::nullopt;
  // The obsolete two- and three-digit years of RFC 5322.
  if (w[2].size() == 2) *year += *year < 50 ? 2000 : 1900;
  // The length of the text decides, not the value: "104" becomes 2004, while "0104" stays 104. By
  // the line above, "49" becomes 2049 and "50" becomes 1950.
  if (w[2].size() == 3) *year += 1900;
  const std::string_view clock = w[3];
  const bool with_seconds = clock.size() == 8;
  // The length is tested first, so that clock[2] and clock[5] are read only when they exist.
  if ((clock.size() != 5 && !with_seconds) || clock[2] != ':' || (with_seconds && clock[5] != ':')) return std::nullopt;
  const auto hour = digits(clock.substr(0, 2), 2, 2);
  const auto minute = digits(clock.substr(3, 2), 2, 2);
  const auto second = with_seconds ? digits(clock.substr(6, 2), 2, 2) : std::optional<int>(0);
  if (!hour || !minute || !second || *hour > 23 || *minute > 59 || *second > 60) return std::nullopt;
  int offset = 0;
  const std::string_view zone = w[4];
  if (same_word(zone, "GMT") || same_word(zone, "UT") || same_word(zone, "UTC")) {
    offset = 0;
  } else if (zone.size() == 5 && (zone[0] == '+' || zone[0] == '-')) {
    const auto hh = digits(zone.substr(1, 2), 2, 2);
    const auto mm = digits(zone.substr(3, 2), 2, 2);
    if (!hh || !mm || *mm > 59) return std::nullopt;
    // The offset is in seconds, with the sign applied to hours and minutes together: "-0530" gives
    // -(18000 + 1800) = -19800.
    offset = (*hh * 3600 + *mm * 60) * (zone[0] == '-' ? -1 : 1);
  } else {
    return std::nullopt;
  }
  const date::year_month_day ymd{date::year(*year), date::month(static_cast<unsigned>(month)),
                                 date::day(static_cast<unsigned>(*day))};
  // Refuses days the month doesn't have, such as 30 Feb, which the digit checks let through.
  if (!ymd.ok()) return std::nullopt;
  // A leap second reads as the last second of its minute.
  const auto wall = date::local_days(ymd) + std::chrono::hours(*hour) + std::chrono::minutes(*minute) +
                    std::chrono::seconds(std::min(*second, 59));
  // The wall time stays as written with its offset beside it; it isn't shifted to UTC here.
  return timefmt::AwareDateTime{std::chrono::time_point_cast<timefmt::Micros>(wall), offset, std::nullopt};
}

// Each name is quoted on its own so that the commas between them never pass through quote(). For
// the last column comma is npos, and substr cuts the oversized count at the end of the text.
std::string _quote_columns(std::string_view columns) {
  std::string out;
  for (std::size_t start = 0;;) {
    const std::size_t comma = columns.find(',', start);
    out += form_encoding::quote(columns.substr(start, comma - start));
    if (comma == std::string_view::npos) return out;
    out += ',';
    start = comma + 1;
  }
}

}  // namespace transport

SupabaseTransport::SupabaseTransport(const std::string& access_token)
    : SupabaseTransport(auth::configured_service(), access_token) {}

// The headers are built once from the token and reused by every call, so a new token needs a new
// instance.
SupabaseTransport::SupabaseTransport(const auth::Service& service, const std::string& access_token, double deadline)
    : base_(service.url), headers_(auth::_api_headers(service, access_token)), deadline_(deadline) {}

std::string SupabaseTransport::_url(std::string_view table) const {
  if (!transport::_conflict(table)) throw std::invalid_argument("not a synced table: " + std::string(table));
  return base_ + "/rest/v1/" + std::string(table);
}

// One id is enough to answer the question, hence limit=1. Neither deadline_ nor a row cap is
// passed, so the defaults of the call apply.
bool SupabaseTransport::has_remote_lists() {
  const Json answer = http::request_json("GET", _url("genres") + "?select=id&limit=1", {.headers = headers_});
  return answer_json::truthy(answer);
}

void SupabaseTransport::push(const std::string& table, std::span<const Json> rows) {
  if (rows.empty()) return;
  const std::string address = _url(table) + "?on_conflict=" + transport::_quote_columns(*transport::_conflict(table));
  http::JsonCall call;
  call.headers = headers_;
  call.deadline = deadline_;
  // A row whose conflict key already exists is merged into the stored one instead of failing, so
  // the same rows can be pushed again. The stored rows aren't sent back.
  call.headers.emplace_back("Prefer", "resolution=merge-duplicates,return=minimal");
  call.headers.emplace_back(std::string(realtime::DEVICE_HEADER), realtime::DEVICE());
  call.body = Json::array();
  for (const Json& row : rows) call.body.push_back(row);
  http::request_json("POST", address, call);
}

// The cursor is exclusive. With limit 2 and rows stamped 1, 2 and 2, the first page ends at stamp
// 2 and a pull after 2 skips the third row; sweep can reach it. A missing or empty cursor starts
// from the oldest row.
std::vector<Json> SupabaseTransport::pull(const std::string& table, const std::optional<std::string>& after,
                                          int limit) {
  std::string address = _url(table) + "?select=*&order=server_updated_at.asc&limit=" + std::to_string(limit);
  if (after && !after->empty()) address += "&server_updated_at=gt." + form_encoding::quote(*after);
  std::map<std::string, std::string> answer_headers;
  Json answer = get_page(address, limit, &answer_headers);
  const auto date = answer_headers.find("date");
  // Set before rows_of runs, so a refused body still updates the clock. A missing or unreadable
  // date clears the earlier value instead of leaving a stale one.
  server_time_ = date == answer_headers.end() ? std::nullopt : transport::_read_date(date->second);
  return rows_of(std::move(answer));
}

// A negative limit becomes 0 before the cast, which would otherwise turn it into a huge cap. The
// cap holds even if the server ignores the limit in the address.
Json SupabaseTransport::get_page(const std::string& address, int limit,
                                 std::map<std::string, std::string>* answer_headers) {
  return http::request_json("GET", address,
                            {.headers = headers_,
                             .deadline = deadline_,
                             .max_bytes = http::MAX_PULL_BYTES,
                             .max_items = static_cast<std::size_t>(std::max(limit, 0)),
                             .response_headers = answer_headers});
}

// Pages through the rows of exactly one stamp in tie-key order. The first call has no after_key;
// passing the last key received continues after it without repeating that row.
std::vector<Json> SupabaseTransport::sweep(const std::string& table, const std::string& stamp,
                                           const std::optional<std::string>& after_key, int limit) {
  const std::string key(transport::_tie_key(table));
  std::string address = _url(table) + "?select=*&order=" + key + ".asc&limit=" + std::to_string(limit) +
                        "&server_updated_at=eq." + form_encoding::quote(stamp);
  if (after_key) address += "&" + key + "=gt." + form_encoding::quote(*after_key);
  return rows_of(get_page(address, limit, nullptr));
}

// The count stops at the limit: with limit 100, an answer of 100 means at least 100 rows.
// Selecting just the tie key keeps the answer small.
std::size_t SupabaseTransport::stamped(const std::string& table, const std::string& stamp, int limit) {
  const std::string address = _url(table) + "?select=" + transport::_quote_columns(transport::_tie_key(table)) +
                              "&server_updated_at=eq." + form_encoding::quote(stamp) +
                              "&limit=" + std::to_string(limit);
  return rows_of(get_page(address, limit, nullptr)).size();
}

}  // namespace cloud
