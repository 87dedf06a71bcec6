/*
 * Posts a notice through the form that suits the system. Where D-Bus is tried first, the tray form
 * runs only after it answers false, and a true answer means that one form accepted the notice, not
 * that it was seen.
 */
#include "platform/notifier.h"

#include <QApplication>
#include <QIcon>
#include <QSystemTrayIcon>

#include "platform/notifier_dbus.h"
#include "platform/notifier_osascript.h"

namespace platform {

// Each source character is mapped once, so the & of an inserted entity is not escaped again: "a<b"
// gives "a&lt;b".
QString escape_markup(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (const QChar c : text) {
    if (c == u'&') out += QStringLiteral("&amp;");
    else if (c == u'<') out += QStringLiteral("&lt;");
    else if (c == u'>') out += QStringLiteral("&gt;");
    else out += c;
  }
  return out;
}

FallbackNotifier::FallbackNotifier(std::unique_ptr<Notifier> first, std::unique_ptr<Notifier> second)
    : first_(std::move(first)), second_(std::move(second)) {}

bool FallbackNotifier::notify(const Notice& notice) {
  // A null notifier is skipped; with both null the answer is false.
  if (first_ && first_->notify(notice)) return true;
  return second_ && second_->notify(notice);
}

TrayNotifier::TrayNotifier(QObject* owner) : owner_(owner) {}

bool TrayNotifier::notify(const Notice& notice) {
  if (!QSystemTrayIcon::isSystemTrayAvailable()) return false;
  if (!tray_) {
    // Without a QApplication there is no window icon to take; an empty icon serves.
    const QIcon icon = qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::windowIcon() : QIcon();
    // The owner deletes this icon, so no notice may be posted once the owner is gone.
    tray_ = new QSystemTrayIcon(icon, owner_);
    tray_->setToolTip(QStringLiteral("Orvane"));
    // Qt shows a balloon only for a visible icon, so this comes before showMessage().
    tray_->show();
  }
  tray_->showMessage(notice.title, notice.subtitle, QSystemTrayIcon::Information, 8000);
  return true;
}

std::unique_ptr<Notifier> make_desktop_notifier(QObject* owner) {
#if defined(Q_OS_MACOS)
  (void)owner;
  return std::make_unique<OsascriptNotifier>();
#elif defined(Q_OS_WIN)
  return std::make_unique<TrayNotifier>(owner);
#else
  return std::make_unique<FallbackNotifier>(std::make_unique<DBusNotifier>(), std::make_unique<TrayNotifier>(owner));
#endif
}

}  // namespace platform
