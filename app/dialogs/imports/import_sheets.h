// The Imports page's sheets in the running application: the address sheet, the rename sheet,
// the link sheet and the Verify dates review, each run modally and read as it closes.
#pragma once

#include "imports/import_sheets.h"

namespace dialogs {

class ImportSheets : public import_sheets::ImportSheets {
 public:
  bool add_calendar(QWidget* parent, imports::ImportsController& controller,
                    const std::optional<corebridge::Json>& feed) override;
  std::optional<std::string> rename(QWidget* parent, const std::string& name) override;
  std::optional<import_sheets::LinkOutcome> link(QWidget* parent, const import_sheets::LinkRequest& request) override;
  std::optional<import_sheets::Moves> verify(QWidget* parent, const imports::VerifyReport& report) override;
};

}  // namespace dialogs
