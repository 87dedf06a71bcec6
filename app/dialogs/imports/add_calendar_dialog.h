// The sheet in which a person pastes a calendar's address: for a new import, or as a new address
// for one already here (after the link was reset, say). The controller downloads while the sheet
// is open; the sheet shows the download as busy, closes once the calendar is in, keeps a failure
// inside so the address can be mended, and gives the download up when it is dismissed. The typed
// address is a credential: it goes to the controller only.
#pragma once

#include <QDialog>
#include <QMetaObject>
#include <QString>

#include <optional>

#include "seam/corebridge_json.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace imports {
class ImportsController;
}

namespace dialogs {

class AddCalendarDialog : public QDialog {
  Q_OBJECT
 public:
  // The dynamic property every such sheet carries, so the page can find a visible one without
  // knowing the class.
  static constexpr const char* PROPERTY = "addCalendarSheet";

  // Without `feed` the sheet adds an import; with it, it gives that import a new address.
  AddCalendarDialog(QWidget* parent, imports::ImportsController& controller,
                    std::optional<corebridge::Json> feed = std::nullopt);

  // Every way of closing passes here: a download this sheet started and that still runs is
  // given up, and the sheet stops hearing the controller.
  void done(int result) override;

  bool changes_address() const { return feed.has_value(); }

  void _submit();
  void _set_busy(bool busy);
  void _show_error(const QString& message);
  void _on_add_finished(const std::optional<QString>& error);
  void _on_url_finished(const QString& feed_id, const std::optional<QString>& error);
  void _finish(const std::optional<QString>& error);

  imports::ImportsController& controller;
  const std::optional<corebridge::Json> feed;
  QLineEdit* url = nullptr;
  QLabel* error = nullptr;
  QLabel* progress = nullptr;
  QPushButton* submit = nullptr;
  QPushButton* cancel_button = nullptr;

 private:
  std::optional<std::string> feed_id() const;

  bool _done = false;
  QMetaObject::Connection add_connection_;
  QMetaObject::Connection url_connection_;
};

}  // namespace dialogs
