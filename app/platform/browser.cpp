/*
 * Hands the address to Qt's desktop services and drops the result.
 */
#include "platform/browser.h"

#include <QDesktopServices>
#include <QUrl>

namespace browser {

void open(const QUrl& url) { QDesktopServices::openUrl(url); }

}  // namespace browser
