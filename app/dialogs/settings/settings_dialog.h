// The Settings sheet: tabs General, Appearance, Tasks & lists (and Account with a cloud) under a
// sliding pill, pages of grouped rows, every change reported at once as one of the base's
// signals. It writes no preference; the window carries each signal out.
#pragma once

#include <QMap>
#include <QMetaObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "cloud/controller/cloud_api.h"
#include "dialogs/settings_dialog_base.h"

class QButtonGroup;
class QFrame;
class QLabel;
class QPropertyAnimation;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTimer;
class QVBoxLayout;
class QWidget;
class KeyRecorder;
namespace color_popover {
class ColorPopover;
}
namespace list_row {
class ListRow;
}
class RoundCombo;
class ThemeTile;
class ToggleSwitch;

namespace settings_dialog {

inline const QString GENERAL = QStringLiteral("general");
inline const QString APPEARANCE = QStringLiteral("appearance");
inline const QString LISTS = QStringLiteral("lists");
inline const QString ACCOUNT = QStringLiteral("account");
QString tab_name(const QString& key);

inline constexpr int PILL_SLIDE_MS = 240;
inline constexpr int PAGE_FADE_MS = 180;

// The first size for a screen's available height (none: no screen known).
QSize size_for_screen(std::optional<int> available_height, int minimum_height);

// Runs the release notes over the sheet; none set until the window hands one in.
using ReleaseNotesRunner = void (*)(QWidget* parent);
void set_release_notes_runner(ReleaseNotesRunner runner);

// What a row carries besides its title and control.
struct RowOptions {
  std::optional<QString> subtitle{};  // an empty text still makes a note
  bool synced = false;                // the Synced tag, where the copy has an account service
  bool beta = false;
  QString preview{};  // a clip name; none that can play adds nothing
};

class SettingsDialog : public SettingsDialogBase {
  Q_OBJECT
 public:
  SettingsDialog(QWidget* parent, const SettingsOptions& options);

  void show_tab(const QString& key);
  QString current_tab() const;
  void show_device_settings(const DeviceSettingsShown& shown) override;
  void refresh_look() override;
  void done(int result) override;
  void show_release_notes();

  // Row helpers shared by every page.
  static std::pair<QWidget*, QVBoxLayout*> _page();
  // `synced`: with the Synced tag, where the copy has an account service.
  static QWidget* _caption(const QString& text, bool synced = false);
  // Made with `parent` when given: rows then join a group already in the sheet.
  QFrame* _group(const std::vector<QWidget*>& rows, QWidget* parent = nullptr);
  // A group's frame without a layout, in the look now in force.
  static QFrame* _group_frame(QWidget* parent = nullptr);
  // The app block's 52 x 52 icon from the image at `path`, drawn for `ratio`; empty when the
  // image does not load.
  static QLabel* _app_icon(const std::filesystem::path& path, qreal ratio);
  static QWidget* _row(const QString& title, QWidget* control = nullptr, const RowOptions& options = {});

  void _add_page(const QString& key, QWidget* page);
  void _size_to_screen();
  void _move_pill(bool animate);
  bool eventFilter(QObject* watched, QEvent* event) override;

  void _show_compact_header_row(bool summary_on);
  // Shows or hides a row of a group with the hairline that parts it from its neighbour.
  static void _show_row(QWidget* row, bool visible);
  void _on_home_view(int index);
  void _on_card_density(int index);
  void _on_board_layout(int index);
  void _on_search_keys(const QString& keys);
  void _on_week_start(int index);
  void _check_updates();
  void _refresh_cooldowns();
  void _apply_chrome();
  void _pick_theme(const QString& theme_id);

