/*
 * Looks up members of a JSON argument object and converts them to plain types. The readers build
 * on two lookups, one that keeps an explicit null and one that treats it as absent. A wrong type
 * gives an error, an empty optional or false, depending on the reader.
 */
#include "core/base/args.h"

#include "core/base/json_values.h"
#include "core/base/text_trim.h"

namespace orvane {

// The pointer leads into args, so it holds only while args lives unchanged.
const Json* json_get_member(const Json& args, std::string_view key) {
  if (!args.is_object()) return nullptr;
  auto it = args.find(key);
  return it == args.end() ? nullptr : &*it;
}

const Json* json_get_present(const Json& args, std::string_view key) {
  const Json* m = json_get_member(args, key);
  return m && !m->is_null() ? m : nullptr;
}

Result<std::string> args_str(const Json& args, std::string_view key) {
  const Json* m = json_get_present(args, key);
  if (!m || !m->is_string()) return core_error_bad_arguments("missing string argument '" + std::string(key) + "'");
  const auto& s = m->get_ref<const std::string&>();
  // The key "url" alone gets its text back untouched; other keys go through text_strip_nul.
  return key == "url" ? s : text_strip_nul(s);
}

std::optional<std::string> args_opt_str(const Json& args, std::string_view key) {
  const Json* m = json_get_present(args, key);
  if (!m || !m->is_string()) return std::nullopt;
  const auto& s = m->get_ref<const std::string&>();
  return key == "url" ? s : text_strip_nul(s);
}

std::optional<std::string> args_opt_raw_str(const Json& args, std::string_view key) {
  const Json* m = json_get_present(args, key);
  if (!m || !m->is_string()) return std::nullopt;
  return m->get<std::string>();
}

Result<Json> args_data(const Json& args) {
  // An explicit null is accepted here and returned as a null value; only an absent member is an
  // error.
  const Json* m = json_get_member(args, "data");
  if (!m) return core_error_bad_arguments("missing argument 'data'");
  return *m;
}

bool args_flag(const Json& args, std::string_view key) {
  const Json* m = json_get_present(args, key);
  if (!m) return false;
  if (m->is_boolean()) return m->get<bool>();
  // Any non-zero number is true, so 0.5 counts as set, while the string "true" falls through to
  // false.
  if (m->is_number()) return m->get<double>() != 0.0;
  return false;
}

std::optional<std::int64_t> args_opt_int(const Json& args, std::string_view key) {
  const Json* m = json_get_present(args, key);
  return m ? json_int_lenient(*m) : std::nullopt;
}

}  // namespace orvane
