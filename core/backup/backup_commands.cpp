/*
 * Turns the library's records into the export formats and ties each backup command name to its
 * handler. An export takes the time from its arguments, has backup_collect read the records
 * through the library's connection, then renders them as Markdown, a JSON value or JSON text.
 * Import, check and validate go straight to their own functions, with a size bound set in the
 * table.
 */
#include "core/backup/backup_commands.h"

#include "core/rules/time_args.h"
#include "core/backup/backup_export.h"
#include "core/backup/backup_import.h"
#include "core/backup/backup_json_text.h"
#include "core/backup/backup_validate.h"
#include "core/backup/markdown_export.h"

namespace orvane {

namespace {

// Does not go through collect() because the renderer needs the same `now` the records were stamped
// with.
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
  // A size estimate that spares repeated regrowth while the text is appended: 2 lists with 10
  // tasks in all reserve 4096 + 2048 + 7000 = 13144 bytes. A longer text still fits, as the string
  // grows.
  text.reserve(4096 + 1024 * records.lists.size() + 700 * [&] {
    std::size_t n = 0;
    for (const auto& l : records.lists) n += l.tasks.size();
    return n;
  }());
  backup_export_text(records, text);
  text += '\n';
  return Reply(Json(std::move(text)));
}

// A backup comes from a file the user picked: the commands that read one refuse arguments past
// a size bound before parsing them.
constexpr std::string_view kTooLarge = "This backup is too large to read (more than 256 MiB).";

// The exports take the Read frame and carry no size bound here. The three commands that receive a
// backup name both the bound and the message for exceeding it; a new command that accepts one
// needs the same pair.
constexpr CommandSpec kCommands[] = {
    library_command("backup.export_markdown", cmd_export_markdown, CommandFrame::Read),
    library_command("backup.export_dict", cmd_export_dict, CommandFrame::Read),
    library_command("backup.export_json_text", cmd_export_json_text, CommandFrame::Read),
    CommandSpec{"backup.import",
                CommandFrame::Plain,
                nullptr,
                backup_cmd_import,
                {},
                nullptr,
                nullptr,
                kBackupArgsMaxBytes,
                kTooLarge},
    CommandSpec{"backup.check",
                CommandFrame::Pure,
                backup_cmd_check,
                nullptr,
                {},
                nullptr,
                nullptr,
                kBackupArgsMaxBytes,
                kTooLarge},
    CommandSpec{"backup.validate",
                CommandFrame::Pure,
                backup_validate,
                nullptr,
                {},
                nullptr,
                nullptr,
                kBackupArgsMaxBytes,
                kTooLarge},
};

}  // namespace

CommandTable backup_command_table() { return kCommands; }

}  // namespace orvane
