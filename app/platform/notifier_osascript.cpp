/*
 * Builds an osascript command for a notice and starts it. Each notice looks the program up anew,
 * puts its texts into one script as quoted literals and passes that to the launcher, whose answer
 * tells whether the process started, not whether the script succeeded.
 */
#include "platform/notifier_osascript.h"

#include <QProcess>
#include <QStandardPaths>

namespace platform {

QString osascript_quoted(const QString& text) {
  QString out;
  out.reserve(text.size() + 2);
  out += u'"';
  for (const QChar c : text) {
    // An unescaped quote would end the literal and leave the rest to be read as script; the title
    // a"b becomes "a\"b" with its outer quotes.
    switch (c.unicode()) {
      case u'"': out += QStringLiteral("\\\""); break;
      case u'\\': out += QStringLiteral("\\\\"); break;
      case u'\n': out += QStringLiteral("\\n"); break;
      case u'\r': out += QStringLiteral("\\r"); break;
      case u'\t': out += QStringLiteral("\\t"); break;
      default: out += c;
    }
  }
  out += u'"';
  return out;
}

QString osascript_script(const Notice& notice) {
  // The literal after "display notification" is the message body, so the task's title goes there
  // and the program's name heads the notice.
  return QStringList{QStringLiteral("display notification"),
                     osascript_quoted(notice.title),
                     QStringLiteral("with title"),
                     osascript_quoted(QStringLiteral("Orvane")),
                     QStringLiteral("subtitle"),
                     osascript_quoted(notice.subtitle),
                     QStringLiteral("sound name"),
                     osascript_quoted(QStringLiteral("Glass"))}
      .join(u' ');
}

QStringList osascript_arguments(const Notice& notice) { return {QStringLiteral("-e"), osascript_script(notice)}; }

bool launch_detached(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.setProgram(program);
  process.setArguments(arguments);
  process.setStandardInputFile(QProcess::nullDevice());
  process.setStandardOutputFile(QProcess::nullDevice());
  process.setStandardErrorFile(QProcess::nullDevice());
  // The detached process outlives the local QProcess, which is destroyed on return.
  return process.startDetached();
}

// Calling an empty std::function throws, so an empty argument is replaced here and notify() can
// call both unchecked.
OsascriptNotifier::OsascriptNotifier(Finder finder, Launcher launcher)
    : finder_(finder ? std::move(finder)
                     : Finder([](const QString& name) { return QStandardPaths::findExecutable(name); })),
      launcher_(launcher ? std::move(launcher) : Launcher(launch_detached)) {}

bool OsascriptNotifier::notify(const Notice& notice) {
  const QString program = finder_(QStringLiteral("osascript"));
  if (program.isEmpty()) return false;
  return launcher_(program, osascript_arguments(notice));
}

}  // namespace platform
