#include "program/app_notices.h"

#include <QApplication>
#include <QLabel>

#include <iostream>
#include <ostream>

#include "cloud/config.h"
#include "library_core.hpp"
#include "look/theme.h"
#include "platform/display.h"
#include "system/diagnostics.h"
#include "widgets/sheet_messages.h"

namespace app {

namespace {

constexpr int NOTICE_TEXT_WIDTH = 440;

QString file_name(const std::optional<std::filesystem::path>& path) {
  return path ? QString::fromStdString(path->filename().string()) : QString();
}

}  // namespace

bool _interactive() { return display::interactive(); }

void _notice_to(std::ostream& err, const QString& title, const QString& text, bool critical) {
  // First and always: a notice that cannot open on screen has still been reported.
  err << title.toStdString() << ": " << text.toStdString() << '\n' << std::flush;
  if (!_interactive()) return;
  QMessageBox* box = _notice_box(title, text, critical);
  box->exec();
  delete box;
}

QMessageBox* _notice_box(const QString& title, const QString& text, bool critical) {
  // Before the application object there is no theme: the default one, so the box is in the
  // program's look and not Qt's.
  if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
      application && application->styleSheet().isEmpty())
    theme::apply_theme(application);
  QMessageBox* box =
      sheet::message_box(nullptr, critical ? QMessageBox::Critical : QMessageBox::Warning, title, title);
  sheet::set_plain_detail(box, text);
  // Wide enough for a data folder's path on one line: Qt's narrow box breaks paths at slashes.
  if (auto* detail = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
    detail->setMinimumWidth(NOTICE_TEXT_WIDTH);
  // The title heads the text as a sheet's heading does: no window manager may show a title bar.
  if (auto* heading = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
    QFont font = heading->font();
    font.setPixelSize(16);
    font.setWeight(QFont::Bold);
    heading->setFont(font);
  }
  return box;
}

QString _start_failure_text(const std::exception_ptr& failure, const std::optional<std::filesystem::path>& library,
                            const QString& details) {
  QString text = QString::fromStdString(diagnostics::what_of(failure));
  try {
    if (failure) std::rethrow_exception(failure);
  } catch (const orvane_core::CoreException& e) {
    // SQLite's own words ("unable to open database file") tell the person nothing they can act on.
    if (library && (e.kind() == ORVANE_ERR_SQLITE || e.kind() == ORVANE_ERR_IO))
      text = QStringLiteral("Orvane couldn't open its library in ") +
             QString::fromStdString(library->parent_path().string()) +
             QStringLiteral(". Check that the folder and the files in it are there and that you may read and write "
                            "them, then start Orvane again.");
  } catch (...) {
    // Any other failure is told in its own words.
  }
  text += QStringLiteral("\n\nYour data file was not changed.");
  if (!details.isEmpty()) text += QStringLiteral(" Details are in ") + details + QLatin1Char('.');
  return text;
}

void _notice(const QString& title, const QString& text, bool critical) { _notice_to(std::cerr, title, text, critical); }

QString _explain_recovery(const safety::Recovery& recovery) {
  // Where lost data can come back from: the account's sync, else a backup of the person's own.
  const bool account = cloud::config::has_account_service();
  QString body;
  if (recovery.restored_from) {
    body = QStringLiteral("Orvane found damage in its database file, so it restored your newest daily snapshot (") +
           file_name(recovery.restored_from) +
           (account
                ? QStringLiteral("). Anything from after that snapshot may be missing; if you sync with an account, "
                                 "it will come back on the next sync.")
                : QStringLiteral("). Anything from after that snapshot may be missing; if you have a newer backup, "
                                 "import it in Settings \u25B8 Your data \u25B8 Import backup."));
  } else {
    body = QStringLiteral(
               "Orvane found damage in its database file and had no snapshot to restore. It started with a fresh "
               "library; ") +
           (account ? QStringLiteral("sign in to sync to get your data back from your account.")
                    : QStringLiteral("to get your data back, import a backup in Settings \u25B8 Your data \u25B8 "
                                     "Import backup."));
  }
  return body + QStringLiteral("\n\nThe damaged file was kept as ") + file_name(recovery.set_aside) +
         QStringLiteral(" in the data folder.");
}

}  // namespace app
