// The start-up notices: boxes with plain text, built as the start-up builds them without a window.
#include <QMessageBox>
#include <QVBoxLayout>

#include "library_core.hpp"
#include "program/app_notices.h"
#include "tests/screenshots/screenshot_states.h"

namespace shots {

namespace {

QWidget* notice(bool critical, const QString& title, const QString& text) {
  // A grab leaves a top-level's style-sheet background out, so the box sits on a backdrop that
  // paints the dark ground the window shows.
  auto* backdrop = new Backdrop;
  QMessageBox* box = app::_notice_box(title, text, critical);
  // Passing Qt::Widget clears the box's window flags, so it becomes an ordinary child drawn inside
  // the backdrop and is deleted with it. Left a window, it would not be part of the backdrop's
  // picture.
  box->setParent(backdrop, Qt::Widget);
  auto* layout = new QVBoxLayout(backdrop);
  layout->setContentsMargins(0, 0, 0, 0);
  // Ties the backdrop to the layout's size hint, so with no margins the picture is just as large
  // as the box.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  layout->addWidget(box);
  return backdrop;
}

}  // namespace

void add_startup_states(Registry& states) {
  states.push_back({"startup-already-running", false, [] {
                      return notice(false, QStringLiteral("Orvane is already running"), app::_already_running_text());
                    }});
  states.push_back({"startup-failed", false, [] {
                      // Wraps the error as a caught one would arrive, without a throw: the text
                      // function takes an exception pointer.
                      const auto failure = std::make_exception_ptr(
                          orvane_core::RuntimeError(ORVANE_ERR_SQLITE, "sqlite: unable to open database file"));
                      return notice(true, QStringLiteral("Orvane couldn't start"),
                                    app::_start_failure_text(failure, "/home/ada/.local/share/Orvane/velora.db",
                                                             "/home/ada/.local/share/Orvane/logs/orvane.log"));
                    }});
  states.push_back({"startup-library-restored", false, [] {
                      // With a second path the notice tells of a backup that was put back.
                      const safety::Recovery recovery{"/home/ada/.local/share/Orvane/velora.db.damaged-20250304-091500",
                                                      "/home/ada/.local/share/Orvane/backups/velora-2025-03-03.db"};
                      return notice(false, app::_recovery_title(recovery), app::_explain_recovery(recovery));
                    }});
  states.push_back({"startup-new-library", false, [] {
                      // The same damaged file but std::nullopt for the backup, which leads the two
                      // text functions to the new-library wording.
                      const safety::Recovery recovery{"/home/ada/.local/share/Orvane/velora.db.damaged-20250304-091500",
                                                      std::nullopt};
                      return notice(false, app::_recovery_title(recovery), app::_explain_recovery(recovery));
                    }});
}

}  // namespace shots
