/*
 * Checks a parsed backup in a fixed order, from object to format marker, version and lists, and
 * returns the first failure as an error. The argument entry point only unwraps 'data' before
 * running the same checks.
 */
#include "core/backup/backup_validate.h"

#include "core/base/args.h"
#include "core/base/value_text.h"

namespace orvane {

Result<Json> backup_validate(const Json& args) {
  const Json* data = json_get_member(args, "data");
  if (!data) return core_error_bad_arguments("missing argument 'data'");
  ORV_TRY(backup_validate_value(*data));
  return Json(true);
}

Status backup_validate_value(const Json& data) {
  if (!data.is_object()) return core_error_value("Backup file is not a Orvane JSON object");
  const Json* format = json_get_member(data, "format");
  if (!format || !format->is_string() || format->get_ref<const std::string&>() != kBackupFormatMarker)
    return core_error_value("Not a Orvane backup file (missing format marker)");
  if (const Json* version = json_get_member(data, "format_version")) {
    ORV_ASSIGN(IntReading v, backup_read_int(*version));
    // A number too large to hold is judged by its sign alone: a huge positive one is refused like
    // 2, a huge negative one passes like 1.
    if ((v.too_large && !v.negative) || (!v.too_large && v.value >= 2))
      return core_error_value("This backup is newer (v" + json_text_form(*version) + ") than this app supports");
  }
  const Json* lists = json_get_member(data, "lists");
  if (!lists || !lists->is_array()) return core_error_value("Backup is missing lists");
  return {};
}

}  // namespace orvane
