// The account's own sheets: the questions asked before the account is deleted (two, the last
// armed by a tick box) or a sign-in method unlinked, and the "Manage account" sheet that shows
// who is signed in and the sign-in methods, and acts through the cloud controller. The
// questions touch neither the store nor the cloud; the caller acts on their answer.
#pragma once

#include <QDialog>
#include <QMetaObject>
#include <QString>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;

namespace app {
class CloudApi;
}

namespace dialogs {

extern const QString DELETE_SUMMARY;

// "Delete your account?": true only when "Continue" closed the box.
bool _ask_continue(QWidget* parent);

// The final step: "Delete account" stays disabled until `understand` is ticked. The e-mail is
// shown in the body and not kept.
class DeleteConfirmDialog : public QDialog {
  Q_OBJECT
 public:
  explicit DeleteConfirmDialog(QWidget* parent, const QString& email = {});

  QCheckBox* understand;
  QPushButton* delete_button;
};

// Both questions in turn; true only when the person went through both.
bool confirm_account_deletion(QWidget* parent, const QString& email = {});

// What unlinking `name` does, while `primary` stays; `comes_back` when it would link itself back.
QString unlink_text(const QString& name, const QString& primary, bool comes_back);
// "Unlink <name>?": true only when "Unlink" closed the box.
bool confirm_unlink(QWidget* parent, const QString& name, const QString& primary, bool comes_back = false);

// The "Manage account" sheet. It keeps no copy of the account: every state_changed of the
// controller redraws it, until it closes; it closes itself (accepted) once nobody is signed in.
class ManageAccountDialog : public QDialog {
  Q_OBJECT
 public:
  ManageAccountDialog(QWidget* parent, app::CloudApi& cloud);

  // A sheet that has already finished (nobody was signed in as it was built) answers its
  // result at once, unshown.
  int exec() override;
  void done(int result) override;

  void _refresh();
  void _unlink(const QString& provider_id);
  void _delete();

  struct Row {
    QString id;
    QLabel* status;
    QPushButton* connect;
    QPushButton* make_primary;
    QPushButton* unlink;
  };
  // One row per offered method, in the order they are offered, built once.
  const std::vector<Row>& rows() const { return _connection_rows; }
  // The row of a method; nullptr for one that has none.
  const Row* row(const QString& provider_id) const;
  QLabel* who() const { return _who; }

  QPushButton* delete_button;
  QPushButton* done_button;

 private:
  app::CloudApi& _cloud;
  QLabel* _who;
  std::vector<Row> _connection_rows;
  QMetaObject::Connection _following;
  bool _finished = false;
};

}  // namespace dialogs
