// The database-free commands of time texts, dues, calendars, statistics, planning, insights and
// wrap-ups and the backup file name.
#pragma once

#include "core/base/command_spec.h"

namespace orvane {

CommandTable analytics_command_table();

}  // namespace orvane
