// The Windows title bar as the window shows it on Windows: at rest, with the close button under
// the pointer, and with the restore glyph of a maximised window, in every theme.
#include <QIcon>
#include <QMenuBar>
#include <QPixmap>

#include "tests/screenshots/screenshot_states.h"
#include "platform/win_frame.h"
#include "widgets/win_title_bar.h"

namespace shots {

namespace {

// A window-wide bar with the window's six menus over a strip of the window's background.
QWidget* bar_state(const std::function<void(win_title_bar::TitleBar&)>& pose) {
  auto* host = new QWidget;
  host->setObjectName(QStringLiteral("winBarHost"));
  host->resize(1040, 64);
  host->setStyleSheet(QStringLiteral("QWidget#winBarHost { background: ") + theme::current_tokens().bg_elevated +
                      QStringLiteral("; }"));
  auto* menus = new QMenuBar;
  for (const char* title : {"File", "Edit", "View", "Go", "Window", "Help"}) menus->addMenu(QString::fromUtf8(title));
  // The bar shows the window's icon, and follows it.
  QPixmap icon(64, 64);
  icon.fill(QColor("#A8B8FF"));
  host->setWindowIcon(QIcon(icon));
  auto* bar = new win_title_bar::TitleBar(host, menus, [](int) {});
  bar->setGeometry(0, 0, 1040, win_frame::BAR_HEIGHT);
  if (pose) pose(*bar);
  return host;
}

}  // namespace

void add_win_frame_states(Registry& states) {
  states.push_back({"win-title-bar", true, [] { return bar_state({}); }});
  states.push_back({"win-title-bar-close-hover", true, [] {
                      return bar_state([](win_title_bar::TitleBar& bar) {
                        bar.close_button->setAttribute(Qt::WA_UnderMouse, true);
                      });
                    }});
  states.push_back({"win-title-bar-restore", true, [] {
                      return bar_state([](win_title_bar::TitleBar& bar) { bar.max_button->maximized = true; });
                    }});
}

}  // namespace shots
