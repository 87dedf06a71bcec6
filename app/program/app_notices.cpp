#include "program/app_notices.h"

#include <QApplication>
#include <QLabel>
#include <QPaintEvent>
#include <QPointer>
#include <QTimer>

#include <functional>

#include <iostream>
#include <ostream>

#include "cloud/config.h"
#include "library_core.hpp"
#include "look/theme.h"
#include "platform/display.h"
#include "rules/failure_cause.h"
#include "system/diagnostics.h"
#include "widgets/sheet.h"
#include "widgets/sheet_messages.h"

namespace app {

namespace {

constexpr int NOTICE_TEXT_WIDTH = 440;

QString file_name(const std::optional<std::filesystem::path>& path) {
  return path ? QString::fromStdString(path->filename().string()) : QString();
}

}  // namespace

bool _interactive() { return display::interactive(); }

namespace {

void write_line(std::ostream& err, const QString& title, const QString& text) {
  err << title.toStdString() << ": " << text.toStdString() << '\n' << std::flush;
}

// Runs `then` on the turn after what stands over `window` (its topmost sheet, else the window)
// has painted whole on the screen: the notice never shows over a window half painted.
class WhenDrawn : public QObject {
 public:
  WhenDrawn(QWidget* top, std::function<void()> then) : QObject(top), top_(top), then_(std::move(then)) {
    top->installEventFilter(this);
    // The whole of it, in one paint: at once when it is on the screen, else at its first exposure.
    top->update();
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == top_ && event->type() == QEvent::Paint && top_->rect() == static_cast<QPaintEvent*>(event)->rect()) {
      top_->removeEventFilter(this);
      QTimer::singleShot(0, this, [this] {
        const std::function<void()> then = std::move(then_);
        deleteLater();
        then();
      });
    }
    return false;
  }

 private:
  QWidget* top_;
  std::function<void()> then_;
};

}  // namespace

void _notice_to(std::ostream& err, const QString& title, const QString& text, bool critical) {
  // First and always: a notice that cannot open on screen has still been reported.
  write_line(err, title, text);
  if (!_interactive()) return;
  QMessageBox* box = _notice_box(title, text, critical);
  box->exec();
  delete box;
}

void _notice_over(QWidget* window, const QString& title, const QString& text) {
  if (!window || !window->isVisible()) {
    _notice(title, text);
    return;
  }
  write_line(std::cerr, title, text);
  if (!_interactive()) return;
  QPointer<QWidget> over = window;
  new WhenDrawn(sheet::owner(window)->window(), [over, title, text] {
    try {
      if (!over) return;
      QMessageBox* box = _notice_box(title, text, false, over);
      box->setAttribute(Qt::WA_DeleteOnClose);
      box->open();
    } catch (...) {
      diagnostics::logger().exception("uncaught exception");
    }
  });
}

QMessageBox* _notice_box(const QString& title, const QString& text, bool critical, QWidget* window) {
  // Before the application object there is no theme: the default one, so the box is in the
  // program's look and not Qt's.
  if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
      application && application->styleSheet().isEmpty())
    theme::apply_theme(application);
  // The title heads the text; an error wears the danger glyph on the application's icon.
  QMessageBox* box = sheet::message_box(window, critical ? QMessageBox::Critical : QMessageBox::NoIcon, title, title);
  // No window to hang under: a sheet all the same, never a window manager's title bar.
  if (!window) sheet::as_lone_sheet(box);
  sheet::set_plain_detail(box, text);
  // Wide enough for a data folder's path on one line: Qt's narrow box breaks paths at slashes.
  if (auto* detail = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
    detail->setMinimumWidth(NOTICE_TEXT_WIDTH);
  return box;
}

namespace {

QString shown(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

// Where a write failed for want of room or leave: the folder itself, or the folder the file or
// folder that could not be made goes in.
std::filesystem::path folder_at(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::is_directory(path, ec) ? path : path.parent_path();
}

QString disk_full_text(const std::filesystem::path& folder) {
  const QString where = folder.empty() ? QString() : QStringLiteral(" in ") + shown(folder);
  return QStringLiteral("Orvane couldn't write") + where + QStringLiteral(" because ") +
         failure_cause::words(failure_cause::Cause::disk_full) +
         QStringLiteral(". Free some space on that disk, then start Orvane again.");
}

// A file-system failure in a sentence of its own: the exception's text reads "filesystem
// error: …" with the path in brackets.
QString file_system_text(const std::filesystem::filesystem_error& e) {
  switch (failure_cause::of(e.code())) {
    case failure_cause::Cause::disk_full: return disk_full_text(folder_at(e.path1()));
    case failure_cause::Cause::not_writable:
      return QStringLiteral("The folder ") + shown(folder_at(e.path1())) +
             QStringLiteral(" can't be written. Check that you may read and write it and that its disk isn't "
                            "read-only, then start Orvane again.");
    default: break;
  }
  const QString cause = QString::fromStdString(e.code().message());
  if (e.path1().empty()) return QStringLiteral("Orvane couldn't find its data folder: ") + cause + QLatin1Char('.');
  return QStringLiteral("Orvane couldn't use ") + shown(e.path1()) + QStringLiteral(": ") + cause + QLatin1Char('.');
}

QString failure_sentence(const std::exception_ptr& failure, const std::optional<std::filesystem::path>& library) {
  const std::string message = diagnostics::what_of(failure);
  const std::filesystem::path folder = library ? library->parent_path() : std::filesystem::path();
  std::optional<int> core_kind;
  try {
    if (failure) std::rethrow_exception(failure);
  } catch (const std::filesystem::filesystem_error& e) {
    return file_system_text(e);
  } catch (const orvane_core::CoreException& e) {
    core_kind = e.kind();
  } catch (...) {
    // Any other failure is told in its own words, but for a full disk.
  }
  if (failure_cause::of(message) == failure_cause::Cause::disk_full) return disk_full_text(folder);
  // SQLite's own words ("unable to open database file") tell the person nothing they can act on.
  if (!folder.empty() && (core_kind == ORVANE_ERR_SQLITE || core_kind == ORVANE_ERR_IO))
    return QStringLiteral("Orvane couldn't open its library in ") + shown(folder) +
           QStringLiteral(". Check that the folder and the files in it are there and that you may read and write "
                          "them, then start Orvane again.");
  return QString::fromStdString(message);
}

}  // namespace

QString _start_failure_text(const std::exception_ptr& failure, const std::optional<std::filesystem::path>& library,
                            const QString& details) {
  QString text = failure_sentence(failure, library);
  text += QStringLiteral("\n\nYour data file was not changed.");
  if (!details.isEmpty()) text += QStringLiteral(" Details are in ") + details + QLatin1Char('.');
  return text;
}

void _notice(const QString& title, const QString& text, bool critical) { _notice_to(std::cerr, title, text, critical); }

QString _already_running_text() {
  // A copy without an account service holds a library of its own, no account's data.
  return QStringLiteral("Another copy of Orvane already has ") +
         (cloud::config::has_account_service() ? QStringLiteral("this account's data") : QStringLiteral("this library")) +
         QStringLiteral(" open, but it didn't come forward when asked. Switch to its window, or quit that copy and "
                        "start Orvane again.");
}

QString _recovery_title(const safety::Recovery& recovery) {
  return recovery.restored_from ? QStringLiteral("Library restored") : QStringLiteral("Orvane started with a new library");
}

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
