#include "core/feeds/feeds_pure_commands.h"

#include "core/base/args.h"
#include "core/base/json_fast_read.h"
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

struct ParseArgs {
  AwareTime now;
  std::string ics;
  std::optional<std::string> tz;
};

// `args` may give up its calendar text: the text path owns the arguments it read.
Result<ParseArgs> read_parse_args(Json& args) {
  ORV_ASSIGN(AwareTime now, args_now_required(args));
  std::optional<std::string> ics;
  if (auto it = args.is_object() ? args.find("ics") : args.end(); it != args.end() && it->is_string()) {
    ics = std::move(it->get_ref<std::string&>());
  } else {
    ORV_ASSIGN(ics, args_ics(args));
  }
  if (!ics) return core_error_bad_arguments("missing string argument 'ics'");
  return ParseArgs{now, std::move(*ics), args_opt_str(args, "tz")};
}

Result<Json> parse_command(const Json& args) {
  Json own = args;
  ORV_ASSIGN(ParseArgs a, read_parse_args(own));
  return feeds_parse(a.ics, a.now, a.tz);
}

// A feed's items run to megabytes: written straight to text, never through a Json tree, and
// the calendar is read where the argument reader left it, never copied.
std::optional<Result<std::string>> parse_from_text(std::string_view args_text) {
  auto read = json_read_fast_keeping_text(args_text, "ics");
  // The ordinary path gives the reader's error, and the one for a calendar that is no text.
  if (!read || !read->text) return std::nullopt;
  auto now = args_now_required(read->args);
  if (!now.ok()) return Result<std::string>(std::move(now).error());
  return feeds_parse_text(*read->text, *now, args_opt_str(read->args, "tz"));
}

constexpr CommandSpec kPureFeedCommands[] = {
    pure_command("feeds.normalize_url", normalize_url_command),
    with_text(pure_command("feeds.parse", parse_command), parse_from_text),
};

}  // namespace

CommandTable feeds_pure_command_table() { return kPureFeedCommands; }

}  // namespace orvane
