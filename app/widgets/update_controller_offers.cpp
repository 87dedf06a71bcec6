// What a finished check shows, the offer and the answers to it, every key the panel reports,
// and the panel's hosting under sheets: where it lives, where a message box opens, and the
// 400 ms watch that brings the panel back on top once the last sheet has closed.
#include <QApplication>
#include <QWidget>

#include <string>
#include <utility>

#include "shell/guarded_connect.h"
#include "system/diagnostics.h"
#include "widgets/update_controller.h"

namespace update_dialog {

namespace {

const diagnostics::Logger& log() {
  static const diagnostics::Logger logger("velora.update_dialog");
  return logger;
}

}  // namespace

void UpdateController::_cleanup() {
  _worker = nullptr;
  _thread = nullptr;
}

void UpdateController::_on_finished(std::optional<updates::UpdateInfo> info, std::optional<bool> manual) {
  // The feed's address and contents stay out of the log.
  log().info(std::string("update check done: ") + (info ? "an entry" : "no entry") +
             (manual.value_or(_manual) ? " (manual)" : ""));
}

void UpdateController::_on_failed(const QString&) { log().warning("update check failed"); }

void UpdateController::_show_when_clear() {}

void UpdateController::_prompt(const updates::UpdateInfo&) {}

std::optional<QString> UpdateController::_ask(const updates::UpdateInfo&) { return std::nullopt; }

void UpdateController::_chosen(const updates::UpdateInfo&, const QString&) {}

void UpdateController::_on_panel_action(const QString&) {}

// ---- The panel and the sheet watch ----

QWidget* UpdateController::_dialog_parent() const {
  if (QWidget* sheet = QApplication::activeModalWidget()) return sheet;
  return parent_widget;
}

update_panel::UpdatePanel* UpdateController::_panel() {
  if (!_panel_widget) {
    _panel_widget = new update_panel::UpdatePanel(update_panel::host_for(parent_widget));
    guarded::guarded_connect(_panel_widget.data(), &update_panel::UpdatePanel::action, this,
                             [this](const QString& key) { _on_panel_action(key); });
  }
  return _panel_widget.data();
}

void UpdateController::_hide_panel() {
  if (_panel_widget) _panel_widget->close_panel();
  _sheet_timer->stop();
}

void UpdateController::_watch_sheets() {
  _sheet_seen = _sheet_up();
  // A running watch keeps its phase.
  if (!_sheet_timer->isActive()) _sheet_timer->start();
}

void UpdateController::_check_sheets() {
  update_panel::UpdatePanel* panel = _panel_widget.data();
  const bool shown = panel && panel->isVisible();
  if (!shown && !_ready_install && !_store_restart_pending) {
    _sheet_timer->stop();
    return;
  }
  if (_sheet_up()) {
    _sheet_seen = true;
    return;
  }
  if (_sheet_seen && shown) {
    _sheet_seen = false;
    panel->_keep_on_top();
  }
  if (_ready_install) _finish_install();
  if (_store_restart_pending) _finish_store_critical();
}

}  // namespace update_dialog
