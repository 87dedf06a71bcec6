// The desktop notice as the reminder service sees it: one small interface, with the forms this
// program can use (the desktop's notification service, a tray balloon, macOS osascript) and a
// recorder for tests. Everything here runs on the Qt main thread.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QSystemTrayIcon;

namespace platform {

// One notice: the task's title and the reminder text under it.
struct Notice {
  QString title;
  QString subtitle;
  bool operator==(const Notice&) const = default;
};

class Notifier {
 public:
  virtual ~Notifier() = default;
  // Posts the notice; answers whether it was handed to the system. Never throws and never
  // blocks on the system's answer to the notice.
  virtual bool notify(const Notice& notice) = 0;
};

// Escapes &, < and > so that a reader of markup shows the text as written.
QString escape_markup(const QString& text);

// Tries `first`, and `second` when the first could not post.
class FallbackNotifier : public Notifier {
 public:
  FallbackNotifier(std::unique_ptr<Notifier> first, std::unique_ptr<Notifier> second);
  bool notify(const Notice& notice) override;

 private:
  std::unique_ptr<Notifier> first_, second_;
};

// A tray balloon from a tray icon of its own, made on the first notice and kept after.
class TrayNotifier : public Notifier {
 public:
  // The icon becomes a child of `owner`.
  explicit TrayNotifier(QObject* owner);
  bool notify(const Notice& notice) override;
  // Whether the icon has been made.
  bool has_icon() const { return tray_ != nullptr; }

 private:
  QObject* owner_;
  QSystemTrayIcon* tray_ = nullptr;
};

// Records every notice, answering `available` for each; for tests.
class RecordingNotifier : public Notifier {
 public:
  explicit RecordingNotifier(bool available = true) : available(available) {}
  bool notify(const Notice& notice) override {
    notices.push_back(notice);
    return available;
  }
  bool available;
  std::vector<Notice> notices;
};

// The form this system uses: osascript on macOS, the tray on Windows, the desktop's
// notification service over D-Bus (else the tray) elsewhere. Tray icons are children of `owner`.
std::unique_ptr<Notifier> make_desktop_notifier(QObject* owner);

}  // namespace platform
