#include "core/feeds/feeds_pure_commands.h"

#include "core/base/args.h"
#include "core/rules/time_args.h"
#include "core/feeds/feeds_address.h"
#include "core/store/feeds_cache.h"
#include "core/ical/ical.h"

namespace orvane {

namespace {

Result<Json> normalize_url_command(const Json& args) {
  ORV_ASSIGN(std::string url, args_str(args, "url"));
  ORV_ASSIGN(NormalizedUrl n, feeds_normalize_url(url));
  Json out = Json::object();
  out["host"] = n.host;
  out["id"] = feeds_url_id(n.url);
  out["url"] = n.url;
  return out;
}

Result<Json> parse_command(const Json& args) {
  ORV_ASSIGN(AwareTime now, args_now_required(args));
  ORV_ASSIGN(auto ics, args_ics(args));
  if (!ics) return core_error_bad_arguments("missing string argument 'ics'");
  return feeds_parse(*ics, now, args_opt_str(args, "tz"));
}

constexpr CommandSpec kPureFeedCommands[] = {
    pure_command("feeds.normalize_url", normalize_url_command),
    pure_command("feeds.parse", parse_command),
};

}  // namespace

CommandTable feeds_pure_command_table() { return kPureFeedCommands; }

}  // namespace orvane
