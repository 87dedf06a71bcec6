// Why a write or a read failed, as a person would be told it: read from a failure's message
// (SQLite's words, the system's, the core's) or from the system's error code, so the toasts
// and the start-up notices name the same cause the same way.
#pragma once

#include <QString>

#include <string_view>
#include <system_error>

namespace failure_cause {

enum class Cause { unknown, disk_full, not_writable, busy };

// By the words in the message, in any case.
Cause of(std::string_view message);
// By the code itself: the system's message for it may be in the person's language.
Cause of(const std::error_code& code);
// "the disk is full", "the library can't be written to", "the library is busy"; empty for an
// unknown cause.
QString words(Cause cause);

}  // namespace failure_cause
