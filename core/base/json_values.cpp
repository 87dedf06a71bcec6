/*
 * Reads loosely typed JSON arguments into C++ values, with a fixed answer for every kind of value.
 * The number, truth and optional text readers never fail, while json_text_list answers an error
 * for a wrong shape.
 */
#include "core/base/json_values.h"

#include <limits>

#include "core/base/numbers.h"
#include "core/base/text_trim.h"

namespace orvane {

namespace {

constexpr std::int64_t kI64Max = std::numeric_limits<std::int64_t>::max();

}  // namespace

// Gives nullopt for null, arrays, objects and text that is no whole number: " 42 " reads as 42,
// "12.5" as nothing, but the real 12.5 as 12.
std::optional<std::int64_t> json_int_lenient(const Json& v) {
  switch (v.type()) {
    case Json::value_t::boolean: return v.get<bool>() ? 1 : 0;
    case Json::value_t::number_integer: return v.get<std::int64_t>();
    case Json::value_t::number_unsigned: {
      auto u = v.get<std::uint64_t>();
      // The range is checked before the cast: 9223372036854775808 becomes 9223372036854775807 and
      // not a negative number.
      return u > static_cast<std::uint64_t>(kI64Max) ? kI64Max : static_cast<std::int64_t>(u);
    }
    case Json::value_t::number_float: return saturating_trunc(v.get<double>());
    case Json::value_t::string: return parse_signed_decimal(text_trim_unicode(v.get_ref<const std::string&>()));
    default: return std::nullopt;
  }
}

bool json_truthy(const Json* v) {
  if (!v) return false;
  switch (v->type()) {
    case Json::value_t::null: return false;
    case Json::value_t::boolean: return v->get<bool>();
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return v->get<double>() != 0.0;
    // Any text with a byte in it is true, "0" and "false" included.
    case Json::value_t::string: return !v->get_ref<const std::string&>().empty();
    case Json::value_t::array:
    case Json::value_t::object: return !v->empty();
    default: return true;
  }
}

Result<std::vector<std::string>> json_text_list(const Json& array, std::string_view key) {
  std::vector<std::string> out;
  if (!array.is_array()) return core_error_bad_arguments("'" + std::string(key) + "' must be a list of text");
  out.reserve(array.size());
  for (const auto& e : array) {
    // One element of another type refuses the whole list; no partial list is returned.
    if (!e.is_string()) return core_error_bad_arguments("'" + std::string(key) + "' must be a list of text");
    out.push_back(e.get<std::string>());
  }
  return out;
}

// An empty text still counts as a text; only other types give nullopt.
std::optional<std::string> json_opt_text(const Json& value) {
  if (!value.is_string()) return std::nullopt;
  return value.get<std::string>();
}

Json json_path_text(std::string_view path) { return Json(utf8_sanitize(path)); }

}  // namespace orvane
