// The usable state and the menu locks, the start page, the stored place, closing, the update
// hooks, and the operations that wait for their own work.
#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSystemTrayIcon>

#include <algorithm>
#include <cmath>

#include "shell/diagnostics.h"
#include "shell/prefs.h"
#include "windows/main_window.h"

namespace main_window {

namespace {

date::year_month_day today() { return date::year_month_day(date::floor<date::days>(timefmt::now_local().wall)); }

std::string command_name(const QAction* action) {
  QString text = action->text().remove(QLatin1Char('&')).trimmed();
  if (text.endsWith(QChar(0x2026))) text.chop(1);
  return text.trimmed().toStdString();
}

}  // namespace

bool MainWindow::usable() const {
  // No sign-in gate exists yet, so the window is usable for its whole life.
  return true;
}

void MainWindow::_set_usable(bool on) {
  for (QAction* action : _lockable_actions()) action->setEnabled(on);
  _refresh_undo_actions();
  emit usable_changed(on);
}

std::vector<QAction*> MainWindow::_lockable_actions() const {
  std::vector<QAction*> out;
  QMenuBar* bar = menuWidget() ? qobject_cast<QMenuBar*>(menuWidget()) : nullptr;
  if (!bar) return out;
  for (QAction* top : bar->actions()) {
    QMenu* menu = top->menu();
    if (!menu) continue;
    for (QAction* action : menu->actions())
      if (!action->isSeparator() && action != about_action_) out.push_back(action);
  }
  return out;
}

void MainWindow::_refresh_undo_actions() {
  if (!undo_action_ && !redo_action_) return;
  const auto undo_label = store_.undo_label();
  const auto redo_label = store_.redo_label();
  auto name = [](const char* verb, const std::optional<std::string>& label) {
    QString text = QString::fromLatin1(verb);
    if (label && !label->empty()) text += QLatin1Char(' ') + QString::fromStdString(*label);
    return text;
  };
  if (undo_action_) {
    undo_action_->setText(name("Undo", undo_label));
    undo_action_->setEnabled(undo_label.has_value() && usable());
  }
  if (redo_action_) {
    redo_action_->setText(name("Redo", redo_label));
    redo_action_->setEnabled(redo_label.has_value() && usable());
  }
}

void MainWindow::_lock_for_critical_update() {
  if (!is_critical_update_active()) return;
  for (QAction* action : _lockable_actions())
    if (action->menuRole() != QAction::QuitRole && !action->text().contains(QStringLiteral("Quit")))
      action->setEnabled(false);
}

bool MainWindow::is_critical_update_active() const { return updates_ && updates_->critical_active(); }

void MainWindow::_auto_check_updates() { updates_->check(false); }

std::map<std::string, std::string> MainWindow::taken_keys() {
  std::map<std::string, std::string> out;
  if (QMenuBar* bar = qobject_cast<QMenuBar*>(menuWidget())) {
    for (QAction* top : bar->actions()) {
      QMenu* menu = top->menu();
      if (!menu) continue;
      for (QAction* action : menu->actions()) {
        if (action == search_action_) continue;
        for (const QKeySequence& keys : action->shortcuts())
          out[keys.toString(QKeySequence::PortableText).toStdString()] = command_name(action);
      }
    }
  }
  for (QAction* action : actions()) {
    for (const QKeySequence& keys : action->shortcuts()) {
      const std::string text = keys.toString(QKeySequence::PortableText).toStdString();
      if (text.empty() || out.count(text)) continue;
      const std::string name = command_name(action);
      out[text] = name.empty() ? "used" : name;
    }
  }
  return out;
}

void MainWindow::_open_on_home() {
  const std::string view = prefs::home_view(store_.get_meta(std::string(prefs::HOME_VIEW_KEY)));
  rail_->set_home(view);
  calendar_active_ = view == "calendar";
  projects_active_ = view == "projects";
  insights_active_ = view == "insights";
  imports_active_ = view == "imports";
  if (calendar_active_) calendar_view_->anchor = today();
}

void MainWindow::_restore_geometry() {
  const corebridge::Json state = store_.window_state();
  const auto found = state.find("geometry");
  if (found == state.end() || !found->is_array() || found->size() != 4) return;
  std::array<double, 4> g{};
  for (std::size_t i = 0; i < 4; ++i) {
    if (!(*found)[i].is_number()) return;
    g[i] = (*found)[i].get<double>();
    if (!std::isfinite(g[i])) return;
  }
  QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  const int w = std::max(minimumWidth(), std::min(area.width(), static_cast<int>(std::clamp(g[2], 0.0, 1e6))));
  const int h = std::max(minimumHeight(), std::min(area.height(), static_cast<int>(std::clamp(g[3], 0.0, 1e6))));
  const int x = std::clamp(static_cast<int>(std::clamp(g[0], -1e6, 1e6)), area.left(),
                           std::max(area.left(), area.right() + 1 - w));
  const int y = std::clamp(static_cast<int>(std::clamp(g[1], -1e6, 1e6)), area.top(),
                           std::max(area.top(), area.bottom() + 1 - h));
  resize(w, h);
  move(x, y);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  try {
    corebridge::Json state = store_.window_state();
    const QRect g = geometry();
    state["geometry"] = corebridge::Json::array({g.x(), g.y(), g.width(), g.height()});
    store_.set_window_state(state);
  } catch (...) {
    diagnostics::logger().exception("uncaught exception");
  }
  // Hiding without a tray would leave nothing on a plain Linux desktop to bring the window back.
  if (keep_running_on_close && event->spontaneous() && QSystemTrayIcon::isSystemTrayAvailable()) {
    event->ignore();
    hide();
    emit hidden_to_background();
    return;
  }
  QMainWindow::closeEvent(event);
  if (event->isAccepted()) emit closed();
}

// ---- Waiting for their own work: they note the call ----

void MainWindow::open_settings() { _stub("open_settings"); }
void MainWindow::_about() { _stub("_about"); }
void MainWindow::show_whats_new() { _stub("show_whats_new"); }
void MainWindow::_maybe_onboard() { _stub("_maybe_onboard"); }
void MainWindow::_on_arrived() { _stub("_on_arrived"); }

}  // namespace main_window
