// The macOS notice: osascript started with "-e" and a "display notification" script, without a
// shell. The command is built on every system so that it can be tested; it only runs on macOS.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

#include "platform/notifier.h"

namespace platform {

// The text as an AppleScript string literal: in double quotes, with \" \\ \n \r \t escaped.
// Other characters (the middle dot of a prefix, any letter) stay as they are, since AppleScript
// reads no \u escapes and osascript takes its arguments as UTF-8.
QString osascript_quoted(const QString& text);
// display notification "<title>" with title "Orvane" subtitle "<subtitle>" sound name "Glass"
QString osascript_script(const Notice& notice);
// The arguments osascript is started with: "-e" and the script.
QStringList osascript_arguments(const Notice& notice);

class OsascriptNotifier : public Notifier {
 public:
  // Finds a program on the search path ("" when absent).
  using Finder = std::function<QString(const QString& name)>;
  // Starts a program detached, output discarded; answers whether it started.
  using Launcher = std::function<bool(const QString& program, const QStringList& arguments)>;

  // Without arguments: the search path and a detached QProcess.
  explicit OsascriptNotifier(Finder finder = {}, Launcher launcher = {});
  bool notify(const Notice& notice) override;

 private:
  Finder finder_;
  Launcher launcher_;
};

// Starts `program` with `arguments` directly (no shell), its output and errors discarded, and
// does not wait for it; the system collects it when it ends.
bool launch_detached(const QString& program, const QStringList& arguments);

}  // namespace platform
