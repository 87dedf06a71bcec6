// Preferences taking effect in the window: the setters of synced and per-computer preferences,
// preferences another device changed, theme switching, the per-list board and week choices, the
// Dock rings switch, the search keys and the search overlay. Writing a meta value fires no
// signal, so each setter brings the window up to date itself.
#include <QAction>
#include <QApplication>
#include <QKeySequence>

#include <cstdio>

#include "dialogs/settings_dialog_base.h"
#include "look/theme.h"
#include "seam/corebridge_json.h"
#include "shell/guarded_connect.h"
#include "views/sign_in/login_view.h"
#include "views/tasks/task_card_text.h"
#include "widgets/win_title_bar.h"
#include "windows/genre_window.h"
#include "windows/main_window.h"
#include "windows/main_window_parts.h"

namespace main_window {

namespace {

const std::string HIDDEN_BOARD_KEY = "hidden_board_lists";
const std::string WEEK_EXCLUDED_KEY = "week_excluded_lists";

std::string key(std::string_view name) { return std::string(name); }

const char* flag(bool on) { return on ? "1" : "0"; }

}  // namespace

// ---- Synced preferences ----

void MainWindow::_set_push_days(int days) {
  if (!_save_setting("push_days", std::to_string(days))) return;
  // Every card shows the push length.
  invalidate_day();
}

void MainWindow::_set_default_minutes(int minutes) { _save_setting("default_minutes", std::to_string(minutes)); }

void MainWindow::_set_due_time(const prefs::TimeOfDay& hm) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d", hm.first, hm.second);
  _save_setting("due_time", text);
}

void MainWindow::_set_week_start(const std::string& value) {
  if (_save_setting("week_start", prefs::week_start(value))) refresh(false);
}

void MainWindow::_set_stats_bar(bool visible) {
  if (!_save_setting("show_stats_bar", flag(visible))) return;
  show_stats_bar_ = visible;
  // The header holds its figures shown or not; the Calendar keeps its slim form: only the stats
  // bar changes.
  _show_header_mode();
}

// ---- Preferences of this computer ----

void MainWindow::set_home_view(const std::string& view) {
  const std::string tidy = prefs::home_view(view);
  if (!_save_setting(key(prefs::HOME_VIEW_KEY), tidy)) return;
  // The page shown stays; the window opens on the new one at its next start.
  rail_->set_home(tidy);
}

void MainWindow::set_board_layout(const std::string& mode) {
  const std::string tidy = prefs::board_layout(mode);
  if (!_save_setting(key(prefs::BOARD_LAYOUT_KEY), tidy)) return;
  board_->set_layout_mode(tidy);
  refresh(false);
}

void MainWindow::set_compact_header(bool on) {
  if (!_save_setting(key(prefs::COMPACT_HEADER_KEY), flag(on))) return;
  overview_->set_compact(on);
  refresh(false);
}

void MainWindow::set_card_density(const std::string& density) {
  const std::string tidy = prefs::card_density(density);
  if (!_save_setting(key(prefs::CARD_DENSITY_KEY), tidy)) return;
  task_card::set_density(tidy);
  // A re-dress in the theme shown: "theme" is never written, or this computer's default would
  // pass for a newer choice than the one made on another device.
  apply_theme_id(theme::active_theme().toStdString(), false);
}

void MainWindow::set_tahoe_look(bool on, settings_dialog::SettingsDialogBase* dialog) {
  if (!_save_setting(key(prefs::TAHOE_KEY), flag(on))) return;
  // Before the restyle, so that everything restyled below paints in the new look.
  theme::set_tahoe(on);
  apply_theme_id(theme::active_theme().toStdString(), false);
  if (dialog) dialog->refresh_look();
}

void MainWindow::set_dock_rings(bool on) {
  if (!_save_setting(key(prefs::DOCK_RINGS_KEY), flag(on))) return;
  // The refresh ends with the rings' report: the Dock follows at once.
  refresh(false);
}

// ---- Preferences another device changed ----

void MainWindow::_on_preferences_changed(const QStringList& keys) {
  hide_completed_ = store_.get_meta("hide_completed") == std::optional<std::string>("1");
  show_stats_bar_ = store_.get_meta("show_stats_bar") != std::optional<std::string>("0");
  if (keys.contains(QStringLiteral("theme"))) {
    const auto stored = store_.get_meta("theme");
    apply_theme_id(stored && !stored->empty() ? *stored : std::string("moonlight"));
  }
  if (keys.contains(QStringLiteral("push_days"))) {
    invalidate_day();
    return;
  }
  refresh(false);
}

// ---- Theme switching ----

