// The window's chrome on Linux: the window manager draws the title bar, the window paints the
// theme's background, its in-window menu bar wears the glass look, and the top band of the
// content moves and zooms the window. The Windows title bar and frame and the macOS title text
// are not built here; Qt 6.4 has no flags for content under a transparent title bar.
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>

#include "look/theme.h"
#include "shell/guarded_connect.h"
#include "windows/main_window.h"

namespace main_window {

namespace {

constexpr int PREFERRED_WIDTH = 1320, PREFERRED_HEIGHT = 780;
constexpr int SMALLEST_WIDTH = 1040, SMALLEST_HEIGHT = 700;
constexpr double WIDTH_SHARE = 0.88, HEIGHT_SHARE = 0.86;

}  // namespace

std::pair<int, int> default_size_for(const std::optional<QSize>& available) {
  if (!available) return {PREFERRED_WIDTH, PREFERRED_HEIGHT};
  const int width = static_cast<int>(available->width() * WIDTH_SHARE);
  const int height = static_cast<int>(available->height() * HEIGHT_SHARE);
  return {std::max(SMALLEST_WIDTH, std::min(PREFERRED_WIDTH, width)),
          std::max(SMALLEST_HEIGHT, std::min(PREFERRED_HEIGHT, height))};
}

std::pair<int, int> default_size() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return default_size_for(screen ? std::optional(screen->availableGeometry().size()) : std::nullopt);
}

FrameFit fit_frame(const QRect& frame, const QRect& client, const QRect& available, const QSize& minimum) {
  const QSize extra = frame.size() - client.size();
  const QSize room = available.size() - extra;
  const QSize size(std::max(minimum.width(), std::min(client.width(), room.width())),
                   std::max(minimum.height(), std::min(client.height(), room.height())));
  const QSize outer = size + extra;
  const int x = std::clamp(frame.x(), available.left(), std::max(available.left(), available.right() + 1 - outer.width()));
  const int y = std::clamp(frame.y(), available.top(), std::max(available.top(), available.bottom() + 1 - outer.height()));
  return {size, QPoint(x, y)};
}

FirstShowFit::FirstShowFit(QWidget* window) : QObject(window), window_(window) { window->installEventFilter(this); }

bool FirstShowFit::eventFilter(QObject* watched, QEvent* event) {
  if (watched != window_ || event->type() != QEvent::Show) return false;
  window_->removeEventFilter(this);
  // The window manager frames a new window a moment after it maps, and reports the frame then.
  // Its work ends with the last look; going then tells a resize made later that nothing undoes it.
  for (const int ms : {0, 150, 500})
    QTimer::singleShot(ms, this, [this, last = ms == 500] {
      guarded::run([this] { fit(); });
      if (last) deleteLater();
    });
  return false;
}

void FirstShowFit::fit() {
  if (window_->isMaximized() || window_->isFullScreen() || !window_->isVisible()) return;
  const QScreen* screen = window_->screen() ? window_->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const FrameFit to = fit_frame(window_->frameGeometry(), window_->geometry(), screen->availableGeometry(),
                                window_->minimumSize());
  if (to.client != window_->size()) window_->resize(to.client);
  if (to.frame_top_left != window_->frameGeometry().topLeft()) window_->move(to.frame_top_left);
}

void WindowChrome::start_system_move(QWindow* handle) { handle->startSystemMove(); }

void WindowChrome::zoom(QWidget* window) {
  if (window->isMaximized()) window->showNormal();
  else window->showMaximized();
}

TitleBand::TitleBand(MainWindow* window) : QObject(window), window_(window) {}

bool TitleBand::eventFilter(QObject* watched, QEvent* event) {
  const bool press = event->type() == QEvent::MouseButtonPress;
  if (!press && event->type() != QEvent::MouseButtonDblClick) return false;
  const auto* mouse = static_cast<QMouseEvent*>(event);
  if (mouse->button() != Qt::LeftButton) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  QWidget* central = window_->centralWidget();
  if (!widget || !central) return false;
  const QPoint at = widget->mapTo(window_, mouse->position().toPoint());
  if (central->mapFrom(window_, at).y() >= TITLE_BAND) return false;
  if (press) window_->start_window_move();
  else window_->zoom();
  return true;
}

void MainWindow::start_window_move() {
  if (QWindow* handle = windowHandle()) chrome_->start_system_move(handle);
}

void MainWindow::zoom() { chrome_->zoom(this); }

std::unique_ptr<WindowChrome> MainWindow::set_chrome(std::unique_ptr<WindowChrome> chrome) {
  std::swap(chrome_, chrome);
  return chrome;
}

void MainWindow::paintEvent(QPaintEvent*) { theme::paint_window_background(this); }

void MainWindow::_dress_menu(QMenu* menu) {
  theme::dress_menu(menu);
  // Each opening picks up the theme in force then.
  connect(menu, &QMenu::aboutToShow, menu, [menu] { theme::dress_menu(menu); });
  for (QAction* action : menu->actions())
    if (QMenu* sub = action->menu()) _dress_menu(sub);
}

void MainWindow::_dress_menu_bar() {
  for (QAction* action : menuBar()->actions())
    if (QMenu* menu = action->menu()) _dress_menu(menu);
}

}  // namespace main_window
