/*
 * Sorts failures into a few causes, from a message's words or an error code, and gives each known
 * cause its phrase. An unrecognised failure is `unknown`, whose empty phrase tells a caller to use
 * its own words.
 */
#include "rules/failure_cause.h"

#include <cerrno>

namespace failure_cause {

Cause of(std::string_view message) {
  const QString text = QString::fromUtf8(message.data(), static_cast<qsizetype>(message.size()));
  auto has = [&](const char* words) { return text.contains(QLatin1String(words), Qt::CaseInsensitive); };
  // The first match wins: a message with both "disk is full" and "busy" counts as a full disk.
  if (has("disk is full") || has("no space left")) return Cause::disk_full;
  if (has("readonly") || has("read-only") || has("permission denied") || has("operation not permitted"))
    return Cause::not_writable;
  if (has("database is locked") || has("busy")) return Cause::busy;
  return Cause::unknown;
}

Cause of(const std::error_code& code) {
  // Other categories number their errors their own way, so the same value could mean something
  // else there.
  if (code.category() != std::generic_category() && code.category() != std::system_category()) return Cause::unknown;
  switch (code.value()) {
    case ENOSPC: return Cause::disk_full;
    case EROFS:
    case EACCES:
    case EPERM: return Cause::not_writable;
    default: return Cause::unknown;
  }
}

QString words(Cause cause) {
  switch (cause) {
    case Cause::disk_full: return QStringLiteral("the disk is full");
    case Cause::not_writable: return QStringLiteral("the library can't be written to");
    case Cause::busy: return QStringLiteral("the library is busy");
    case Cause::unknown: break;
  }
  return {};
}

}  // namespace failure_cause
