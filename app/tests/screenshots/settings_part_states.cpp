// The settings' parts: the theme picker in both looks, colour dots in their states, the Search
// key recorder refusing a taken key, a preview card playing its clip, and the help video sheet
// after its stream failed.
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMovie>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

#include "look/theme.h"
#include "tests/screenshots/screenshot_states.h"
#include "tests/support/tab_focus.h"
#include "widgets/settings/color_dot.h"
#include "widgets/settings/help_video.h"
#include "widgets/settings/key_recorder.h"
#include "widgets/settings/setting_preview.h"
#include "widgets/settings/theme_tile.h"
#if ORVANE_WITH_MULTIMEDIA
#include <QPushButton>

#include "widgets/settings/help_video_dialog.h"
#include "widgets/sheet.h"
#endif

namespace shots {

namespace {

// The picker as the settings and the onboarding lay it out: four to a row, a 4 px row between
// groups; the applied theme checked, the second tile under the pointer, and the next tile after
// the checked one that is not under the pointer (the first after the last) holding the keyboard,
// as Tab leaves it (`keyed`), so that focus, hover and choice show side by side.
QWidget* theme_grid(bool tahoe, const std::shared_ptr<QPointer<QWidget>>& keyed) {
  auto* w = new LookBackdrop(tahoe);
  w->resize(640, 230);
  auto* grid = new QGridLayout(w);
  grid->setContentsMargins(24, 20, 24, 20);
  grid->setHorizontalSpacing(10);
  grid->setVerticalSpacing(10);
  int row = 0;
  int n = 0;
  bool after_chosen = false;
  for (const auto& [title, ids] : theme_tile::theme_groups()) {
    if (row > 0) {
      grid->setRowMinimumHeight(row, 4);
      ++row;
    }
    for (std::size_t i = 0; i < ids.size(); ++i) {
      auto* tile = new ThemeTile(*theme::find_theme(ids[i]));
      tile->setChecked(ids[i] == theme::active_theme());
      if (n == 1) tile->setAttribute(Qt::WA_UnderMouse);
      // Past the one under the pointer; the first one when the last is chosen.
      if ((after_chosen && n != 1) || n == 0) *keyed = tile;
      after_chosen = tile->isChecked() || (after_chosen && n == 1);
      grid->addWidget(tile, row + int(i) / theme_tile::THEME_COLUMNS, int(i) % theme_tile::THEME_COLUMNS);
      ++n;
    }
    row += (int(ids.size()) + theme_tile::THEME_COLUMNS - 1) / theme_tile::THEME_COLUMNS;
  }
  return w;
}

// Dots of 22 and 26 px: rest, under the pointer, focused (drawn as the focus would), ringed.
QWidget* dots() {
  auto* w = new Backdrop;
  w->resize(420, 150);
  auto* column = new QVBoxLayout(w);
  column->setContentsMargins(24, 16, 24, 16);
  for (int size : {22, 26}) {
    column->addWidget(caption(QStringLiteral("%1 px: rest, hover, ringed, ringed and hover").arg(size)));
    auto* line = new QHBoxLayout;
    line->setSpacing(12);
    const char* colours[] = {"#4A9FFF", "#FFB74D", "#81C784", "#FF6B6B"};
    for (int i = 0; i < 4; ++i) {
      auto* dot = new ColorDot(colours[i], size);
      dot->ringed = i >= 2;
      if (i % 2 == 1) dot->setAttribute(Qt::WA_UnderMouse);
      line->addWidget(dot);
    }
    line->addStretch();
    column->addLayout(line);
  }
  return w;
}

// Three fields: the keys, listening, and a refusal.
QWidget* recorders() {
  auto* w = new Backdrop;
  w->resize(600, 110);
  auto* line = new QHBoxLayout(w);
  line->setContentsMargins(24, 16, 24, 16);
  line->setSpacing(16);
  const QMap<QString, QString> taken{{"Ctrl+N", "New Task"}};
  auto* keys = new KeyRecorder("Ctrl+Space", "Ctrl+Space", taken);
  auto* listening = new KeyRecorder("Ctrl+Space", "Ctrl+Space", taken);
  listening->recording = true;
  auto* refused = new KeyRecorder("Ctrl+Space", "Ctrl+Space", taken);
  refused->note = QStringLiteral("Ctrl+N is New Task");
  for (KeyRecorder* r : {keys, listening, refused}) line->addWidget(r);
  line->addStretch();
  return w;
}

// A settings row with its link, the card open under it on the clip's first frames.
QWidget* preview_open() {
  auto* w = new Backdrop;
  w->resize(760, 480);
  auto* column = new QVBoxLayout(w);
  column->setContentsMargins(24, 20, 24, 20);
  auto* row = new QHBoxLayout;
  row->addWidget(caption(QStringLiteral("Tahoe look")));
  row->addStretch();
  if (PreviewButton* link = setting_preview::preview_button(QStringLiteral("tahoe"))) row->addWidget(link);
  column->addLayout(row);
  column->addStretch();
  QTimer::singleShot(0, w, [w] {
    auto* link = w->findChild<PreviewButton*>();
    if (!link) return;
    link->setAttribute(Qt::WA_UnderMouse);
    PreviewPopover* card = link->open_preview();
    lay_over(w, card, 400);
  });
  return w;
}

#if ORVANE_WITH_MULTIMEDIA
// The sheet over a window after its stream was refused (a closed port on this machine).
QWidget* help_failed() {
  auto* w = new Backdrop;
  w->resize(900, 700);
  QTimer::singleShot(0, w, [w] {
    static const help_video::Hooks hooks{&sheet::as_sheet, &help_video::open_in_browser};
    auto* sheet = new HelpVideoDialog(hooks, w, QStringLiteral("http://127.0.0.1:9/video/canvas-import.mp4"));
    sheet->show();
    lay_over(w, sheet, 1500);
  });
  return w;
}
#endif

// The picker in a look, its keyed tile given the keyboard just before the grab.
State theme_grid_state(const char* name, bool per_theme, bool tahoe) {
  auto keyed = std::make_shared<QPointer<QWidget>>();
  State state;
  state.name = QString::fromLatin1(name);
  state.per_theme = per_theme;
  state.build = [tahoe, keyed] { return theme_grid(tahoe, keyed); };
  state.check = [keyed] {
    QWidget* tile = *keyed;
    if (!tile) return QStringLiteral("no tile after the chosen one");
    QApplication::setActiveWindow(tile->window());
    app_testing::focus_by_tab(tile);
    QCoreApplication::processEvents();
    return tile->hasFocus() ? QString() : QStringLiteral("the keyboard did not reach the tile");
  };
  return state;
}

}  // namespace

void add_settings_part_states(Registry& states) {
  states.push_back(theme_grid_state("settings-theme-grid-glass", false, true));
  states.push_back(theme_grid_state("settings-theme-grid-minimal", false, false));
  states.push_back(theme_grid_state("settings-theme-grid", true, false));
  states.push_back(theme_grid_state("settings-theme-grid-glass-theme", true, true));
  states.push_back({"settings-color-dots", false, [] { return dots(); }});
  states.push_back({"settings-key-recorder", false, [] { return recorders(); }});
  states.push_back({"settings-preview-open", false, [] { return preview_open(); }});
#if ORVANE_WITH_MULTIMEDIA
  states.push_back({"settings-help-video-failed", false, [] { return help_failed(); }});
#endif
}

}  // namespace shots
