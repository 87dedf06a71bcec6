/*
 * Converts the path to a file URL first, so "#" stays part of a name.
 */
#include "platform/file_manager.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

namespace file_manager {

void show_folder(const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }

}  // namespace file_manager
