// Lists and tasks as the JSON objects that cross the seam, and back.
#include <cmath>
#include <limits>

#include "seam/corebridge.h"

namespace corebridge {

namespace {

using orvane_core::KeyError;
using orvane_core::OverflowError;
using orvane_core::TypeError;
using orvane_core::ValueError;

const char* type_name(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null: return "NoneType";
    case Json::value_t::boolean: return "bool";
    case Json::value_t::string: return "str";
    case Json::value_t::array: return "list";
    case Json::value_t::object: return "dict";
    case Json::value_t::number_float: return "float";
    default: return "int";
  }
}

const Json& required(const Json& d, const char* key) {
  if (!d.is_object()) throw TypeError(ORVANE_ERR_TYPE, std::string("expected a dict, not '") + type_name(d) + "'");
  auto it = d.find(key);
  if (it == d.end()) throw KeyError(ORVANE_ERR_KEY, std::string("'") + key + "'");
  return *it;
}

const Json* optional_member(const Json& d, const char* key) {
  auto it = d.find(key);
  return it == d.end() ? nullptr : &*it;
}

std::string text(const Json& v, const char* key) {
  if (!v.is_string()) throw TypeError(ORVANE_ERR_TYPE, std::string("'") + key + "' must be str, not " + type_name(v));
  return v.get<std::string>();
}

std::optional<std::string> opt_text(const Json* v, const char* key) {
  if (!v || v->is_null()) return std::nullopt;
  return text(*v, key);
}

std::optional<std::int64_t> opt_int(const Json* v, const char* key) {
  if (!v || v->is_null()) return std::nullopt;
  if (v->is_number_integer() && !v->is_number_unsigned()) return v->get<std::int64_t>();
  if (v->is_number_unsigned() && v->get<std::uint64_t>() <= static_cast<std::uint64_t>(INT64_MAX))
    return static_cast<std::int64_t>(v->get<std::uint64_t>());
  throw TypeError(ORVANE_ERR_TYPE, std::string("'") + key + "' must be int or None, not " + type_name(*v));
}

// "due_at", "completed_at", "created_at": none for missing, null or empty text.
std::optional<timefmt::AwareDateTime> opt_time(const Json* v, const char* key) {
  if (!v || v->is_null()) return std::nullopt;
  return timefmt::parse_iso(std::string_view(text(*v, key)));
}

Json time_json(const std::optional<timefmt::AwareDateTime>& t) { return t ? Json(timefmt::to_iso(*t)) : Json(); }

Json opt_json(const std::optional<std::int64_t>& v) { return v ? Json(*v) : Json(); }

[[noreturn]] void bad_literal(const std::string& s) {
  throw ValueError(ORVANE_ERR_VALUE, "invalid literal for int() with base 10: '" + s + "'");
}

std::int64_t int_from_text(const std::string& s) {
  std::size_t b = 0, e = s.size();
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (b < e && blank(s[b])) ++b;
  while (e > b && blank(s[e - 1])) --e;
  std::size_t i = b;
  bool negative = false;
  if (i < e && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  if (i == e) bad_literal(s);
  unsigned __int128 magnitude = 0;
  bool last_digit = false;
  for (; i < e; ++i) {
    char c = s[i];
    if (c == '_') {
      if (!last_digit || i + 1 == e) bad_literal(s);
      last_digit = false;
      continue;
    }
    if (c < '0' || c > '9') bad_literal(s);
    last_digit = true;
    magnitude = magnitude * 10 + static_cast<unsigned>(c - '0');
    if (magnitude > static_cast<unsigned __int128>(INT64_MAX) + 1)
      throw OverflowError(ORVANE_ERR_OVERFLOW, "int too large to convert: '" + s + "'");
  }
  if (!negative && magnitude > static_cast<unsigned __int128>(INT64_MAX))
    throw OverflowError(ORVANE_ERR_OVERFLOW, "int too large to convert: '" + s + "'");
  return negative ? static_cast<std::int64_t>(-static_cast<__int128>(magnitude)) : static_cast<std::int64_t>(magnitude);
}

}  // namespace

bool _truthy(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null: return false;
    case Json::value_t::boolean: return v.get<bool>();
    case Json::value_t::number_integer: return v.get<std::int64_t>() != 0;
    case Json::value_t::number_unsigned: return v.get<std::uint64_t>() != 0;
    case Json::value_t::number_float: return v.get<double>() != 0.0;
    case Json::value_t::string: return !v.get_ref<const std::string&>().empty();
    case Json::value_t::array:
    case Json::value_t::object: return !v.empty();
    default: return true;
  }
}

