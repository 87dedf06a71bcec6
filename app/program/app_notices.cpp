#include "program/app_notices.h"

#include <iostream>
#include <ostream>

#include "platform/display.h"
#include "widgets/sheet_messages.h"

namespace app {

namespace {

QString file_name(const std::optional<std::filesystem::path>& path) {
  return path ? QString::fromStdString(path->filename().string()) : QString();
}

}  // namespace

bool _interactive() { return display::interactive(); }

void _notice_to(std::ostream& err, const QString& title, const QString& text, bool critical) {
  // First and always: a notice that cannot open on screen has still been reported.
  err << title.toStdString() << ": " << text.toStdString() << '\n' << std::flush;
  if (!_interactive()) return;
  if (critical) sheet::critical(nullptr, title, text);
  else sheet::warning(nullptr, title, text);
}

void _notice(const QString& title, const QString& text, bool critical) { _notice_to(std::cerr, title, text, critical); }

QString _explain_recovery(const safety::Recovery& recovery) {
  QString body;
  if (recovery.restored_from) {
    body = QStringLiteral("Orvane found damage in its database file, so it restored your newest daily snapshot (") +
           file_name(recovery.restored_from) +
           QStringLiteral(
               "). Anything from after that snapshot may be missing; if you sync with an account, it will come back "
               "on the next sync.");
  } else {
    body = QStringLiteral(
        "Orvane found damage in its database file and had no snapshot to restore. It started with a fresh library; "
        "sign in to sync to get your data back from your account.");
  }
  return body + QStringLiteral("\n\nThe damaged file was kept as ") + file_name(recovery.set_aside) +
         QStringLiteral(" in the data folder.");
}

}  // namespace app
