// The three start-up notices: parentless boxes with plain text, as the start-up shows them.
#include <QMessageBox>
#include <QVBoxLayout>

#include "program/app_notices.h"
#include "tests/screenshots/screenshot_states.h"

namespace shots {

namespace {

QWidget* notice(QMessageBox::Icon icon, const QString& title, const QString& text) {
  // A grab leaves a top-level's style-sheet background out, so the box sits on a backdrop that
  // paints the dark ground the window shows.
  auto* backdrop = new Backdrop;
  auto* box = new QMessageBox(icon, title, text, QMessageBox::Ok);
  box->setTextFormat(Qt::PlainText);
  box->setParent(backdrop, Qt::Widget);
  auto* layout = new QVBoxLayout(backdrop);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  layout->addWidget(box);
  return backdrop;
}

}  // namespace

void add_startup_states(Registry& states) {
  states.push_back({"startup-already-running", false, [] {
                      return notice(QMessageBox::Warning, QStringLiteral("Orvane is already running"),
                                    QStringLiteral("Another Orvane window is already open for this account's data. "
                                                   "Switch to it instead of starting a second copy."));
                    }});
  states.push_back({"startup-failed", false, [] {
                      return notice(QMessageBox::Critical, QStringLiteral("Orvane couldn't start"),
                                    QStringLiteral("sqlite: unable to open database file\n\nYour data file was not "
                                                   "changed. Details are in "
                                                   "/home/ada/.local/share/Orvane/logs/orvane.log."));
                    }});
  states.push_back({"startup-library-restored", false, [] {
                      const safety::Recovery recovery{"/home/ada/.local/share/Orvane/velora.db.damaged-20250304-091500",
                                                      "/home/ada/.local/share/Orvane/backups/velora-2025-03-03.db"};
                      return notice(QMessageBox::Warning, QStringLiteral("Library restored"),
                                    app::_explain_recovery(recovery));
                    }});
}

}  // namespace shots