std::int64_t _to_int(const Json& v) {
  switch (v.type()) {
    case Json::value_t::boolean: return v.get<bool>() ? 1 : 0;
    case Json::value_t::number_integer: return v.get<std::int64_t>();
    case Json::value_t::number_unsigned: {
      std::uint64_t u = v.get<std::uint64_t>();
      if (u > static_cast<std::uint64_t>(INT64_MAX))
        throw OverflowError(ORVANE_ERR_OVERFLOW, "int too large to convert");
      return static_cast<std::int64_t>(u);
    }
    case Json::value_t::number_float: {
      double d = v.get<double>();
      if (std::isnan(d)) throw ValueError(ORVANE_ERR_VALUE, "cannot convert float NaN to integer");
      if (std::isinf(d)) throw OverflowError(ORVANE_ERR_OVERFLOW, "cannot convert float infinity to integer");
      double t = std::trunc(d);
      if (t < -9223372036854775808.0 || t >= 9223372036854775808.0)
        throw OverflowError(ORVANE_ERR_OVERFLOW, "int too large to convert");
      return static_cast<std::int64_t>(t);
    }
    case Json::value_t::string: return int_from_text(v.get<std::string>());
    default:
      throw TypeError(ORVANE_ERR_TYPE, std::string("int() argument must be a string, a bytes-like object or a "
                                                   "real number, not '") +
                                           type_name(v) + "'");
  }
}

Json task_to_dict(const models::Task& t) {
  Json d = Json::object();
  d["id"] = t.id;
  d["genre_id"] = t.genre_id;
  d["title"] = t.title;
  d["description"] = t.description;
  d["minutes"] = t.minutes;
  d["due_at"] = time_json(t.due_at);
  d["completed"] = t.completed;
  d["completed_at"] = time_json(t.completed_at);
  d["created_at"] = timefmt::to_iso(t.created_at);
  d["sort_order"] = t.sort_order;
  d["notified_1d"] = t.notified_1d;
  d["notified_6h"] = t.notified_6h;
  d["notified_1h"] = t.notified_1h;
  d["notified_due_day"] = t.notified_due_day;
  d["strikes"] = t.strikes;
  d["is_project"] = t.is_project;
  d["parent_id"] = t.parent_id ? Json(*t.parent_id) : Json();
  return d;
}

models::Task task_from_dict(const Json& d) {
  models::Task t;
  t.id = text(required(d, "id"), "id");
  t.genre_id = text(required(d, "genre_id"), "genre_id");
  t.title = text(required(d, "title"), "title");
  const Json* description = optional_member(d, "description");
  t.description = description && _truthy(*description) ? text(*description, "description") : std::string();
  t.minutes = _to_int(required(d, "minutes"));
  t.due_at = opt_time(optional_member(d, "due_at"), "due_at");
  t.completed_at = opt_time(optional_member(d, "completed_at"), "completed_at");
  const Json* completed = optional_member(d, "completed");
  t.completed = completed && _truthy(*completed);
  auto created = opt_time(optional_member(d, "created_at"), "created_at");
  t.created_at = created ? *created : timefmt::now_local();
  const Json* sort_order = optional_member(d, "sort_order");
  t.sort_order = sort_order ? _to_int(*sort_order) : 0;
  auto flag = [&](const char* key) {
    const Json* v = optional_member(d, key);
    return v && _truthy(*v);
  };
  t.notified_1d = flag("notified_1d");
  t.notified_6h = flag("notified_6h");
  t.notified_1h = flag("notified_1h");
  t.notified_due_day = flag("notified_due_day");
  const Json* strikes = optional_member(d, "strikes");
  t.strikes = strikes ? _to_int(*strikes) : 0;
  t.is_project = flag("is_project");
  t.parent_id = opt_text(optional_member(d, "parent_id"), "parent_id");
  return t;
}

Json genre_to_dict(const models::Genre& g) {
  Json d = Json::object();
  d["id"] = g.id;
  d["name"] = g.name;
  d["color"] = g.color;
  d["sort_order"] = g.sort_order;
  d["window_open"] = g.window_open;
  d["win_x"] = opt_json(g.win_x);
  d["win_y"] = opt_json(g.win_y);
  d["win_w"] = opt_json(g.win_w);
  d["win_h"] = opt_json(g.win_h);
  return d;
}

models::Genre genre_from_dict(const Json& d) {
  models::Genre g;
  g.id = text(required(d, "id"), "id");
  g.name = text(required(d, "name"), "name");
  g.color = text(required(d, "color"), "color");
  g.sort_order = _to_int(required(d, "sort_order"));
  const Json* open = optional_member(d, "window_open");
  g.window_open = open && _truthy(*open);
  g.win_x = opt_int(optional_member(d, "win_x"), "win_x");
  g.win_y = opt_int(optional_member(d, "win_y"), "win_y");
  g.win_w = opt_int(optional_member(d, "win_w"), "win_w");
  g.win_h = opt_int(optional_member(d, "win_h"), "win_h");
  return g;
}

}  // namespace corebridge