  QPointer<app::CloudApi> _cloud;  // the Account tab's controller; none: no tab
  QString _theme_id;
  std::map<QString, ThemeTile*> _theme_buttons;
  std::set<std::string> _hidden;
  std::set<std::string> _week_excluded;
  std::string _board_layout;
  bool _compact_header = false;
  std::string _card_density;
  std::string _home_view;
  std::string _search_shortcut;
  std::map<std::string, std::string> _taken_keys;
  std::string _week_start;
  QButtonGroup* _tabs = nullptr;
  QFrame* _tab_bar = nullptr;
  QFrame* _tab_pill = nullptr;
  QWidget* _tab_ring = nullptr;
  QPointer<QPropertyAnimation> _pill_anim;
  QStackedWidget* _pages = nullptr;
  std::vector<std::pair<QString, int>> _page_index;
  std::vector<std::pair<QString, QPushButton*>> _tab_buttons;
  QTimer* _cool_timer = nullptr;

  ToggleSwitch* tahoe_switch = nullptr;
  ToggleSwitch* stats_switch = nullptr;
  RoundCombo* home_view_combo = nullptr;
  ToggleSwitch* compact_header_switch = nullptr;
  QWidget* compact_header_row = nullptr;
  RoundCombo* card_density_combo = nullptr;
  ToggleSwitch* dock_switch = nullptr;
  RoundCombo* board_layout_combo = nullptr;

  RoundCombo* length_combo = nullptr;
  RoundCombo* push_combo = nullptr;
  RoundCombo* due_time_combo = nullptr;
  RoundCombo* week_start_combo = nullptr;
  ToggleSwitch* notifications_switch = nullptr;
  QPushButton* imports_button = nullptr;

  QLabel* version_label = nullptr;
  QPushButton* notes_button = nullptr;
  QPushButton* updates_button = nullptr;  // none without an update feed
  QLabel* no_updates_label = nullptr;     // only without one
  // The line of a copy without an update feed, naming `page` (the download page) when there is one.
  static QString no_updates_text(const QString& page);
  QPushButton* help_video_button = nullptr;
  QPushButton* shortcuts_button = nullptr;
  QPushButton* setup_again_button = nullptr;
  KeyRecorder* search_keys_edit = nullptr;
  QPushButton* export_button = nullptr;
  QPushButton* export_readable_button = nullptr;
  QPushButton* import_button = nullptr;
  QPushButton* reveal_button = nullptr;
  QPushButton* export_settings_button = nullptr;
  QPushButton* import_settings_button = nullptr;

  // ---- Account (built only with a cloud controller) ----
  // The size line's text: "Library size: " and the size, empty for 0 bytes.
  static QString size_line(std::int64_t bytes);
  void _refresh_account();
  void _refresh_profile();
  void _refresh_size();
  void _refresh_sync_cooldown();
  void _sync_now();
  void _open_terms();
  void _open_manage_account();
  QLabel* _account_line = nullptr;
  QLabel* _account_status = nullptr;
  QPushButton* _sign_in_btn = nullptr;
  QPushButton* _cancel_btn = nullptr;
  QPushButton* _sync_btn = nullptr;
  QPushButton* _sign_out_btn = nullptr;
  QPushButton* _manage_btn = nullptr;
  QLabel* name_value = nullptr;
  QWidget* _name_row = nullptr;
  QPushButton* terms_button = nullptr;
  QLabel* _terms_note = nullptr;
  QWidget* _profile_caption = nullptr;
  QLabel* _data_size = nullptr;
  QTimer* _size_timer = nullptr;
  QMetaObject::Connection _account_listener;  // state_changed, let go of in done()
  // ---- Tasks & lists: the list rows and the colour popover ----
  // A page in a transparent scroll area of its own, as every tab shows.
  static QScrollArea* _scroll_page(QWidget* page);
  // One row over the sheet's own copy of a list, its controls wired.
  list_row::ListRow* _list_row(std::shared_ptr<models::Genre> genre);
  color_popover::ColorPopover* open_color_popover(list_row::ListRow* row);
  // The ids hidden from All Tasks now, in code point order, those without a row included.
  std::vector<std::string> hidden_board_lists() const;
  std::vector<list_row::ListRow*> _list_rows;
  QPointer<color_popover::ColorPopover> _color_popover;

 private:
  QWidget* _build_general();
  QWidget* _build_appearance(bool show_stats_bar, bool tahoe, std::optional<bool> dock_rings);
  QWidget* _build_lists(const SettingsOptions& options);
  QWidget* _build_account();
};

}  // namespace settings_dialog
