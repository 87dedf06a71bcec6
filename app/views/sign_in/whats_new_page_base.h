// What the main window knows of the What's new page: a gate page of its stack filled with the
// releases since the version last seen, left with Continue. The keyboard lands through the
// frame's focus_primary.
#pragma once

#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "updates/release_notes.h"
#include "views/sign_in/gate_page.h"

namespace views {

class WhatsNewPageBase : public GatePage {
  Q_OBJECT
 public:
  explicit WhatsNewPageBase(QWidget* parent = nullptr, int card_width = GatePage::CARD_WIDTH,
                            const QString& sheet = gate_page::page_sheet())
      : GatePage(parent, card_width, sheet) {}

  // `notes` newest first; `since` the version last seen here, or nothing.
  virtual void set_notes(const std::vector<release_notes::ReleaseNote>& notes, const std::optional<std::string>& since) = 0;

 signals:
  void continued();
};

}  // namespace views
