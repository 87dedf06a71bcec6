/*
 * Exposes the library's snapshot, scrub, health and recovery functions as commands that take and
 * return JSON. Each handler reads its arguments first, so a bad one ends the command before a file
 * is touched, and the table at the end ties handlers to command names.
 */
#include "core/safety/safety_commands.h"

#include <system_error>

#include "core/base/args.h"
#include "core/base/core_error.h"
#include "core/base/json_values.h"
#include "core/rules/time_args.h"
#include "core/safety/safety.h"
#include "core/safety/safety_recover.h"

namespace orvane {

namespace {

Result<Json> cmd_snapshots(const Json& args) {
  ORV_ASSIGN(std::string path, args_str(args, "path"));
  Json out = Json::array();
  for (const auto& p : safety_list_snapshots(path)) out.push_back(json_path_text(p.string()));
  return out;
}

Result<Json> cmd_scrub_copy(const Json& args) {
  ORV_ASSIGN(std::string path, args_str(args, "path"));
  // Scrubbing replaces the file: only a copy the core made, never a live library.
  std::error_code ec;
  // A missing path or a folder skips both checks and ends as false from the scrub, not as an
  // error.
  if (fs::is_regular_file(path, ec)) {
    if (!safety_is_core_copy_path(path)) return core_error_value("not a copy of a library: " + path);
    ORV_TRY(safety_check_library_file(path));
  }
  ORV_ASSIGN(bool scrubbed, safety_scrub_copy(path));
  return Json(scrubbed);
}

Result<Json> cmd_is_healthy(const Json& args) {
  ORV_ASSIGN(std::string path, args_str(args, "path"));
  // Damage is an ordinary false here, not a command error.
  return Json(safety_is_healthy(path));
}

Result<Json> cmd_recover(const Json& args) {
  ORV_ASSIGN(std::string path, args_str(args, "path"));
  ORV_ASSIGN(AwareTime now, args_now(args));
  ORV_ASSIGN(RecoverOutcome out, safety_recover(path, now));
  Json j = Json::object();
  // For velora.db recovered at 2024-03-05 14:07:09 the name ends in
  // "velora.db.damaged-20240305-140709".
  j["set_aside"] = json_path_text(out.set_aside.string());
  // Null means no healthy snapshot was found: the library is set aside and nothing took its place.
  j["restored_from"] = out.restored_from ? json_path_text(out.restored_from->string()) : Json();
  return j;
}

constexpr CommandSpec kSafetyCommands[] = {
    pure_command("safety.snapshots", cmd_snapshots),
    pure_command("safety.scrub_copy", cmd_scrub_copy),
    pure_command("safety.is_healthy", cmd_is_healthy),
    pure_command("safety.recover", cmd_recover),
};

}  // namespace

CommandTable safety_command_table() { return kSafetyCommands; }

}  // namespace orvane
