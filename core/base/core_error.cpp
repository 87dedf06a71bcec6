/*
 * Turns an error into the message callers see, choosing the prefix by kind.
 */
#include "core/base/core_error.h"

namespace orvane {

std::string CoreError::display() const {
  switch (kind) {
    case ErrorKind::UnknownMethod: return "unknown method: " + text;
    case ErrorKind::BadArguments: return "bad arguments: " + text;
    case ErrorKind::Sqlite: return "sqlite: " + text;
    case ErrorKind::Json: return "json: " + text;
    case ErrorKind::Io: return "io: " + text;
    case ErrorKind::AccountMismatch: return "account mismatch: " + text;
    // Value, Type, Overflow, Key and Attribute errors end here, without a prefix.
    default: return text;
  }
}

}  // namespace orvane
