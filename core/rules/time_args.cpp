/*
 * Reads time arguments out of a command's JSON as AwareTime values. Text that names no offset is
 * taken at offset 0 for "now" and at the caller's offset_s for optional times, and a failed parse
 * is passed on to the caller.
 */
#include "core/rules/time_args.h"

#include "core/base/args.h"

namespace orvane {

Result<AwareTime> args_now(const Json& args) {
  const Json* m = json_get_present(args, "now");
  if (!m || !m->is_string()) return timeutil_local_now();
  return timeutil_parse_iso(m->get_ref<const std::string&>(), 0);
}

Result<AwareTime> args_now_required(const Json& args) {
  const Json* m = json_get_present(args, "now");
  if (!m || !m->is_string()) return core_error_bad_arguments("missing string argument 'now'");
  return timeutil_parse_iso(m->get_ref<const std::string&>(), 0);
}

Result<std::optional<AwareTime>> args_opt_iso(const Json& args, std::string_view key, int offset_s) {
  const Json* m = json_get_present(args, key);
  if (!m) return std::optional<AwareTime>();
  if (!m->is_string())
    return core_error_bad_arguments("'" + std::string(key) + "' must be ISO text, got " + json_write(*m));
  const auto& s = m->get_ref<const std::string&>();
  // Empty text counts as no time given; the parser would refuse it as malformed.
  if (s.empty()) return std::optional<AwareTime>();
  ORV_ASSIGN(AwareTime t, timeutil_parse_iso(s, offset_s));
  return std::optional<AwareTime>(t);
}

}  // namespace orvane
