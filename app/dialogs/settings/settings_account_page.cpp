// The sheet's Account page: who is signed in and how syncing stands, the sign-in, cancel, sync,
// sign-out and manage buttons, the profile (name and accepted terms) and the library's size.
// It keeps no account state: every flag is read from the controller again on each change.
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <string>

#include "cloud/sign_in/profile.h"
#include "dialogs/account_dialog.h"
#include "dialogs/settings/settings_dialog.h"
#include "platform/browser.h"
#include "seam/store.h"
#include "shell/guarded_connect.h"
#include "shell/library_size.h"
#include "shell/terms.h"
#include "system/diagnostics.h"
#include "widgets/press_cooldown.h"

namespace settings_dialog {

namespace {

const QString SYNC_KEY = QStringLiteral("sync");

QString q(const std::string& text) { return QString::fromStdString(text); }

// A meta value for the page; a store that fails to answer shows as one with nothing kept, so a
// broken library never keeps Settings from opening.
std::string read_or_empty(std::string (*read)(store::Store&), store::Store* store) {
  if (!store) return {};
  try {
    return read(*store);
  } catch (const std::exception&) {
    diagnostics::logger().exception("account page: meta read failed");
    return {};
  }
}

QLabel* label_of(QWidget* row, const char* object_name) {
  return row->findChild<QLabel*>(QLatin1String(object_name), Qt::FindDirectChildrenOnly);
}

}  // namespace

QString SettingsDialog::size_line(std::int64_t bytes) {
  if (bytes == 0) return QString();
  return QStringLiteral("Library size: ") + library_size::format_size(bytes);
}

QWidget* SettingsDialog::_build_account() {
  auto [page, layout] = _page();

  QWidget* account_row = _row(QString(), nullptr, {.subtitle = QString()});
  _account_line = label_of(account_row, "settingsTitle");
  _account_status = label_of(account_row, "settingsNote");

  _data_size = new QLabel();
  _data_size->setObjectName(QStringLiteral("settingsNote"));

  _size_timer = new QTimer(this);
  _size_timer->setInterval(2000);
  guarded::guarded_connect(_size_timer, &QTimer::timeout, this, [this] { _refresh_size(); });
  _size_timer->start();

  auto* buttons = new QWidget();
  auto* button_row = new QHBoxLayout(buttons);
  button_row->setContentsMargins(0, 10, 0, 10);
  button_row->setSpacing(8);
  _sign_in_btn = new QPushButton(QStringLiteral("Sign in with Google"));
  _sign_in_btn->setObjectName(QStringLiteral("primary"));
  _cancel_btn = new QPushButton(QStringLiteral("Cancel"));
  _sync_btn = new QPushButton(QStringLiteral("Sync now"));
  _sign_out_btn = new QPushButton(QStringLiteral("Sign out"));
  _manage_btn = new QPushButton(QStringLiteral("Manage account…"));
  // The controller is read at the click: the page never holds on to one that went away.
  auto on_cloud = [this](void (app::CloudApi::*call)()) {
    return [this, call] {
      if (_cloud) (_cloud.data()->*call)();
    };
  };
  guarded::guarded_connect(_sign_in_btn, &QPushButton::clicked, this, [this] {
    if (_cloud) _cloud->sign_in(QString());  // empty: the default method
  });
  guarded::guarded_connect(_cancel_btn, &QPushButton::clicked, this, on_cloud(&app::CloudApi::cancel_sign_in));
  guarded::guarded_connect(_sync_btn, &QPushButton::clicked, this, [this] { _sync_now(); });
  guarded::guarded_connect(_sign_out_btn, &QPushButton::clicked, this, on_cloud(&app::CloudApi::sign_out));
  guarded::guarded_connect(_manage_btn, &QPushButton::clicked, this, [this] { _open_manage_account(); });
  for (QPushButton* button : {_sign_in_btn, _cancel_btn, _sync_btn, _sign_out_btn, _manage_btn})
    button_row->addWidget(button);
  button_row->addStretch(1);

  layout->addWidget(_caption(QStringLiteral("Account & sync")));
  layout->addWidget(_group({account_row, buttons}));

  name_value = new QLabel();
  name_value->setObjectName(QStringLiteral("settingsTitle"));
  name_value->setTextInteractionFlags(Qt::TextSelectableByMouse);
  _name_row = _row(QStringLiteral("Name"), name_value);

  terms_button = new QPushButton(QStringLiteral("Read"));
  terms_button->setCursor(Qt::PointingHandCursor);
  guarded::guarded_connect(terms_button, &QPushButton::clicked, this, [this] { _open_terms(); });
  QWidget* terms_row = _row(QStringLiteral("Terms of service"), terms_button, {.subtitle = QString()});
  _terms_note = label_of(terms_row, "settingsNote");
  // The terms lie on the product's site: without one named the row only says what was accepted.
  if (terms::terms_url().empty()) terms_button->hide();

  _profile_caption = _caption(QStringLiteral("You"));
  layout->addSpacing(8);
  layout->addWidget(_profile_caption);
  layout->addWidget(_group({_name_row, terms_row}));
  layout->addWidget(_data_size);
  layout->addStretch(1);

  // Names, e-mails and the server's error texts are shown as written, never as markup.
  for (QLabel* label : page->findChildren<QLabel*>()) label->setTextFormat(Qt::PlainText);

  _refresh_size();
  _account_listener = guarded::guarded_connect(_cloud.data(), &app::CloudApi::state_changed, this,
                                               [this] { _refresh_account(); });
  // The dialog as context: the handler goes with the dialog, the name is read from the library.
  guarded::guarded_connect(_cloud.data(), &app::CloudApi::profile_changed, this,
                           [this](const QString&) { _refresh_account(); });
  _refresh_account();
  return page;
}

void SettingsDialog::_refresh_account() {
  if (!_cloud) return;
  const app::CloudApi& cloud = *_cloud;
  const bool signed_in = cloud.signed_in();
  const bool signing_in = cloud.signing_in();

  if (signed_in) {
    const QString email = cloud.email();
    _account_line->setText(email.isEmpty() ? QStringLiteral("Signed in") : QStringLiteral("Signed in as ") + email);
  } else if (signing_in) {
    _account_line->setText(QStringLiteral("Finish signing in in your browser."));
  } else {
    _account_line->setText(QStringLiteral("Sign in to keep your lists, tasks and preferences in sync across devices."));
  }

  QString status = cloud.status_text();
  if (!signed_in && !signing_in) {
    const QString error = cloud.error();
    if (!error.isEmpty()) status = error;
  }
  _account_status->setText(status);
  _account_status->setVisible(!status.isEmpty());

  _sign_in_btn->setVisible(!signed_in && !signing_in);
  _cancel_btn->setVisible(signing_in);
  _sync_btn->setVisible(signed_in);
  _sync_btn->setEnabled(!cloud.syncing() && press_cooldown::cooldown_left(SYNC_KEY) == 0);
  _sign_out_btn->setVisible(signed_in);
  _manage_btn->setVisible(signed_in);
  _manage_btn->setEnabled(!cloud.deleting());

  _refresh_profile();
}

void SettingsDialog::_refresh_profile() {
  if (!_cloud) return;
  store::Store* store = _cloud->store();
  const std::string name = read_or_empty(&profile::name, store);
  name_value->setText(name.empty() ? QStringLiteral("Not given yet") : q(name));
  _show_row(_name_row, _cloud->signed_in());
  const std::string accepted = read_or_empty(&terms::accepted_version, store);
  _terms_note->setText(accepted.empty()
                           ? QStringLiteral("The current version is %1.").arg(q(std::string(terms::TERMS_VERSION)))
                           : QStringLiteral("You accepted version %1.").arg(q(accepted)));
}

void SettingsDialog::_refresh_size() {
  const store::Store* store = _cloud ? _cloud->store() : nullptr;
  const std::int64_t bytes = store && !store->path().empty() ? library_size::library_size(store->path()) : 0;
  const QString line = size_line(bytes);
  _data_size->setText(line);
  _data_size->setVisible(!line.isEmpty());
}

void SettingsDialog::_refresh_sync_cooldown() {
  if (!_cloud || !_sync_btn) return;
  const int left = press_cooldown::cooldown_left(SYNC_KEY);
  _sync_btn->setEnabled(!_cloud->syncing() && left == 0);
  _sync_btn->setText(left > 0 ? QStringLiteral("Sync again in %1s").arg(left) : QStringLiteral("Sync now"));
}

void SettingsDialog::_sync_now() {
  press_cooldown::_press(SYNC_KEY);
  if (_cloud) _cloud->sync_now();
  _refresh_cooldowns();
}

void SettingsDialog::_open_terms() { browser::open(QUrl(q(terms::terms_url()))); }

void SettingsDialog::_open_manage_account() {
  if (!_cloud) return;
  // On the heap behind a guard: the settings sheet (its parent) may go while it runs.
  QPointer<dialogs::ManageAccountDialog> manage = new dialogs::ManageAccountDialog(this, *_cloud);
  manage->exec();
  delete manage.data();
}

}  // namespace settings_dialog
