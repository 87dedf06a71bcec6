// What the Settings sheet's tests share: the sheet opened over the test's window, and a spy on
// every signal the sheet declares.
#pragma once

#include <QMetaMethod>
#include <QSignalSpy>

#include <memory>
#include <vector>

#include "dialogs/settings/settings_dialog.h"
#include "tests/dialogs/dialog_test_support.h"

namespace settings_testing {

using settings_dialog::SettingsDialog;
using settings_dialog::SettingsOptions;

class SettingsSheet : public dialog_testing::SheetTest {
 protected:
  std::unique_ptr<SettingsDialog> open(SettingsOptions options = {}) {
    return std::make_unique<SettingsDialog>(&window, options);
  }
};

// Every signal the sheet declares, spied on.
inline std::vector<std::unique_ptr<QSignalSpy>> spy_all(SettingsDialog* dialog) {
  std::vector<std::unique_ptr<QSignalSpy>> spies;
  const QMetaObject& base = settings_dialog::SettingsDialogBase::staticMetaObject;
  for (int i = base.methodOffset(); i < base.methodCount(); ++i) {
    const QMetaMethod method = base.method(i);
    if (method.methodType() == QMetaMethod::Signal) spies.push_back(std::make_unique<QSignalSpy>(dialog, method));
  }
  return spies;
}

inline int emitted(const std::vector<std::unique_ptr<QSignalSpy>>& spies) {
  int total = 0;
  for (const auto& spy : spies) total += static_cast<int>(spy->count());
  return total;
}

}  // namespace settings_testing
