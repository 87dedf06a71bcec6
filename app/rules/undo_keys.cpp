#include "rules/undo_keys.h"

#include <QKeySequence>

namespace undo_keys {

std::string undo_keys() {
  return QKeySequence(QStringLiteral("Ctrl+Z")).toString(QKeySequence::NativeText).toStdString();
}

}  // namespace undo_keys
