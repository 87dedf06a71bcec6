/*
 * Holds the fixed descriptors of the synced tables and converts and compares values between SQLite
 * and JSON. Columns are classed as flags, times or ids by name alone, whichever table they are in.
 * Conversion to an outbox refuses what JSON cannot carry, and conversion from an inbox refuses
 * what cannot be bound. The comparison helpers let a stored value be matched with a pulled one
 * although the two sides may use different number types.
 */
#include "core/sync/sync_values.h"

#include <cmath>
#include <limits>

#include "core/rules/datetime_readers.h"
#include "core/base/value_text.h"

namespace orvane {

namespace {

template <std::size_t N>
bool one_of(std::string_view name, const std::string_view (&names)[N]) {
  for (auto n : names)
    if (n == name) return true;
  return false;
}

// These lists apply across tables: created_at is a local time in both tasks and strikes. A new
// column that reuses a listed name gets the same treatment.
constexpr std::string_view kBoolColumns[] = {"completed",  "is_project",   "include_events",    "auto_add",
                                             "follow_due", "follow_title", "follow_description"};
constexpr std::string_view kLocalTimeColumns[] = {"due_at",         "completed_at", "created_at",
                                                  "ignored_before", "applied_due",  "missing_since"};
constexpr std::string_view kUtcTimeColumns[] = {"updated_at", "deleted_at", "added_at"};
constexpr std::string_view kIdColumns[] = {"id", "genre_id", "task_id", "parent_id", "feed_id", "target_genre_id"};

// An integral double that fits a signed 64-bit integer.
std::optional<std::int64_t> integral_in_range(double d) {
  if (!std::isfinite(d) || std::trunc(d) != d) return std::nullopt;
  // The bounds are -2^63 and 2^63, both exact as doubles. The largest signed value, 2^63 - 1, is
  // not, hence `>=` at the top. A cast from outside this range would be undefined.
  if (d < -9223372036854775808.0 || d >= 9223372036854775808.0) return std::nullopt;
  return static_cast<std::int64_t>(d);
}

}  // namespace

// Built on the first call and never changed, so pointers to its entries and views of its names
// stay valid. The order here is the order in which chosen tables are collected, and the column
// order is that of the SELECT.
const std::vector<SyncTable>& sync_tables() {
  static const std::vector<SyncTable> tables = {
      {"genres", {"id", "name", "color", "sort_order", "updated_at", "deleted_at"}},
      {"tasks",
       {"id", "genre_id", "title", "description", "minutes", "due_at", "completed", "completed_at", "created_at",
        "sort_order", "is_project", "parent_id", "updated_at", "deleted_at"}},
      {"strikes", {"id", "task_id", "created_at", "updated_at", "deleted_at"}},
      {"feeds",
       {"id", "name", "url", "source", "target_genre_id", "include_events", "auto_add", "ignored_before", "sort_order",
        "added_at", "updated_at", "deleted_at"}},
      {"feed_links",
       {"id", "kind", "source", "item_key", "feed_id", "task_id", "applied_due", "applied_title_hash",
        "applied_description_hash", "follow_due", "follow_title", "follow_description", "missing_since", "updated_at",
        "deleted_at"}},
  };
  return tables;
}

// The match is exact, case included. The nullptr for an unknown name is what lets callers reject
// it before building SQL.
const SyncTable* sync_table_descriptor(std::string_view name) {
  for (const auto& t : sync_tables())
    if (t.name == name) return &t;
  return nullptr;
}

// deleted_at stays in, so a deletion counts as data: strikes gives task_id, created_at,
// deleted_at.
std::vector<std::string_view> sync_data_columns(const SyncTable& table) {
  std::vector<std::string_view> out;
  for (auto c : table.columns)
    if (c != "id" && c != "updated_at") out.push_back(c);
  return out;
}

bool sync_is_bool_column(std::string_view c) { return one_of(c, kBoolColumns); }
bool sync_is_local_time_column(std::string_view c) { return one_of(c, kLocalTimeColumns); }
bool sync_is_utc_time_column(std::string_view c) { return one_of(c, kUtcTimeColumns); }
bool sync_is_id_column(std::string_view c) { return one_of(c, kIdColumns); }

// An object with a second member beside "$bigint" is an ordinary object. The value of the member
// is not looked at.
bool sync_is_bigint(const Json& v) { return v.is_object() && v.size() == 1 && v.contains("$bigint"); }

// The wrapper is tested first, as json_type_name would otherwise see only an object.
std::string sync_json_type_name(const Json& v) { return sync_is_bigint(v) ? "int" : json_type_name(v); }

// `name` serves only the error messages.
Result<Json> sync_outbox_value(const SqlValue& v, std::string_view name) {
  if (std::holds_alternative<SqlNull>(v)) return Json();
  if (const auto* i = std::get_if<std::int64_t>(&v)) return Json(*i);
  if (const auto* d = std::get_if<double>(&v)) {
    // JSON has no way to write NaN or infinity.
    if (!std::isfinite(*d)) return core_error_value(std::string(name) + " holds a number that is not valid JSON");
    return Json(*d);
  }
  if (const auto* s = std::get_if<std::string>(&v)) return Json(*s);
  return core_error_value(std::string(name) + " holds binary data");
}

Result<SqlValue> sync_json_to_sql(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null: return SqlValue(SqlNull{});
    case Json::value_t::boolean: return SqlValue(std::int64_t(v.get<bool>() ? 1 : 0));
    case Json::value_t::number_integer: return SqlValue(v.get<std::int64_t>());
    // SQLite integers are signed: 9223372036854775807 still fits, and one more is an overflow.
    case Json::value_t::number_unsigned: {
      const auto u = v.get<std::uint64_t>();
      if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return core_error_overflow("Python int too large to convert to SQLite INTEGER");
      return SqlValue(static_cast<std::int64_t>(u));
    }
    case Json::value_t::number_float: return SqlValue(v.get<double>());
    case Json::value_t::string: return SqlValue(v.get<std::string>());
    default:
      // Arrays and objects end up here. The big-integer wrapper is picked out first so that it
      // reports an overflow, not an unsupported type.
      if (sync_is_bigint(v)) return core_error_overflow("Python int too large to convert to SQLite INTEGER");
      return core_error_value("Error binding parameter: type '" + sync_json_type_name(v) + "' is not supported");
  }
}

