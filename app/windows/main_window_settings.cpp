// Settings: the sheet opens with the values in force, each of its changes runs through the
// window's own setter, and the window takes in what it changed once it has closed.
#include <QPointer>

#include "dialogs/settings_dialog_base.h"
#include "look/theme.h"
#include "shell/guarded_connect.h"
#include "system/prefs.h"
#include "widgets/shortcuts_dialog.h"
#include "windows/main_window.h"
#include "windows/main_window_parts.h"

namespace main_window {

void MainWindow::open_settings() {
  using settings_dialog::SettingsDialogBase;
  auto meta = [this](std::string_view key) { return store_.get_meta(std::string(key)); };

  settings_dialog::SettingsOptions options;
  options.theme_id = meta("theme").value_or("");
  if (options.theme_id.empty()) options.theme_id = "moonlight";
  options.hidden_board_lists = _hidden_board_lists();
  options.week_excluded_lists = _week_excluded_lists();
  options.genres = store_.genres();
  options.show_stats_bar = show_stats_bar_;
  options.default_minutes = prefs::default_minutes(meta("default_minutes"));
  options.push_days = prefs::push_days(meta("push_days"));
  options.due_time = prefs::due_time(meta("due_time"));
  options.week_start = prefs::week_start(meta("week_start"));
  options.tahoe_look = theme::tahoe();
  options.dock_rings = prefs::dock_rings(meta(prefs::DOCK_RINGS_KEY));
  options.desktop_notifications = prefs::desktop_notifications(meta(prefs::DESKTOP_NOTIFICATIONS_KEY));
  options.board_layout = board_->layout_mode();
  // As the header shows it: a value synced in since may not have reached it.
  options.compact_header = overview_->compact();
  options.card_density = prefs::card_density(meta(prefs::CARD_DENSITY_KEY));
  options.home_view = prefs::home_view(meta(prefs::HOME_VIEW_KEY));
  options.search_shortcut = prefs::search_shortcut(meta(prefs::SEARCH_SHORTCUT_KEY));
  options.taken_keys = taken_keys();
  options.cloud = cloud_;

  QPointer<SettingsDialogBase> dialog = parts_->settings_dialog(this, options);
  SettingsDialogBase* d = dialog.data();
  using guarded::guarded_connect;
  guarded_connect(d, &SettingsDialogBase::home_view_changed, this,
                  [this](const QString& view) { set_home_view(view.toStdString()); });
  guarded_connect(d, &SettingsDialogBase::search_shortcut_changed, this,
                  [this](const QString& keys) { (void)set_search_shortcut(keys.toStdString()); });
  guarded_connect(d, &SettingsDialogBase::compact_header_changed, this, [this](bool on) { set_compact_header(on); });
  guarded_connect(d, &SettingsDialogBase::card_density_changed, this,
                  [this](const QString& density) { set_card_density(density.toStdString()); });
  guarded_connect(d, &SettingsDialogBase::board_layout_changed, this,
                  [this](const QString& mode) { set_board_layout(mode.toStdString()); });
  guarded_connect(d, &SettingsDialogBase::dock_rings_changed, this, [this](bool on) { set_dock_rings(on); });
  guarded_connect(d, &SettingsDialogBase::desktop_notifications_changed, this, [this](bool on) {
    // Read by the reminders at their next pass; nothing else follows.
    _save_setting(std::string(prefs::DESKTOP_NOTIFICATIONS_KEY), on ? std::string("1") : std::string("0"));
  });
  guarded_connect(d, &SettingsDialogBase::theme_changed, this,
                  [this](const QString& theme_id) { apply_theme_id(theme_id.toStdString()); });
  guarded_connect(d, &SettingsDialogBase::tahoe_changed, this, [this, dialog](bool on) { set_tahoe_look(on, dialog); });
  guarded_connect(d, &SettingsDialogBase::genre_changed, this, [this](const QString& id, const QVariantMap& values) {
    _settings_genre_changed(id.toStdString(), values);
  });
  guarded_connect(d, &SettingsDialogBase::board_visibility_changed, this,
                  [this](const QString& id, bool on_board) { _set_board_visibility(id.toStdString(), on_board); });
  guarded_connect(d, &SettingsDialogBase::week_count_changed, this,
                  [this](const QString& id, bool in_week) { _set_week_count(id.toStdString(), in_week); });
  guarded_connect(d, &SettingsDialogBase::stats_bar_changed, this, [this](bool visible) { _set_stats_bar(visible); });
  guarded_connect(d, &SettingsDialogBase::default_minutes_changed, this,
                  [this](int minutes) { _set_default_minutes(minutes); });
  guarded_connect(d, &SettingsDialogBase::push_days_changed, this, [this](int days) { _set_push_days(days); });
  guarded_connect(d, &SettingsDialogBase::due_time_changed, this,
                  [this](int hour, int minute) { _set_due_time({hour, minute}); });
  guarded_connect(d, &SettingsDialogBase::week_start_changed, this,
                  [this](const QString& value) { _set_week_start(value.toStdString()); });
  // These two open something that belongs over the window, not over Settings: the sheet closes
  // first and the call comes from the event loop once it has gone.
  guarded_connect(d, &SettingsDialogBase::onboarding_requested, this, [this, dialog] {
    if (dialog) dialog->accept();
    scheduler_->single_shot(0, this, "open_onboarding", [this] { open_onboarding(); });
  });
  guarded_connect(d, &SettingsDialogBase::shortcuts_requested, this, [dialog] {
    ShortcutsDialog sheet(dialog);
    sheet.exec();
  });
  guarded_connect(d, &SettingsDialogBase::check_updates_requested, this, [this] { updates_->check(true); });
  guarded_connect(d, &SettingsDialogBase::export_backup_requested, this, [this, dialog] { export_backup(dialog); });
  guarded_connect(d, &SettingsDialogBase::export_readable_requested, this,
                  [this, dialog] { export_readable(dialog); });
  guarded_connect(d, &SettingsDialogBase::import_backup_requested, this, [this, dialog] {
    if (import_backup_file(dialog) && dialog) dialog->accept();
  });
  guarded_connect(d, &SettingsDialogBase::export_settings_requested, this,
                  [this, dialog] { export_settings_file(dialog); });
  guarded_connect(d, &SettingsDialogBase::import_settings_requested, this,
                  [this, dialog] { (void)import_settings_file(dialog); });
  guarded_connect(d, &SettingsDialogBase::reveal_data_requested, this, [this] { reveal_data_folder(); });
  guarded_connect(d, &SettingsDialogBase::imports_requested, this, [this, dialog] {
    if (dialog) dialog->accept();
    scheduler_->single_shot(0, this, "show_imports", [this] { show_imports(); });
  });

  d->exec();
  // However it closed: each change has shown through its setter; what the library took meanwhile
  // comes in as a change, and a whole render, rings without animation, only where the frame moved.
  _after_sheet();
  if (dialog) dialog->deleteLater();
}

}  // namespace main_window
