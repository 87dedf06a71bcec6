// What the main window knows of the settings sheet: what it opens with, the changes it reports
// and the three calls the window makes on it. The sheet writes no preference itself; every
// change leaves it as a signal that the window carries out through its setters.
#pragma once

#include <QDialog>
#include <QString>
#include <QVariantMap>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "seam/models.h"
#include "system/prefs.h"

namespace settings_dialog {

// Everything the sheet opens with; the texts are tidied again by the sheet.
struct SettingsOptions {
  std::vector<models::Genre> genres;
  std::string theme_id;
  std::optional<std::set<std::string>> hidden_board_lists{};
  std::optional<std::set<std::string>> week_excluded_lists{};
  bool show_stats_bar = true;
  int default_minutes = prefs::DEFAULT_MINUTES;
  int push_days = prefs::PUSH_DEFAULT;
  prefs::TimeOfDay due_time = prefs::DUE_TIME_DEFAULT;
  std::string week_start = std::string(prefs::WEEK_START_DEFAULT);
  std::optional<bool> tahoe_look{};  // nothing: the look in force
  std::optional<bool> dock_rings{};
  bool desktop_notifications = false;
  std::string board_layout = std::string(prefs::BOARD_LAYOUT_DEFAULT);
  bool compact_header = false;
  std::string card_density = std::string(prefs::CARD_DENSITY_RELAXED);
  std::string home_view = std::string(prefs::HOME_VIEW_DEFAULT);
  std::optional<std::string> search_shortcut{};
  std::optional<std::map<std::string, std::string>> taken_keys{};  // portable key text to command
  QObject* cloud = nullptr;  // the Account tab shows only with one
};

// Device settings applied behind the open sheet, shown on its controls without a signal.
struct DeviceSettingsShown {
  bool tahoe_look = false;
  bool dock_rings = true;
  bool desktop_notifications = false;
  std::string board_layout = std::string(prefs::BOARD_LAYOUT_DEFAULT);
  bool compact_header = false;
  std::string card_density = std::string(prefs::CARD_DENSITY_RELAXED);
  std::string home_view = std::string(prefs::HOME_VIEW_DEFAULT);
  std::string search_shortcut;
};

class SettingsDialogBase : public QDialog {
  Q_OBJECT
 public:
  using QDialog::QDialog;

  // Shows imported settings on the controls with their signals blocked; emits nothing.
  virtual void show_device_settings(const DeviceSettingsShown& shown) = 0;
  // The look changed behind the sheet: its corners, panels and own sheet follow.
  virtual void refresh_look() = 0;
  // Accept, reject and Esc pass here; the real sheet lets go of its account listener first.
  void done(int result) override { QDialog::done(result); }

 signals:
  void board_layout_changed(const QString& mode);
  void board_visibility_changed(const QString& genre_id, bool on_board);
  void card_density_changed(const QString& density);
  void check_updates_requested();
  void compact_header_changed(bool on);
  void default_minutes_changed(int minutes);
  void desktop_notifications_changed(bool on);
  void dock_rings_changed(bool on);
  void due_time_changed(int hour, int minute);
  void export_backup_requested();
  void export_readable_requested();
  void import_backup_requested();
  void export_settings_requested();
  void import_settings_requested();
  void reveal_data_requested();
  // One entry: "name" with the trimmed new name, or "color" with the picked colour.
  void genre_changed(const QString& genre_id, const QVariantMap& values);
  void home_view_changed(const QString& view);
  void imports_requested();
  void onboarding_requested();
  void push_days_changed(int days);
  void search_shortcut_changed(const QString& keys);
  void shortcuts_requested();
  void stats_bar_changed(bool visible);
  void tahoe_changed(bool on);
  void theme_changed(const QString& theme_id);
  void week_count_changed(const QString& genre_id, bool in_week);
  void week_start_changed(const QString& week_start);
};

}  // namespace settings_dialog
