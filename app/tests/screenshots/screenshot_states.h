// The registry of the screenshot driver: each state names a picture and builds the widget
// that shows it. A state made per theme is shot once in each of the twelve themes.
#pragma once

#include <QPoint>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

#include "cloud/config.h"
#include "seam/models.h"
#include "seam/store.h"
#include "updates/release_notes.h"

class QLabel;

namespace shots {

struct State {
  QString name;                     // the file is NAME.png, or NAME-THEME.png when per_theme
  bool per_theme;                   // shot in every theme, else in moonlight only
  std::function<QWidget*()> build;  // a top-level widget, shown and grabbed, then deleted
  // Shot as the whole screen, with the window manager's frame, and only when named: it needs
  // a display of its own with a window manager (scripts/screenshots.sh gives it one, and a
  // process of its own to each such state).
  bool screen = false;
  // How long it is shown before the grab, when longer than the driver's own wait: pages whose
  // rings and bars ease in are shot at rest.
  int settle_ms = 0;
  // Asked just before the grab: what is wrong with what the state shows, or nothing. A state
  // that answers something is a failed picture.
  std::function<QString()> check{};
};

using Registry = std::vector<State>;

// The driver's pictures show a copy with a backend and an update feed; these show what a copy
// offers that names neither, and has no reviewer credential either.
cloud::config::Answers local_copy();
// `build`'s widget made, and shown until it goes, with the copy answering `copy`.
QWidget* as_copy(const cloud::config::Answers& copy, const std::function<QWidget*()>& build);

// `build`'s widget made, and shown until it goes, with the build naming a web site (example.org):
// the pictures otherwise show a build that names none.
QWidget* with_site(const std::function<QWidget*()>& build);
// Just before a grab: `window` made active, then Tab pressed `tabs` times where the keyboard is,
// as a person presses it; what went wrong, or nothing.
QString press_tabs(QWidget* window, int tabs);

// Every state, in the order they are shot.
Registry all_states();

// One function per area adds its states.
void add_look_states(Registry& states);
void add_motion_states(Registry& states);
void add_widget_states(Registry& states);
void add_form_field_states(Registry& states);
void add_time_field_states(Registry& states);
void add_accent_states(Registry& states);
void add_sheet_states(Registry& states);
void add_task_card_states(Registry& states);
void add_popup_states(Registry& states);
void add_main_window_states(Registry& states);
void add_startup_states(Registry& states);
void add_composer_states(Registry& states);
void add_task_list_states(Registry& states);
void add_icon_states(Registry& states);

// Lets a floating window (a popup, a sheet) settle for `settle_ms` inside the driver's own wait,
// then lays its picture over `scene` where it stands and hides it: a grab of the scene leaves
// other top-level windows out.
void lay_over(QWidget* scene, QWidget* floating, int settle_ms = 30);
// The tooltip a hover at `at` over `over` shows, its picture laid over `scene` (a grab leaves
// the tip's own window out); what went wrong (no tooltip showed), or nothing.
QString lay_tooltip_over(QWidget* scene, QWidget* over, QPoint at = QPoint(8, 8));
void add_board_states(Registry& states);
void add_dialog_states(Registry& states);

// A window of the look with a line of content; once it is shown, `open` makes a floating window
// over it (a sheet, a popup), which is shown, pictured into the scene where it stands and hidden.
QWidget* float_scene(bool tahoe, QSize size, std::function<QWidget*(QWidget*)> open);
void add_sidebar_states(Registry& states);
void add_summary_states(Registry& states);
void add_header_states(Registry& states);
void add_insights_chart_states(Registry& states);
void add_insights_page_states(Registry& states);
void add_calendar_states(Registry& states);
void add_settings_part_states(Registry& states);
void add_settings_sheet_states(Registry& states);
void add_settings_lists_states(Registry& states);
void add_clip_states(Registry& states);
void add_account_states(Registry& states);
void add_genre_window_states(Registry& states);
void add_login_states(Registry& states);
void add_whats_new_states(Registry& states);
// Three releases' notes, newest first, for the What's new pictures.
std::vector<release_notes::ReleaseNote> sample_notes();
void add_login_page_states(Registry& states);
void add_gate_page_states(Registry& states);
void add_gated_window_states(Registry& states);
void add_update_states(Registry& states);
void add_update_install_states(Registry& states);
void add_imports_states(Registry& states);
void add_win_frame_states(Registry& states);

// The main window over a fresh library of six lists and sixty tasks, `prepare` run on its Store
// first (main_window_states.cpp).
QWidget* window_over_library(const std::function<void(store::Store&)>& prepare);
void add_projects_states(Registry& states);
void add_spotlight_states(Registry& states);
void add_dropdown_states(Registry& states);
void add_focus_states(Registry& states);
void add_onboarding_visual_states(Registry& states);
void add_onboarding_sheet_states(Registry& states);
void add_placement_states(Registry& states);

// The process's look, which `w`'s picture changes, put back when `w` goes.
void restore_look_when_gone(QWidget* w);

// A muted 12 px caption under or beside a pictured part.
QLabel* caption(const QString& words);

// A list of the sample library the states show.
models::Genre list(const char* id, const char* name, const char* color);

// A top-level window that paints the theme's background, as the main window does.
class Backdrop : public QWidget {
 public:
  explicit Backdrop(QWidget* parent = nullptr) : QWidget(parent) {}

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// A backdrop that holds a look while it is shown and puts the previous one back when it goes.
class LookBackdrop : public Backdrop {
 public:
  explicit LookBackdrop(bool tahoe);
  ~LookBackdrop() override;

 private:
  bool saved_;
};

}  // namespace shots