Json sqlvalue_to_json(const SqlValue& v) {
  if (const auto* i = std::get_if<std::int64_t>(&v)) return Json(*i);
  if (const auto* d = std::get_if<double>(&v)) return std::isfinite(*d) ? Json(*d) : Json();
  if (const auto* s = std::get_if<std::string>(&v)) return Json(*s);
  if (std::holds_alternative<SqlBlob>(v)) return Json(true);
  return Json();
}

// Text is true when it is not empty, so "0" is true while the integer 0 is false. NULL is false,
// and so is an empty blob.
bool sqlvalue_truthy(const SqlValue& v) {
  if (const auto* i = std::get_if<std::int64_t>(&v)) return *i != 0;
  if (const auto* d = std::get_if<double>(&v)) return *d != 0.0;
  if (const auto* s = std::get_if<std::string>(&v)) return !s->empty();
  if (const auto* b = std::get_if<SqlBlob>(&v)) return !b->empty();
  return false;
}

// Numbers and booleans compare by value across types, so a stored 1 equals true and 1.0. Text
// equals only text: a stored "1" does not equal 1.
bool sqlvalue_equals_json(const SqlValue& local, const Json& pulled) {
  if (std::holds_alternative<SqlNull>(local)) return pulled.is_null();
  if (const auto* i = std::get_if<std::int64_t>(&local)) {
    if (pulled.is_boolean()) return *i == (pulled.get<bool>() ? 1 : 0);
    // is_number_integer also holds for unsigned values, which need the separate branch below.
    if (pulled.is_number_integer() && !pulled.is_number_unsigned()) return *i == pulled.get<std::int64_t>();
    if (pulled.is_number_unsigned()) {
      const auto u = pulled.get<std::uint64_t>();
      // The sign is tested before the cast, as -1 would turn into the largest unsigned value and
      // could match it.
      return *i >= 0 && static_cast<std::uint64_t>(*i) == u;
    }
    if (pulled.is_number_float()) {
      // The real is turned into an integer, not the reverse, since a double cannot hold every
      // 64-bit integer: 9007199254740993 would round to 9007199254740992 and seem equal to it. 3.5
      // has no whole value and matches nothing.
      auto whole = integral_in_range(pulled.get<double>());
      return whole && *whole == *i;
    }
    return false;
  }
  if (const auto* d = std::get_if<double>(&local)) {
    if (pulled.is_boolean()) return *d == (pulled.get<bool>() ? 1.0 : 0.0);
    if (pulled.is_number_float()) return *d == pulled.get<double>();
    if (pulled.is_number_integer() || pulled.is_number_unsigned()) {
      // The same exact comparison with the sides swapped: a stored 3.0 equals a pulled 3.
      auto whole = integral_in_range(*d);
      if (!whole) return false;
      if (pulled.is_number_unsigned())
        return *whole >= 0 && static_cast<std::uint64_t>(*whole) == pulled.get<std::uint64_t>();
      return *whole == pulled.get<std::int64_t>();
    }
    return false;
  }
  if (const auto* s = std::get_if<std::string>(&local))
    return pulled.is_string() && pulled.get_ref<const std::string&>() == *s;
  // A stored blob equals no pulled value.
  return false;
}

// Both times are read before either is judged, so an unreadable `b` is an error even when `a` is
// none. No time is never newer, any time is newer than none, and equal times give false.
Result<bool> sync_time_is_newer(const Json& a, const Json& b, std::optional<std::int32_t> now_offset_s) {
  ORV_ASSIGN(auto ta, sync_read_iso_time(a, now_offset_s));
  ORV_ASSIGN(auto tb, sync_read_iso_time(b, now_offset_s));
  if (!ta) return false;
  if (!tb) return true;
  return *ta > *tb;
}

// Compares bytes, not times or numbers: "9" is newer than "10". If either side is not text, the
// answer is false in both directions.
bool sync_text_newer(const Json& a, const Json& b) {
  return a.is_string() && b.is_string() && a.get_ref<const std::string&>() > b.get_ref<const std::string&>();
}

}  // namespace orvane
