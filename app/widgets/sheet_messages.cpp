#include "widgets/sheet_messages.h"

#include <QPointer>

#include "widgets/sheet.h"

namespace sheet {

namespace {

bool& installed_marker() {
  static bool installed = false;
  return installed;
}

}  // namespace

Button message(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text, Buttons buttons,
               Button default_button) {
  // On the heap and guarded: a parent freed while the box runs its loop takes the box with it.
  QPointer<QMessageBox> box = new QMessageBox(icon, title, text, buttons, parent);
  // Messages carry typed text, error messages and paths: never rich text.
  box->setTextFormat(Qt::PlainText);
  if (default_button != QMessageBox::NoButton) box->setDefaultButton(default_button);
  as_sheet(box);
  const int result = box->exec();
  if (!box) return QMessageBox::NoButton;
  delete box.data();
  return static_cast<Button>(result);
}

Button information(QWidget* parent, const QString& title, const QString& text, Buttons buttons, Button default_button) {
  return message(parent, QMessageBox::Information, title, text, buttons, default_button);
}

Button warning(QWidget* parent, const QString& title, const QString& text, Buttons buttons, Button default_button) {
  return message(parent, QMessageBox::Warning, title, text, buttons, default_button);
}

Button critical(QWidget* parent, const QString& title, const QString& text, Buttons buttons, Button default_button) {
  return message(parent, QMessageBox::Critical, title, text, buttons, default_button);
}

Button question(QWidget* parent, const QString& title, const QString& text, Buttons buttons, Button default_button) {
  return message(parent, QMessageBox::Question, title, text, buttons, default_button);
}

void install_message_sheets() {
  bool& marker = installed_marker();
  if (marker) return;
  marker = true;
}

bool message_sheets_installed() { return installed_marker(); }

}  // namespace sheet
