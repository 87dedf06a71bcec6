// What the main window knows of the first-run set-up sheet: a dialog over the window that
// reports each choice the moment it is made and writes nothing itself, and how it was left.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <string>

#include "system/prefs.h"

namespace views {

// A stored preference as text, or nothing; the sheet shows what it reads.
using MetaReader = std::function<std::optional<std::string>(const std::string& key)>;

class OnboardingSheetBase : public QDialog {
  Q_OBJECT
 public:
  using QDialog::QDialog;

  // Nothing while open; "done", "defaults" or "skipped" once left. Leaving accepts the dialog.
  virtual std::optional<std::string> outcome() const = 0;
  // Preferences another device changed (`keys`; empty: all): each step the person has not
  // touched here reads them again.
  virtual void refresh_from_store(const QStringList& keys) = 0;

 signals:
  void tahoe_changed(bool on);
  void theme_changed(const QString& theme_id);
  // The stored week start moved to the picked first day, its hour kept.
  void week_start_changed(const QString& value);
  void due_time_changed(const prefs::TimeOfDay& hm);
  void default_minutes_changed(int minutes);
  void push_days_changed(int days);
  void card_density_changed(const QString& density);
};

inline constexpr const char* OUTCOME_DONE = "done";
inline constexpr const char* OUTCOME_DEFAULTS = "defaults";
inline constexpr const char* OUTCOME_SKIPPED = "skipped";

}  // namespace views
