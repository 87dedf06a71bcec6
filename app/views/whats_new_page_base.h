// What the main window knows of the What's new page: a page of its stack filled with the
// releases since the version last seen, left with Continue.
#pragma once

#include <QWidget>

#include <optional>
#include <string>
#include <vector>

#include "shell/whats_new.h"

namespace views {

class WhatsNewPageBase : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;

  // `notes` newest first; `since` the version last seen here, or nothing.
  virtual void set_notes(const std::vector<release_notes::Release>& notes, const std::optional<std::string>& since) = 0;
  // The keyboard focus to Continue.
  virtual void focus_primary() = 0;

 signals:
  void continued();
};

}  // namespace views
