/*
 * Takes an address, hands it to the controller and stays open until the controller reports the
 * outcome by signal. _submit() starts the download and makes the sheet busy; the two finished
 * handlers drop reports meant for others and pass the rest to _finish(), which either shows the
 * failure for another try or accepts. Whether `feed` is set decides the wording, the controller
 * call and which signal counts. A dismissal in between goes through done(), which cancels the
 * running download.
 */
#include "dialogs/imports/add_calendar_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "cloud/config.h"
#include "core/binding/library_core.hpp"
#include "dialogs/sheet_parts.h"
#include "imports/imports_controller.h"
#include "rules/imports_texts.h"
#include "shell/guarded_connect.h"
#include "widgets/forms/field_chrome.h"
#include "widgets/imports/imports_parts.h"

namespace dialogs {

namespace {

QString host_line(const corebridge::Json& feed) {
  QString host = imports_view::text(feed, "host");
  if (host.isEmpty()) host = QStringLiteral("unknown host");
  return QStringLiteral(
             "Paste the new link, for example after resetting it in Canvas. Your links and tasks stay. Now: ") +
         host + QLatin1Char('.');
}

}  // namespace

// The record is moved into the member, so the body must read `feed`; `feed_` still holds a value,
// but one that has been moved from.
AddCalendarDialog::AddCalendarDialog(QWidget* parent, imports::ImportsController& controller_,
                                     std::optional<corebridge::Json> feed_)
    : QDialog(parent), controller(controller_), feed(std::move(feed_)) {
  const bool change = feed.has_value();
  QVBoxLayout* layout = frame_sheet(
      this, {.title = change ? QStringLiteral("Change calendar address") : QStringLiteral("Add calendar"),
             .min_width = 520,
             .spacing = 12});
  setProperty(PROPERTY, true);
  layout->addWidget(_heading(change ? QStringLiteral("Change calendar address") : QStringLiteral("Add a calendar")));
  if (change) layout->addWidget(_muted(host_line(*feed)));
  layout->addWidget(_muted(imports_view::WHERE_IS_THE_LINK));

  url = new QLineEdit;
  url->setPlaceholderText(QStringLiteral("https://yourschool.instructure.com/feeds/calendars/user_\u2026.ics"));
  url->setMinimumHeight(fields::FIELD_HEIGHT + 4);
  layout->addWidget(url);
  layout->addWidget(_muted(imports_view::secret_note(cloud::config::has_account_service()), 12));
  error = imports_view::_error_label();
  layout->addWidget(error);
  progress = _muted(QString(), 12);
  progress->hide();
  layout->addWidget(progress);
  // Wrapped lines are measured narrower than they end up: the spare height goes above the buttons.
  layout->addStretch(1);

  QHBoxLayout* footer = _footer(this, [this] { _submit(); },
                                {.accept_text = change ? QStringLiteral("Change") : QStringLiteral("Add")});
  cancel_button = footer_cancel(footer);
  layout->addLayout(footer);
  // Found by object name among the sheet's children, so the footer has to be in the sheet first.
  // _set_busy() and done() use the pointer without a check.
  submit = findChild<QPushButton*>(QStringLiteral("primary"));

  // A failure message goes away as soon as the address is edited.
  connect(url, &QLineEdit::textChanged, error, &QWidget::hide);
  // The connections are kept so that done() can cut them: a closed sheet may still exist while the
  // controller goes on reporting.
  add_connection_ =
      guarded::guarded_connect(&controller, &imports::ImportsController::add_finished, this,
                               [this](const std::optional<QString>& e) { _on_add_finished(e); });
  url_connection_ = guarded::guarded_connect(
      &controller, &imports::ImportsController::url_finished, this,
      [this](const QString& id, const std::optional<QString>& e) { _on_url_finished(id, e); });
  url->setFocus();
}

// Nothing stands for a new import. Callers that dereference the result must know that `feed` is
// set.
std::optional<std::string> AddCalendarDialog::feed_id() const {
  if (!feed) return std::nullopt;
  return imports_view::text(*feed, "id").toStdString();
}

void AddCalendarDialog::_submit() {
  const QString address = url->text().trimmed();
  if (address.isEmpty()) {
    _show_error(QStringLiteral("Paste the calendar's address first."));
    return;
  }
  // An address the controller refuses outright is shown here, before the sheet turns busy, so no
  // download is left to cancel.
  try {
    if (feed) controller.change_url(*feed_id(), address.toStdString());
    else controller.add(address.toStdString());
  } catch (const orvane_core::ValueError& e) {
    _show_error(QString::fromUtf8(e.what()));
    return;
  }
  _set_busy(true);
}

void AddCalendarDialog::_set_busy(bool busy) {
  // While it downloads the keyboard waits on the sheet itself: a disabled field would pass it on
  // to Cancel, where a second Return would cancel what the first started.
  if (busy && (focusWidget() == url || focusWidget() == submit)) setFocus(Qt::OtherFocusReason);
  // The disabled button is also the mark of a running download: done() reads it to decide whether
  // to cancel.
  submit->setEnabled(!busy);
  url->setEnabled(!busy);
  progress->setText(QStringLiteral("Downloading the calendar\u2026"));
  progress->setVisible(busy);
}

void AddCalendarDialog::_show_error(const QString& message) {
  error->setText(message);
  error->show();
  // Every refusal leaves the keyboard in the address, ready to be typed over.
  url->setFocus(Qt::OtherFocusReason);
  url->selectAll();
}

// This signal carries no id, so the sheet's mode decides: a sheet that changes an address ignores
// it, and so does one no longer visible.
void AddCalendarDialog::_on_add_finished(const std::optional<QString>& e) {
  if (feed || !isVisible()) return;
  _finish(e);
}

// Reports name the import they belong to, and one about another import must not close this sheet.
// The check of `feed` comes first because *feed_id() needs it.
void AddCalendarDialog::_on_url_finished(const QString& id, const std::optional<QString>& e) {
  if (!feed || !isVisible() || id.toStdString() != *feed_id()) return;
  _finish(e);
}

// An empty error text counts as success, like none. The fields are enabled first because a
// disabled address field could not take the focus _show_error() gives it.
void AddCalendarDialog::_finish(const std::optional<QString>& e) {
  _set_busy(false);
  if (e && !e->isEmpty()) {
    _show_error(*e);
    return;
  }
  // Set before accept(), which runs done() at once, so that a finished download is not taken for
  // one to cancel.
  _done = true;
  accept();
}

void AddCalendarDialog::done(int result) {
  // Still busy and not finished means the person dismissed the sheet during a download. The id
  // tells the controller which import to stop; none means the new one.
  if (!_done && !submit->isEnabled()) {
    controller.cancel(feed_id());
    _set_busy(false);
  }
  // Either may be gone already; a failed disconnect changes nothing.
  QObject::disconnect(add_connection_);
  QObject::disconnect(url_connection_);
  QDialog::done(result);
}

}  // namespace dialogs
