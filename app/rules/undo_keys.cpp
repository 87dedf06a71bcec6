/*
 * Converts the shortcut layer's text for Ctrl+Z to UTF-8 on each call.
 */
#include "rules/undo_keys.h"

#include "system/shortcuts.h"

namespace undo_keys {

std::string undo_keys() { return shortcuts::native(QStringLiteral("Ctrl+Z")).toStdString(); }

}  // namespace undo_keys
