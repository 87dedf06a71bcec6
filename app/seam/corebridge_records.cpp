// Lists and tasks as the JSON objects that cross the seam, and back.
#include <array>
#include <cmath>
#include <limits>

#include "seam/corebridge.h"
#include "seam/corebridge_json_fast.h"

namespace corebridge {

namespace {

using orvane_core::KeyError;
using orvane_core::OverflowError;
using orvane_core::TypeError;
using orvane_core::ValueError;

// Python's names for the types, used in error messages. The default covers both the signed and the
// unsigned integer kind.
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

[[noreturn]] void not_a_dict(const Json& d) {
  throw TypeError(ORVANE_ERR_TYPE, std::string("expected a dict, not '") + type_name(d) + "'");
}

// The result refers into `d` and is valid while `d` is. A member present as null counts as found,
// so {"id": null} passes here and is refused by the type check that follows.
const Json& required(const Json& d, const char* key) {
  if (!d.is_object()) not_a_dict(d);
  auto it = d.find(key);
  if (it == d.end()) throw KeyError(ORVANE_ERR_KEY, std::string("'") + key + "'");
  return *it;
}

// Null means the key is absent. A member written as null gives a non-null pointer to a null value,
// which callers have to treat for themselves.
const Json* optional_member(const Json& d, const char* key) {
  auto it = d.find(key);
  return it == d.end() ? nullptr : &*it;
}

// Converts nothing: a number given as the title is a type error, not its decimal text.
std::string text(const Json& v, const char* key) {
  if (!v.is_string()) throw TypeError(ORVANE_ERR_TYPE, std::string("'") + key + "' must be str, not " + type_name(v));
  return v.get<std::string>();
}

// Stricter than _to_int: texts, booleans and reals are refused instead of converted. Missing and
// null both mean no value.
std::optional<std::int64_t> opt_int(const Json* v, const char* key) {
  if (!v || v->is_null()) return std::nullopt;
  // is_number_integer also holds for unsigned values, so the second test is what singles out the
  // signed ones.
  if (v->is_number_integer() && !v->is_number_unsigned()) return v->get<std::int64_t>();
  // A whole number written without a sign parses as unsigned, so an ordinary 120 arrives here. The
  // bound keeps the cast from wrapping to a negative number.
  if (v->is_number_unsigned() && v->get<std::uint64_t>() <= static_cast<std::uint64_t>(INT64_MAX))
    return static_cast<std::int64_t>(v->get<std::uint64_t>());
  throw TypeError(ORVANE_ERR_TYPE, std::string("'") + key + "' must be int or None, not " + type_name(*v));
}

Json time_json(const std::optional<timefmt::AwareDateTime>& t) { return t ? Json(timefmt::to_iso(*t)) : Json(); }

Json opt_json(const std::optional<std::int64_t>& v) { return v ? Json(*v) : Json(); }

[[noreturn]] void bad_literal(const std::string& s) {
  throw ValueError(ORVANE_ERR_VALUE, "invalid literal for int() with base 10: '" + s + "'");
}

// Reads a decimal integer with optional blanks around it, one sign and single underscores between
// digits: " -1_000 " gives -1000. Blank text, "+-5" and "4.5" raise ValueError through
// bad_literal, which quotes the text untrimmed; a number outside 64 bits raises OverflowError.
std::int64_t int_from_text(const std::string& s) {
  std::size_t b = 0, e = s.size();
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (b < e && blank(s[b])) ++b;
  while (e > b && blank(s[e - 1])) --e;
  std::size_t i = b;
  bool negative = false;
  if (i < e && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  // Catches empty text, blanks alone and a sign with nothing after it.
  if (i == e) bad_literal(s);
  unsigned __int128 magnitude = 0;
  bool last_digit = false;
  for (; i < e; ++i) {
    char c = s[i];
    if (c == '_') {
      // An underscore needs a digit before it and something after it, so "_1", "1__0" and "1_" are
      // all refused.
      if (!last_digit || i + 1 == e) bad_literal(s);
      last_digit = false;
      continue;
    }
    if (c < '0' || c > '9') bad_literal(s);
    last_digit = true;
    magnitude = magnitude * 10 + static_cast<unsigned>(c - '0');
    // Checking at each digit keeps the 128-bit magnitude from overflowing however long the text
    // is. 2^63 itself is let through here, since it is valid with a minus sign.
    if (magnitude > static_cast<unsigned __int128>(INT64_MAX) + 1)
      throw OverflowError(ORVANE_ERR_OVERFLOW, "int too large to convert: '" + s + "'");
  }
  // Without the minus sign the limit is one lower: 9223372036854775808 is refused,
  // -9223372036854775808 is kept.
  if (!negative && magnitude > static_cast<unsigned __int128>(INT64_MAX))
    throw OverflowError(ORVANE_ERR_OVERFLOW, "int too large to convert: '" + s + "'");
  // The sign is applied in 128 bits because a magnitude of 2^63 doesn't fit the signed 64-bit type
  // before it is negated.
  return negative ? static_cast<std::int64_t>(-static_cast<__int128>(magnitude)) : static_cast<std::int64_t>(magnitude);
}

}  // namespace

// Python's idea of truth: zero, null and empty texts or containers are false. Texts are judged by
// length alone, so "0" and "false" are true, and NaN is true because it differs from zero.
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

// Converts as Python's int() does: true gives 1, -2.9 gives -2, " 42 " gives 42. Null, lists and
// objects raise TypeError.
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
      // NaN has to be caught first: it compares false with both bounds below and would reach the
      // cast, whose result would then be undefined.
      if (std::isnan(d)) throw ValueError(ORVANE_ERR_VALUE, "cannot convert float NaN to integer");
      if (std::isinf(d)) throw OverflowError(ORVANE_ERR_OVERFLOW, "cannot convert float infinity to integer");
      double t = std::trunc(d);
      // The upper bound is 2^63 with >= because 2^63-1 has no exact double. The lower bound,
      // -2^63, is exact and itself allowed.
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

// Absent times and an absent parent are written as null, so the keys are the same for each task.
// Their order differs from kTaskKeys, so a listing of these objects is read back by key rather
// than by the one-pass layout reader.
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

namespace {

// The task dictionary's keys, in the order the core writes them (sorted).
constexpr std::array<std::string_view, 17> kTaskKeys = {
    "completed",  "completed_at", "created_at",  "description", "due_at",      "genre_id",         "id",
    "is_project", "minutes",      "notified_1d", "notified_1h", "notified_6h", "notified_due_day", "parent_id",
    "sort_order", "strikes",      "title"};
// Each value is the position of its key in kTaskKeys: kId is 6 because "id" stands seventh there.
// A key added or moved in one must be added or moved in the other, or members would be read under
// the wrong name without any error.
enum TaskKey : std::size_t {
  kCompleted, kCompletedAt, kCreatedAt, kDescription, kDueAt, kGenreId, kId, kIsProject, kMinutes,
  kNotified1d, kNotified1h, kNotified6h, kNotifiedDueDay, kParentId, kSortOrder, kStrikes, kTitle
};

// The members of one task dictionary by key, as read; null for a key not there.
struct TaskMembers {
  // Borrowed pointers: the scalars belong to the caller or the reader and must outlive the use of
  // this table. A null pointer means a missing key, while a member written as null is a scalar of
  // kind Null.
  std::array<const JsonScalar*, kTaskKeys.size()> values{};
  const JsonScalar* operator[](std::size_t key) const { return values[key]; }
};

// The key's place among kTaskKeys, or -1; `hint` is where the last key was found, since the
// core writes them in order.
int task_key_index(std::string_view key, std::size_t& hint) {
  // With keys in order, each one costs a single comparison. If "id" comes first the search finds
  // it at 6 and sets the hint to 7, so an "is_project" after it matches at once.
  if (hint < kTaskKeys.size() && kTaskKeys[hint] == key) return static_cast<int>(hint++);
  for (std::size_t i = 0; i < kTaskKeys.size(); ++i) {
    if (kTaskKeys[i] == key) {
      hint = i + 1;
      return static_cast<int>(i);
    }
  }
  // An unknown key leaves the hint where it was, so the next known key can still match directly;
  // callers skip the unknown one.
  return -1;
}

// Gives a parsed value the same shape the fast readers produce, so one set of rules fills a task
// from either source. The text view and the `other` pointer refer into `v`, which must outlive the
// result.
JsonScalar scalar_of(const Json& v) {
  JsonScalar out;
  switch (v.type()) {
    case Json::value_t::null: break;
    case Json::value_t::boolean: out.kind = JsonScalar::Bool, out.boolean = v.get<bool>(); break;
    case Json::value_t::number_integer: out.kind = JsonScalar::Int, out.integer = v.get<std::int64_t>(); break;
    case Json::value_t::number_unsigned:
      // Values up to 2^63-1 become plain integers. Larger ones stay whole as Other, so that
      // _to_int raises its overflow error if the member is used as a number.
      if (v.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT64_MAX)) {
        out.kind = JsonScalar::Int, out.integer = static_cast<std::int64_t>(v.get<std::uint64_t>());
        break;
      }
      out.kind = JsonScalar::Other, out.other = &v;
      break;
    case Json::value_t::string: out.kind = JsonScalar::Text, out.text = v.get_ref<const std::string&>(); break;
    default: out.kind = JsonScalar::Other, out.other = &v;
  }
  return out;
}

// The record rules over a value as read: the common kinds at once, anything else through the
// rule for a whole Json value.
const char* type_name(const JsonScalar& v) {
  switch (v.kind) {
    case JsonScalar::Null: return "NoneType";
    case JsonScalar::Bool: return "bool";
    case JsonScalar::Int: return "int";
    case JsonScalar::Text: return "str";
    case JsonScalar::Other: break;
  }
  // Other is set together with its Json pointer, both in scalar_of and in the fast reader, so the
  // pointer can be followed here.
  return type_name(*v.other);
}

// The text as read, for the record to copy into its own string.
std::string_view text(const JsonScalar& v, const char* key) {
  if (v.kind != JsonScalar::Text)
    throw TypeError(ORVANE_ERR_TYPE, std::string("'") + key + "' must be str, not " + type_name(v));
  return v.text;
}

// Has to agree with _truthy kind by kind, since the same member may arrive as a scalar or as a
// whole Json value.
bool truthy(const JsonScalar& v) {
  switch (v.kind) {
    case JsonScalar::Null: return false;
    case JsonScalar::Bool: return v.boolean;
    case JsonScalar::Int: return v.integer != 0;
    case JsonScalar::Text: return !v.text.empty();
    case JsonScalar::Other: break;
  }
  return _truthy(*v.other);
}

std::int64_t to_int(const JsonScalar& v) {
  switch (v.kind) {
    case JsonScalar::Int: return v.integer;
    case JsonScalar::Bool: return v.boolean ? 1 : 0;
    case JsonScalar::Text: return int_from_text(std::string(v.text));
    // Null has no integer; passing it on lets _to_int raise the TypeError, so the message is
    // worded in one place.
    case JsonScalar::Null: return _to_int(Json());
    case JsonScalar::Other: break;
  }
  return _to_int(*v.other);
}

// "due_at", "completed_at", "created_at": none for missing, null or empty text.
std::optional<timefmt::AwareDateTime> opt_time(const JsonScalar* v, const char* key) {
  if (!v || v->kind == JsonScalar::Null) return std::nullopt;
  if (v->kind != JsonScalar::Text) text(*v, key);  // raises the type error
  return timefmt::parse_iso(v->text);
}

// An empty text is still a value: a parent_id of "" gives an empty string, null gives none.
std::optional<std::string> opt_text(const JsonScalar* v, const char* key) {
  if (!v || v->kind == JsonScalar::Null) return std::nullopt;
  return std::string(text(*v, key));
}

// Checks presence alone. A member written as null passes and is then refused by text or to_int
// with a TypeError instead of a KeyError.
const JsonScalar& required_member(const TaskMembers& m, TaskKey key) {
  if (!m[key]) throw KeyError(ORVANE_ERR_KEY, "'" + std::string(kTaskKeys[key]) + "'");
  return *m[key];
}

// Fills `t`, a record as built by default.
void task_from_members(const TaskMembers& m, models::Task& t) {
  // Fields are checked in this order, which decides the error reported: a record lacking both id
  // and title raises KeyError for 'id'.
  t.id = text(required_member(m, kId), "id");
  t.genre_id = text(required_member(m, kGenreId), "genre_id");
  t.title = text(required_member(m, kTitle), "title");
  // A missing, null, false, 0 or empty description leaves the record's default in place. Any other
  // value must be text, so 5 raises TypeError.
  if (m[kDescription] && truthy(*m[kDescription])) t.description = text(*m[kDescription], "description");
  t.minutes = to_int(required_member(m, kMinutes));
  t.due_at = opt_time(m[kDueAt], "due_at");
  t.completed_at = opt_time(m[kCompletedAt], "completed_at");
  t.completed = m[kCompleted] && truthy(*m[kCompleted]);
  auto created = opt_time(m[kCreatedAt], "created_at");
  // A record without a creation time takes the moment of reading, so reading the same text again
  // gives a different value.
  t.created_at = created ? *created : timefmt::now_local();
  // A missing sort_order counts as 0, but one written as null raises TypeError in to_int. The
  // strikes below follow the same rule.
  t.sort_order = m[kSortOrder] ? to_int(*m[kSortOrder]) : 0;
  // A flag that is missing or null is false; other values go by truthy, so 1 and "yes" both set
  // it.
  auto flag = [&](TaskKey key) { return m[key] && truthy(*m[key]); };
  t.notified_1d = flag(kNotified1d);
  t.notified_6h = flag(kNotified6h);
  t.notified_1h = flag(kNotified1h);
  t.notified_due_day = flag(kNotifiedDueDay);
  t.strikes = m[kStrikes] ? to_int(*m[kStrikes]) : 0;
  t.is_project = flag(kIsProject);
  t.parent_id = opt_text(m[kParentId], "parent_id");
}

}  // namespace

models::Task task_from_dict(const Json& d) {
  if (!d.is_object()) not_a_dict(d);
  // Storage for the scalars that `members` points to. Both last until the record has copied what
  // it needs, and the fixed array keeps the addresses stable.
  std::array<JsonScalar, kTaskKeys.size()> values;
  TaskMembers members;
  std::size_t hint = 0;
  for (const auto& [key, value] : d.items()) {
    // Members with unknown keys are ignored, so additional ones do no harm.
    if (int i = task_key_index(key, hint); i >= 0) {
      values[static_cast<std::size_t>(i)] = scalar_of(value);
      members.values[static_cast<std::size_t>(i)] = &values[static_cast<std::size_t>(i)];
    }
  }
  models::Task t;
  task_from_members(members, t);
  return t;
}

// Tries three readers, from the strictest to the most general: the one-pass layout reader, the
// simdjson walk over objects, then a full parse judged by task_list_from_value. Each fallback
// starts from an empty result, so records of an abandoned attempt don't mix with those of the
// next.
std::vector<models::Task> task_list_from_text(std::string_view text) {
  std::vector<models::Task> out;
  // The core's own layout, its keys in the order of kTaskKeys, is read in one pass. A record's
  // failure waits until the whole text is read: a text that is not laid out so goes to the
  // general readers, whose answer stands.
  std::exception_ptr failure;
  const bool laid_out = json_each_record(
      text, kTaskKeys, [&](std::size_t at_most) { out.reserve(at_most); },
      [&](std::span<const JsonScalar> values) {
        // After the first failure the remaining records are no longer converted, but the reader
        // still runs on to learn whether the layout holds to the end.
        if (failure) return;
        TaskMembers members;
        for (std::size_t i = 0; i < values.size(); ++i) members.values[i] = &values[i];
        try {
          // The record is filled in place. One that fails halfway stays in `out`, which is
          // harmless because the list is then either cleared or abandoned by the rethrow.
          task_from_members(members, out.emplace_back());
        } catch (...) {
          failure = std::current_exception();
        }
      });
  if (laid_out) {
    // The layout held throughout, so the first failing record's error is final.
    if (failure) std::rethrow_exception(failure);
    return out;
  }
  // Drops records taken before the layout broke off; without this they would appear twice.
  out.clear();
  // Here a record's error leaves at once through the reader, with no need to hold it back: the
  // whole text has been parsed as JSON before the first callback.
  const bool read = json_each_object(
      text, [&](std::size_t count) { out.reserve(count); },
      [&](std::span<const JsonMember> object) {
        TaskMembers members;
        std::size_t hint = 0;
        // For a repeated key the later pointer replaces the earlier one, so the last value wins,
        // as in the whole-value reader.
        for (const JsonMember& m : object)
          if (int i = task_key_index(m.key, hint); i >= 0) members.values[static_cast<std::size_t>(i)] = &m.value;
        task_from_members(members, out.emplace_back());
      });
  if (read) return out;
  // Anything else (null, a value that is no list, what the fast reader leaves to the careful
  // one) is read as a whole and judged the usual way.
  return task_list_from_value(json_loads(text));
}

// Null reads as an empty list. One bad item raises and no partial list is returned.
std::vector<models::Task> task_list_from_value(const Json& v) {
  std::vector<models::Task> out;
  if (v.is_null()) return out;
  if (!v.is_array()) throw TypeError(ORVANE_ERR_TYPE, "expected a list of tasks, got " + v.dump());
  out.reserve(v.size());
  for (const auto& item : v) out.push_back(task_from_dict(item));
  return out;
}

Json genre_to_dict(const models::Genre& g) {
  Json d = Json::object();
  d["id"] = g.id;
  d["name"] = g.name;
  d["color"] = g.color;
  d["sort_order"] = g.sort_order;
  d["window_open"] = g.window_open;
  // An unset position or size is written as null, which opt_int turns back into no value.
  d["win_x"] = opt_json(g.win_x);
  d["win_y"] = opt_json(g.win_y);
  d["win_w"] = opt_json(g.win_w);
  d["win_h"] = opt_json(g.win_h);
  return d;
}

// The first call to required also turns away a value that is no object, before optional_member,
// which has no such check of its own, is used.
models::Genre genre_from_dict(const Json& d) {
  models::Genre g;
  g.id = text(required(d, "id"), "id");
  g.name = text(required(d, "name"), "name");
  g.color = text(required(d, "color"), "color");
  // Converts where the window members below do not: "3" is accepted as a sort_order but raises
  // TypeError as win_x.
  g.sort_order = _to_int(required(d, "sort_order"));
  const Json* open = optional_member(d, "window_open");
  // The pointer is tested first because the key may be absent; absent and null both read as false.
  g.window_open = open && _truthy(*open);
  g.win_x = opt_int(optional_member(d, "win_x"), "win_x");
  g.win_y = opt_int(optional_member(d, "win_y"), "win_y");
  g.win_w = opt_int(optional_member(d, "win_w"), "win_w");
  g.win_h = opt_int(optional_member(d, "win_h"), "win_h");
  return g;
}

// Follows the rules of task_list_from_value: null gives an empty list, any other value that is no
// array raises TypeError, and the first bad item ends the reading.
std::vector<models::Genre> genre_list_from_value(const Json& v) {
  std::vector<models::Genre> out;
  if (v.is_null()) return out;
  if (!v.is_array()) throw TypeError(ORVANE_ERR_TYPE, "expected a list of lists, got " + v.dump());
  out.reserve(v.size());
  for (const auto& item : v) out.push_back(genre_from_dict(item));
  return out;
}

}  // namespace corebridge
