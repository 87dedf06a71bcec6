/*
 * Runs the snapshot, scrub, health and recovery commands. Those in the table work from a file path
 * and answer plain Json without a library. The daily snapshot needs the library, so it has its own
 * dispatcher, which wraps the result in a Reply.
 */
#include "safety_commands.h"

#include "args.h"
#include "daily_snapshot.h"
#include "safety.h"
#include "safety_recover.h"

namespace orvane {

namespace {

Result<Json> cmd_snapshots(const Json& args) {
  ORV_ASSIGN(std::string path, args_str(args, "path"));
  Json out = Json::array();
  // Without snapshots the loop adds nothing and the answer is an empty array, not null.
  for (const auto& p : safety_list_snapshots(path)) out.push_back(json_path_text(p.string()));
  return out;
}

Result<Json> cmd_scrub_copy(const Json& args) {
  ORV_ASSIGN(std::string path, args_str(args, "path"));
  // A failure leaves here as an error, which keeps it apart from false, an ordinary answer.
  ORV_ASSIGN(bool scrubbed, safety_scrub_copy(path));
  return Json(scrubbed);
}

Result<Json> cmd_is_healthy(const Json& args) {
  ORV_ASSIGN(std::string path, args_str(args, "path"));
  // An unhealthy file is answered with false; only reading the path argument can give an error.
  return Json(safety_is_healthy(path));
}

Result<Json> cmd_recover(const Json& args) {
  ORV_ASSIGN(std::string path, args_str(args, "path"));
  ORV_ASSIGN(AwareTime now, args_now(args));
  ORV_ASSIGN(RecoverOutcome out, safety_recover(path, now));
  Json j = Json::object();
  j["set_aside"] = json_path_text(out.set_aside.string());
  // The member is present either way, and null says that nothing was restored.
  j["restored_from"] = out.restored_from ? json_path_text(out.restored_from->string()) : Json();
  return j;
}

using PureHandler = Result<Json> (*)(const Json&);
struct PureCommand {
  std::string_view name;
  PureHandler handler;
};

constexpr PureCommand kPureCommands[] = {
    {"safety.snapshots", cmd_snapshots},
    {"safety.scrub_copy", cmd_scrub_copy},
    {"safety.is_healthy", cmd_is_healthy},
    {"safety.recover", cmd_recover},
};

}  // namespace

TableOutcome safety_library_dispatch(Library& lib, std::string_view method, const Json& args) {
  if (method != "safety.daily_snapshot") return std::nullopt;
  // A failure returns a filled outcome with the error, so the caller does not take it for an
  // unknown name and search on.
  ORV_ASSIGN(Json path, safety_daily_snapshot(lib, args));
  return Result<Reply>(Reply(std::move(path)));
}

PureOutcome safety_pure_dispatch(std::string_view method, const Json& args) {
  for (const auto& c : kPureCommands)
    if (c.name == method) return c.handler(args);
  return std::nullopt;
}

}  // namespace orvane
