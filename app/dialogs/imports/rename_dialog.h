// The small sheet that asks for a calendar import's new name. It only collects the text: the
// caller reads value() after an Accepted end.
#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;

namespace dialogs {

class RenameDialog : public QDialog {
  Q_OBJECT
 public:
  RenameDialog(QWidget* parent, const QString& name);

  // The field's text without surrounding white space.
  QString value() const;
  // Closes only over a name that is not blank.
  void _accept();

  QLineEdit* name = nullptr;
};

}  // namespace dialogs
