/*
 * Holds a painted check box's state: toggled follows real changes only, and a press emits clicked
 * after it.
 */
#include "dialogs/imports/verify_check.h"

#include <QCheckBox>

namespace dialogs {

VerifyCheck::VerifyCheck(QCheckBox* face, QObject* parent) : QObject(parent), face_(face) {}

void VerifyCheck::setChecked(bool checked) {
  if (checked == checked_) return;
  checked_ = checked;
  emit toggled(checked_);
}

void VerifyCheck::click() {
  toggle();
  emit clicked(checked_);
}

}  // namespace dialogs
