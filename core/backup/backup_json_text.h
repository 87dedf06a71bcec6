// The backup object in its file form: keys in the fixed order of the format, two-space
// indentation, non-ASCII text written as it is.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/backup/backup_export.h"

namespace orvane {

using OrderedJson = nlohmann::ordered_json;

inline constexpr const char* kBackupMetaKeys[] = {"data_pack", "selected_genre", "hide_completed", "theme"};

// The backup object, its members in the order the file form keeps.
OrderedJson backup_export_value(const BackupRecords& records);
// The same object as the core answers it (keys in byte order).
Json backup_export_json(const BackupRecords& records);

// The file text of the backup (without the final line feed), written straight from the records;
// it equals backup_json_write of backup_export_value.
void backup_export_text(const BackupRecords& records, std::string& out);

void backup_json_write_text(std::string_view text, std::string& out);
void backup_json_write(const OrderedJson& value, int depth, std::string& out);

}  // namespace orvane
