// The check box of a Verify dates row as its row paints it: a sheet holds up to 300 of them,
// and as widgets each would be styled, laid out and walked at every paint of the sheet. It holds
// the state and answers as a check box does; the row draws it with the sheet's one hidden face
// check box, in the application's look, and takes Tab, Space and clicks for it.
#pragma once

#include <QCheckBox>
#include <QCursor>
#include <QObject>
#include <QPointer>
#include <QString>

namespace dialogs {

class VerifyCheck : public QObject {
  Q_OBJECT
 public:
  // `face` is drawn for it and gives its size; it is not owned and may go first.
  explicit VerifyCheck(QCheckBox* face, QObject* parent = nullptr);

  bool isChecked() const { return checked_; }
  // Emits toggled when the state changes.
  void setChecked(bool checked);
  void toggle() { setChecked(!checked_); }
  // As a press: toggles, then emits clicked.
  void click();

  QString accessibleName() const { return name_; }
  void setAccessibleName(const QString& name) { name_ = name; }
  // The pointer over the box.
  QCursor cursor() const { return cursor_; }
  void setCursor(const QCursor& cursor) { cursor_ = cursor; }

  QCheckBox* face() const { return face_; }

 signals:
  void toggled(bool checked);
  void clicked(bool checked);

 private:
  QPointer<QCheckBox> face_;
  bool checked_ = false;
  QString name_;
  QCursor cursor_;
};

}  // namespace dialogs
