/*
 * Answers two calendar commands from their arguments alone, matched by exact name; other names
 * give nullopt.
 */
#include "feeds_pure_commands.h"

#include "args.h"
#include "feeds_address.h"
#include "feeds_cache.h"
#include "ical.h"

namespace orvane {

namespace {

Result<Json> normalize_url_command(const Json& args) {
  ORV_ASSIGN(std::string url, args_str(args, "url"));
  ORV_ASSIGN(NormalizedUrl n, feeds_normalize_url(url));
  Json out = Json::object();
  out["host"] = n.host;
  // Hashing the normalized address gives spellings that normalize alike the same id.
  out["id"] = feeds_url_id(n.url);
  out["url"] = n.url;
  return out;
}

Result<Json> parse_command(const Json& args) {
  // Read first, so a bad time is reported ahead of a missing 'ics'. The zone stays optional and is
  // passed on as such.
  ORV_ASSIGN(AwareTime now, args_now_required(args));
  ORV_ASSIGN(auto ics, args_ics(args));
  if (!ics) return core_error_bad_arguments("missing string argument 'ics'");
  return feeds_parse(*ics, now, args_opt_str(args, "tz"));
}

}  // namespace

PureOutcome feeds_pure_dispatch(std::string_view method, const Json& args) {
  if (method == "feeds.normalize_url") return normalize_url_command(args);
  if (method == "feeds.parse") return parse_command(args);
  return std::nullopt;
}

}  // namespace orvane
