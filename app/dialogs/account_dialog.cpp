/*
 * Asks the questions that come before deleting an account or unlinking a sign-in method, and runs
 * the sheet that starts those actions. The confirm functions block in their own event loop and
 * return a yes or no; ManageAccountDialog then calls the cloud controller. The sheet's display
 * flows one way: a button asks the controller to act, the controller emits state_changed, and
 * _refresh redraws from its current state. Any of these loops may outlive the sheet or its parent,
 * so objects are held through QPointer and checked before use.
 */
#include "dialogs/account_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "cloud/controller/cloud_api.h"
#include "cloud/sign_in/providers.h"
#include "dialogs/sheet_parts.h"
#include "look/theme.h"
#include "shell/guarded_connect.h"
#include "widgets/sheet_messages.h"

namespace dialogs {

// Speaks only of the cloud copy; _ask_continue adds the sentence about the data on this computer.
const QString DELETE_SUMMARY = QStringLiteral(
    "This permanently deletes your Orvane account and everything synced to it: lists, tasks, progress and "
    "settings, on every device you use. It can't be undone.");

namespace {

// A question box of the application's kind whose go-ahead button is `go_text`, Cancel the
// default; every text plain, since the method names come from the backend.
QMessageBox* question_box(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& detail,
                          const QString& go_text, QAbstractButton** go) {
  QMessageBox* box = sheet::choice_box(parent, icon, title, title, detail, {{go_text, QMessageBox::AcceptRole}});
  *go = box->buttons().front();
  // Cancel is added after *go has been taken, so that front() above can't pick it up as the
  // go-ahead button.
  box->setDefaultButton(box->addButton(QMessageBox::Cancel));
  return box;
}

// A weight of 0 leaves font-weight out altogether, so the label keeps the weight it would have
// anyway.
QString text_style(const QString& color, int size, int weight = 0) {
  QString style = QStringLiteral("color: %1; font-size: %2px;").arg(color).arg(size);
  if (weight > 0) style += QStringLiteral(" font-weight: %1;").arg(weight);
  return style;
}

}  // namespace

// Changes nothing by itself: a yes only leads on to DeleteConfirmDialog.
bool _ask_continue(QWidget* parent) {
  QAbstractButton* go = nullptr;
  QMessageBox* box = question_box(parent, QMessageBox::Warning, QStringLiteral("Delete your account?"),
                                  DELETE_SUMMARY + QStringLiteral("\n\nThe lists and tasks on this computer stay here."),
                                  QStringLiteral("Continue"), &go);
  return sheet::run_box(box, go);
}

// An accepted result comes from the delete button, which the tick box arms; Cancel rejects. An
// empty email drops the parentheses from the text instead of showing an empty pair.
DeleteConfirmDialog::DeleteConfirmDialog(QWidget* parent, const QString& email) : QDialog(parent) {
  QVBoxLayout* layout = frame_sheet(this, {.title = QStringLiteral("Delete account for good?"),
                                           .min_width = 440,
                                           .margins = {22, 20, 22, 18},
                                           .spacing = 12});
  layout->addWidget(plain_label(QStringLiteral("This is the last step"),
                                QStringLiteral("font-size: 18px; font-weight: 700;"), false));
  QString body = QStringLiteral("Your Orvane account");
  if (!email.isEmpty()) body += QStringLiteral(" (") + email + QLatin1Char(')');
  body += QStringLiteral(
      " and every list, task and setting synced to it will be deleted from the cloud, on all your devices. Orvane "
      "can't get it back for you.");
  layout->addWidget(plain_label(body, QString()));
  understand = new QCheckBox(QStringLiteral("I understand this can't be undone"));
  layout->addWidget(understand);

  auto* row = new QHBoxLayout;
  row->addStretch(1);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"));
  // Enter on the freshly opened sheet goes to Cancel, so a key pressed in haste doesn't delete
  // anything.
  cancel->setDefault(true);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  delete_button = new QPushButton(QStringLiteral("Delete account"));
  delete_button->setObjectName(QStringLiteral("danger"));
  // Has to match the unticked box: toggled fires only on a change, so it wouldn't set this first
  // state.
  delete_button->setEnabled(false);
  connect(delete_button, &QPushButton::clicked, this, &QDialog::accept);
  // The signal's bool goes straight to setEnabled, so taking the tick away disables the button
  // again.
  connect(understand, &QCheckBox::toggled, delete_button, &QPushButton::setEnabled);
  row->addWidget(cancel);
  row->addWidget(delete_button);
  layout->addLayout(row);
}

// The second sheet isn't even built unless the first question was answered with Continue.
bool confirm_account_deletion(QWidget* parent, const QString& email) {
  if (!_ask_continue(parent)) return false;
  // On the heap and guarded: a parent freed during the sheet's loop takes the sheet with it.
  QPointer<DeleteConfirmDialog> dialog = new DeleteConfirmDialog(parent, email);
  // The pointer is tested after exec() returns, when it is null if the sheet was freed during the
  // loop. Such an end counts as a no, and deleting the null pointer below does nothing.
  const bool accepted = dialog->exec() == QDialog::Accepted && dialog;
  delete dialog.data();
  return accepted;
}

// The first paragraph is the same in both cases. The second depends on comes_back: when true, it
// warns that signing in with `name` reconnects it to this account; when false, it says that the
// method becomes free for another account.
QString unlink_text(const QString& name, const QString& primary, bool comes_back) {
  const QString first = name + QStringLiteral(" will no longer sign in to this account. Sign in with ") + primary +
                        QStringLiteral(" from now on. Your lists and tasks stay.");
  const QString second =
      comes_back ? name + QStringLiteral(" uses the same email as ") + primary + QStringLiteral(", so signing in with ") +
                       name + QStringLiteral(" again connects it back to this account. To use ") + name +
                       QStringLiteral(" for another Orvane account, it needs a different email.")
                 : QStringLiteral("Afterwards that ") + name +
                       QStringLiteral(" sign-in is free: it can make a new Orvane account or be connected to another one.");
  return first + QStringLiteral("\n\n") + second;
}

bool confirm_unlink(QWidget* parent, const QString& name, const QString& primary, bool comes_back) {
  QAbstractButton* go = nullptr;
  QMessageBox* box = question_box(parent, QMessageBox::Question, QStringLiteral("Unlink ") + name + QLatin1Char('?'),
                                  unlink_text(name, primary, comes_back), QStringLiteral("Unlink"), &go);
  return sheet::run_box(box, go);
}

// Builds the widgets once, with the status texts left empty; _refresh fills them in and decides
// which buttons show. The controller is held by reference and has to outlive the sheet.
ManageAccountDialog::ManageAccountDialog(QWidget* parent, app::CloudApi& cloud) : QDialog(parent), _cloud(cloud) {
  QVBoxLayout* layout =
      frame_sheet(this, {.title = QStringLiteral("Manage account"), .min_width = 460, .margins = {22, 20, 22, 18}});
  const theme::ColorVars& c = theme::colors();
  const QString caption = text_style(c.TEXT_MUTED, 12, 700);
  const QString note = text_style(c.TEXT_MUTED, 12);
  layout->addWidget(plain_label(QStringLiteral("Manage account"), text_style(c.TEXT, 20, 700), false));
  _who = plain_label(QString(), text_style(c.TEXT, 14, 600), false);
  layout->addWidget(_who);
  layout->addWidget(plain_label(QStringLiteral("Ways to sign in"), caption, false));
  layout->addWidget(plain_label(
      QStringLiteral("Connect both and either one opens this same account. The primary one stays; the other can be "
                     "unlinked."),
      note));

  for (const cloud::providers::ProviderPtr& provider : cloud::providers::all_providers()) {
    auto* line = new QHBoxLayout;
    Row row{provider->id, plain_label(QString(), text_style(c.TEXT, 13), false),
            new QPushButton(QStringLiteral("Connect ") + provider->name), new QPushButton(QStringLiteral("Make primary")),
            new QPushButton(QStringLiteral("Unlink…"))};
    line->addWidget(row.status, 1);
    for (QPushButton* button : {row.connect, row.make_primary, row.unlink}) line->addWidget(button);
    layout->addLayout(line);
    // The lambdas run long after this loop, so they capture their own copy of the id and not the
    // local row.
    const QString id = provider->id;
    guarded::guarded_connect(row.connect, &QPushButton::clicked, this, [this, id] { _cloud.connect_provider(id); });
    guarded::guarded_connect(row.make_primary, &QPushButton::clicked, this, [this, id] { _cloud.make_primary(id); });
    guarded::guarded_connect(row.unlink, &QPushButton::clicked, this, [this, id] { _unlink(id); });
    // The copy in the vector shares the widget pointers with the local row, so _refresh reaches
    // the same label and buttons.
    _connection_rows.push_back(row);
  }

  layout->addSpacing(10);
  layout->addWidget(plain_label(QStringLiteral("Delete account"), caption, false));
  layout->addWidget(plain_label(
      QStringLiteral("Permanently removes your account and everything synced to it. The lists and tasks on this "
                     "computer stay here. You will be asked to confirm more than once."),
      note));
  auto* delete_row = new QHBoxLayout;
  delete_button = new QPushButton(QStringLiteral("Delete account…"));
  delete_row->addWidget(delete_button);
  delete_row->addStretch(1);
  layout->addLayout(delete_row);
  guarded::guarded_connect(delete_button, &QPushButton::clicked, this, [this] { _delete(); });
  layout->addStretch(1);

  auto* footer = new QHBoxLayout;
  footer->addStretch(1);
  done_button = new QPushButton(QStringLiteral("Done"));
  done_button->setObjectName(QStringLiteral("primary"));
  connect(done_button, &QPushButton::clicked, this, &QDialog::accept);
  footer->addWidget(done_button);
  layout->addLayout(footer);

  // Connected before the first _refresh on purpose. If that call finishes the sheet, done() needs
  // this handle to cut the connection; connected afterwards, a finished sheet would go on
  // following the controller.
  _following = guarded::guarded_connect(&_cloud, &app::CloudApi::state_changed, this, &ManageAccountDialog::_refresh);
  // Needs the rows, _who and delete_button in place. With nobody signed in it accepts the sheet
  // right here, which sets _finished through done() and skips the load below.
  _refresh();
  // The methods are read afresh for every opening; their answer redraws the rows.
  if (!_finished) _cloud.load_connections();
}

// The pointer leads into _connection_rows, which is filled in the constructor and not changed
// later, so it holds for the life of the sheet.
const ManageAccountDialog::Row* ManageAccountDialog::row(const QString& provider_id) const {
  for (const Row& row : _connection_rows)
    if (row.id == provider_id) return &row;
  return nullptr;
}

// Without this test, a sheet accepted in its constructor would be shown and wait for a second
// closing. It also means that a sheet once closed can't be run again.
int ManageAccountDialog::exec() {
  if (_finished) return result();
  return QDialog::exec();
}

// accept(), reject() and the window's close button all end up here, so this one place covers each
// way of closing.
void ManageAccountDialog::done(int result) {
  // A closed sheet follows the controller no more, even while the object lives on.
  QObject::disconnect(_following);
  // Set before the base call, so that code run by its finished signals already sees the sheet as
  // closed.
  _finished = true;
  QDialog::done(result);
}

// Runs on every state_changed, so it sets each text, visibility and enabled state afresh and
// relies on nothing from the previous run.
void ManageAccountDialog::_refresh() {
  if (!_cloud.signed_in()) {
    accept();
    return;
  }
  const QString email = _cloud.email();
  _who->setText(email.isEmpty() ? QStringLiteral("Signed in") : QStringLiteral("Signed in as ") + email);
  // Any one of these operations disables all the action buttons, so a second can't be started from
  // this sheet while it runs. Done stays usable.
  const bool busy = _cloud.signing_in() || _cloud.deleting() || _cloud.changing_sign_ins();
  const QString primary = _cloud.primary_provider();
  const QSet<QString> connected = _cloud.connected();
  for (const Row& row : _connection_rows) {
    const bool linked = connected.contains(row.id);
    // While the primary is unknown no row counts as secondary, so neither "Make primary" nor
    // "Unlink" is offered.
    const bool secondary = linked && !primary.isEmpty() && row.id != primary;
    const QString name = cloud::providers::shown_name(row.id);
    row.status->setText(!linked          ? name + QStringLiteral(": not connected")
                        : row.id == primary ? name + QStringLiteral(": connected, primary")
                                            : name + QStringLiteral(": connected"));
    row.connect->setVisible(!linked);
    row.make_primary->setVisible(secondary);
    // The count guards the last way in. If only B is connected while the primary is given as A, B
    // counts as secondary and may be made primary, but it can't be unlinked.
    row.unlink->setVisible(secondary && connected.size() > 1);
    for (QPushButton* button : {row.connect, row.make_primary, row.unlink}) button->setEnabled(!busy);
  }
  delete_button->setEnabled(!busy);
}

// Reads the primary again at the click instead of relying on which buttons the last redraw showed.
void ManageAccountDialog::_unlink(const QString& provider_id) {
  const QString primary = _cloud.primary_provider();
  if (primary.isEmpty() || primary == provider_id) return;  // the primary method is never unlinked
  const std::optional<cloud::SignIns> loaded = _cloud.sign_ins();
  // Sign-ins that aren't loaded count as not coming back, which selects the other wording of the
  // question.
  const bool comes_back = loaded && loaded->comes_back(provider_id);
  // The question runs its own loop: the sheet may be freed with its window meanwhile.
  QPointer<ManageAccountDialog> self = this;
  const bool go = confirm_unlink(this, cloud::providers::shown_name(provider_id),
                                 cloud::providers::shown_name(primary), comes_back);
  // self has to be tested before _cloud is touched: _cloud is a member, and reading it through a
  // freed sheet would be undefined.
  if (go && self) _cloud.unlink_provider(provider_id);
}

// Nothing here closes the sheet. Once the controller reports that nobody is signed in, _refresh
// accepts it; until then the sheet stays open.
void ManageAccountDialog::_delete() {
  QPointer<ManageAccountDialog> self = this;
  const bool go = confirm_account_deletion(this, _cloud.email());
  if (go && self) _cloud.delete_account();
}

}  // namespace dialogs