void MainWindow::apply_theme_id(const std::string& theme_id, bool save) {
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (!app) return;
  const std::vector<genre_window::GenreWindowBase*> windows =
      genre_windows_ ? genre_windows_() : std::vector<genre_window::GenreWindowBase*>{};

  // Cards restyled by the new sheet only to be thrown away took most of a switch: they go first
  // and are built once, by the refreshes below.
  tasks_->drop_cards();
  for (const auto& [id, column] : board_->columns()) column->tasks()->drop_cards();
  for (auto* window : windows) window->task_view()->drop_cards();

  theme::apply_theme(app, QString::fromStdString(theme_id));
  if (save) _save_setting("theme", theme_id);

  composer_->apply_theme();
  rail_->apply_theme();
  if (login_) login_->apply_theme();
  board_->apply_theme();
  tasks_->invalidate();
  overview_->apply_theme();
  insights_view_->apply_theme();
  projects_view_->apply_theme();
  imports_view_->apply_theme();
  calendar_view_->apply_theme();
  for (auto* window : windows) window->apply_theme();
  if (title_bar_) title_bar_->apply_theme();

  refresh(true);
  // Widgets that paint themselves from the theme's colours draw again.
  update();
  for (QWidget* child : findChildren<QWidget*>()) child->update();
}

// ---- Board and week list choices ----

void MainWindow::_edit_id_set(const std::string& meta_key, const std::string& genre_id, bool in_set,
                              bool animate_rings) {
  IdSet ids = _id_set(meta_key);
  if (in_set) ids.insert(genre_id);
  else ids.erase(genre_id);
  // A std::set of UTF-8 texts is in code-point order, the phone's order. The key is written also
  // when nothing changed: the same text leaves a synced key untouched.
  corebridge::Json array = corebridge::Json::array();
  for (const std::string& id : ids) array.push_back(id);
  if (_save_setting(meta_key, corebridge::json_dumps(array))) refresh(animate_rings);
}

void MainWindow::_set_board_visibility(const std::string& genre_id, bool on_board) {
  _edit_id_set(HIDDEN_BOARD_KEY, genre_id, !on_board, false);
}

void MainWindow::_set_week_count(const std::string& genre_id, bool in_week) {
  // The week's figures move to their new values with their animation.
  _edit_id_set(WEEK_EXCLUDED_KEY, genre_id, !in_week, true);
}

void MainWindow::_settings_genre_changed(const std::string& genre_id, const QVariantMap& values) {
  store::GenreEdit edit;
  if (values.contains(QStringLiteral("name"))) edit.name = values.value(QStringLiteral("name")).toString().toStdString();
  if (values.contains(QStringLiteral("color")))
    edit.color = values.value(QStringLiteral("color")).toString().toStdString();
  _save(QStringLiteral("Couldn't change the list"), [&] { store_.update_genre(genre_id, edit); });
}

// ---- Search keys and the overlay ----

bool MainWindow::set_search_shortcut(const std::string& keys) {
  const std::optional<std::string> tidy = prefs::search_shortcut_or_none(keys);
  std::string combination;
  if (!tidy) {
    // Nothing usable: the built-in default from now on, never compared with the taken keys.
    if (!_save_setting(key(prefs::SEARCH_SHORTCUT_KEY), std::nullopt)) return false;
    combination = prefs::search_shortcut_default();
  } else {
    // Two commands on one key make Qt run neither.
    if (taken_keys().count(*tidy)) return false;
    if (!_save_setting(key(prefs::SEARCH_SHORTCUT_KEY), *tidy)) return false;
    combination = *tidy;
  }
  search_action_->setShortcut(QKeySequence(QString::fromStdString(combination), QKeySequence::PortableText));
  return true;
}

std::optional<std::string> MainWindow::_default_genre() {
  if (selected_genre_id_ && !selected_genre_id_->empty()) return selected_genre_id_;
  const std::vector<models::Genre> genres = store_.genres();
  if (genres.empty()) return std::nullopt;
  return genres.front().id;
}

views::SpotlightBase* MainWindow::_make_spotlight() {
  // Each reader asks again at every call: every opening sees the library of the moment.
  views::SpotlightSources sources{
      [this] { return store_.genres(); },
      [this] { return store_.tasks(); },
      [this] { return prefs::default_minutes(store_.get_meta("default_minutes")); },
      [this] { return _default_genre(); },
  };
  views::SpotlightBase* overlay = parts_->spotlight(app_root_, std::move(sources));
  guarded::guarded_connect(overlay, &views::SpotlightBase::create_requested, this,
                           [this](const project_dialogs::TaskValues& values) { _create_task(values); });
  guarded::guarded_connect(overlay, &views::SpotlightBase::open_requested, this,
                           [this](const QString& task_id) { edit_task(task_id.toStdString()); });
  return overlay;
}

void MainWindow::toggle_search() {
  // Behind the sign-in gate nothing is made and nothing opens.
  if (!usable()) return;
  if (!spotlight_) spotlight_ = _make_spotlight();
  spotlight_->toggle();
}

}  // namespace main_window
