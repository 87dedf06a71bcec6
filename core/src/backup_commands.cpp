/*
 * Looks a backup command up by name in a fixed table and runs its handler on the library. The
 * export handlers first gather all records through backup_collect and then differ only in how they
 * render them: Markdown, a JSON value or JSON text. The size check stands apart from the dispatch
 * because it works on the byte count of arguments that are not parsed yet.
 */
#include "backup_commands.h"

#include "args.h"
#include "backup_export.h"
#include "backup_import.h"
#include "backup_json_text.h"
#include "markdown_export.h"

namespace orvane {

namespace {

Result<Reply> cmd_export_markdown(Library& lib, const Json& args) {
  ORV_ASSIGN(AwareTime now, args_now(args));
  ORV_ASSIGN(BackupRecords records, backup_collect(lib.conn, now, args_app_version(lib.app_version, args)));
  ORV_ASSIGN(std::string text, markdown_export_text(records, now));
  return Reply(Json(std::move(text)));
}

Result<BackupRecords> collect(Library& lib, const Json& args) {
  ORV_ASSIGN(AwareTime now, args_now(args));
  return backup_collect(lib.conn, now, args_app_version(lib.app_version, args));
}

Result<Reply> cmd_export_dict(Library& lib, const Json& args) {
  ORV_ASSIGN(BackupRecords records, collect(lib, args));
  return Reply(backup_export_json(records));
}

Result<Reply> cmd_export_json_text(Library& lib, const Json& args) {
  ORV_ASSIGN(BackupRecords records, collect(lib, args));
  std::string text;
  // Only an estimate to spare regrowth: 2 lists with 10 tasks in total reserve 4096 + 2048 + 7000
  // = 13144 bytes. Longer text still fits, as the string grows.
  text.reserve(4096 + 1024 * records.lists.size() + 700 * [&] {
    std::size_t n = 0;
    for (const auto& l : records.lists) n += l.tasks.size();
    return n;
  }());
  backup_export_text(records, text);
  text += '\n';
  return Reply(Json(std::move(text)));
}

using Handler = Result<Reply> (*)(Library&, const Json&);
struct Command {
  std::string_view name;
  Handler handler;
};

constexpr Command kCommands[] = {
    {"backup.export_markdown", cmd_export_markdown},
    {"backup.export_dict", cmd_export_dict},
    {"backup.export_json_text", cmd_export_json_text},
    {"backup.import", backup_cmd_import},
};

}  // namespace

Status backup_args_size_check(std::string_view method, std::size_t args_bytes) {
  // Exactly 256 MiB still passes; one byte more is refused, and only for these two methods.
  if (args_bytes <= kBackupArgsMaxBytes || (method != "backup.import" && method != "backup.validate")) return {};
  return core_error_value("This backup is too large to read (more than 256 MiB).");
}

TableOutcome backup_dispatch(Library& lib, std::string_view method, const Json& args) {
  for (const auto& c : kCommands)
    if (c.name == method) return c.handler(lib, args);
  // An empty outcome means that no command here has this name, which differs from a command that
  // failed.
  return std::nullopt;
}

}  // namespace orvane
