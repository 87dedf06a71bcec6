// The usable state and the menu locks, the start page, the stored place, closing, About and the
// data folder, the update hooks, and the operations that wait for their own work.
#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSystemTrayIcon>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>

#include "platform/file_manager.h"
#include "system/diagnostics.h"
#include "system/identity.h"
#include "system/paths.h"
#include "system/prefs.h"
#include "system/shortcuts.h"
#include "windows/main_window.h"

namespace main_window {

namespace {

// The date on the local wall clock, rounded down to whole days, so 23:59 still belongs to the day
// that is ending.
date::year_month_day today() { return date::year_month_day(date::floor<date::days>(timefmt::now_local().wall)); }

// A menu item's text less its mnemonics; a menu item also drops its trailing "…", a window
// action keeps it.
std::string command_name(const QAction* action, bool menu_item) {
  QString text = action->text().remove(QLatin1Char('&'));
  while (menu_item && text.endsWith(QChar(0x2026))) text.chop(1);
  // Trimmed last, because taking off the ellipsis can bare a space: "Search …" becomes "Search".
  return text.trimmed().toStdString();
}

}  // namespace

// Reads x, y, width and height in the order closeEvent stores them, and returns nothing unless all
// four are integers. For an area of 1920 by 1040 at 0,0 and a minimum of 800 by 600, a stored
// 1800, -50, 1000, 2000 gives width 1000, height 1040, x 920 and y 0.
std::optional<QRect> restored_geometry(const corebridge::Json& state, const QRect& area, const QSize& minimum) {
  if (!state.is_object()) return std::nullopt;
  const auto found = state.find("geometry");
  if (found == state.end() || !found->is_array() || found->size() != 4) return std::nullopt;
  std::array<std::int64_t, 4> g{};
  for (std::size_t i = 0; i < 4; ++i) {
    const corebridge::Json& v = (*found)[i];
    // Booleans and fractions (10.0 too) are not integers here.
    if (!v.is_number_integer()) return std::nullopt;
    // An unsigned value above INT64_MAX would turn negative when read as signed and send the
    // window to the wrong edge, so it is held at INT64_MAX and then limited like any other large
    // number.
    if (v.is_number_unsigned())
      g[i] = v.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX) ? INT64_MAX : v.get<std::int64_t>();
    else
      g[i] = v.get<std::int64_t>();
  }
  // In 64 bits every bound below stays near the area, so the results fit an int.
  const std::int64_t left = area.left(), top = area.top();
  // The last pixel inside the area, as QRect counts it: left 0 and width 1920 give 1919. The + 1
  // in the lines for x and y belongs to this.
  const std::int64_t right = left + area.width() - 1, bottom = top + area.height() - 1;
  // The area caps the size first and the minimum is applied last, so the minimum wins where the
  // two conflict. A stored width that is zero or negative also comes out as the minimum.
  const std::int64_t w = std::max<std::int64_t>(minimum.width(), std::min<std::int64_t>(g[2], area.width()));
  const std::int64_t h = std::max<std::int64_t>(minimum.height(), std::min<std::int64_t>(g[3], area.height()));
  // The far edges win: a window larger than the area starts left of or above it.
  const std::int64_t x = std::min(std::max(g[0], left), right - w + 1);
  const std::int64_t y = std::min(std::max(g[1], top), bottom - h + 1);
  return QRect(static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h));
}

// Qt marks a close as spontaneous when it comes from the window system, so a close() called by the
// program itself really closes the window, even with keep_running set.
bool hides_on_close(bool keep_running, bool spontaneous, bool tray_available) {
  // Hiding without a tray would leave nothing on a plain Linux desktop to bring the window back.
  return keep_running && spontaneous && tray_available;
}

QString about_text(std::string_view version) {
  // The length is passed along because a string_view need not end in a null character.
  return QStringLiteral("Orvane ") + QString::fromUtf8(version.data(), static_cast<qsizetype>(version.size())) +
         QStringLiteral("\n\nA time-weighted task manager.") +
         QStringLiteral("\n\nYour lists and tasks stay on this computer when the app updates.") +
         QStringLiteral("\nBefore switching computers, use Settings \u2192 General \u2192 Export backup, then Import "
                        "backup on the new one.") +
         QStringLiteral("\n\nOrvane \u2192 Settings for themes and list colors.");
}

// A window without a gate counts as usable; with one, every state but GATE_APP locks it.
bool MainWindow::usable() const { return !gate_ || gate_->state() == views::GATE_APP; }

void MainWindow::_set_usable(bool on) {
  for (QAction* action : _lockable_actions()) action->setEnabled(on);
  // Must follow the loop, which has just set Undo and Redo like the other items: the other way
  // round, Undo could stay enabled with nothing to undo. It asks usable() and not `on`, so the
  // gate has to be in its new state by now.
  _refresh_undo_actions();
  emit usable_changed(on);
}

std::vector<QAction*> MainWindow::_lockable_actions() const {
  std::vector<QAction*> out;
  // menuWidget() is asked because QMainWindow's menuBar() would create an empty bar where there is
  // none.
  QMenuBar* bar = menuWidget() ? qobject_cast<QMenuBar*>(menuWidget()) : nullptr;
  if (!bar) return out;
  for (QAction* top : bar->actions()) {
    QMenu* menu = top->menu();
    if (!menu) continue;
    // Goes one level deep: an item that opens a submenu is listed, the items inside it are not.
    // About is left out, so it stays available while the rest is locked.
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
    // A label "Add task" gives "Undo Add task". An empty label leaves the bare verb, yet the item
    // is still enabled, since only a missing label means there is nothing to undo.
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

// Only disables, and does nothing when no critical update is active. Either the Quit role or
// "Quit" in the text is enough to keep an item enabled.
void MainWindow::_lock_for_critical_update() {
  if (!is_critical_update_active()) return;
  for (QAction* action : _lockable_actions())
    if (action->menuRole() != QAction::QuitRole && !action->text().contains(QStringLiteral("Quit")))
      action->setEnabled(false);
}

bool MainWindow::is_critical_update_active() const { return updates_ && updates_->critical_active(); }

void MainWindow::_auto_check_updates() { updates_->check(false); }

// Maps each key, as portable text, to the name of the command that holds it. Menu items are read
// first and the last of two on one key wins; the window's own actions only fill keys still free.
std::map<std::string, std::string> MainWindow::taken_keys() {
  std::map<std::string, std::string> out;
  if (QMenuBar* bar = qobject_cast<QMenuBar*>(menuWidget())) {
    for (QAction* top : bar->actions()) {
      QMenu* menu = top->menu();
      if (!menu) continue;
      for (QAction* action : menu->actions()) {
        // The search's present keys do not count as taken, or they would seem to be in conflict
        // with themselves.
        if (action == search_action_) continue;
        for (const QKeySequence& keys : action->shortcuts()) {
          const std::string text = keys.toString(QKeySequence::PortableText).toStdString();
          if (!text.empty()) out[text] = command_name(action, true);
        }
      }
    }
  }
  // The same press read from its base key is held by no item, yet taken.
  if (const auto sheet = out.find(shortcuts::SHEET_KEYS[0]); sheet != out.end())
    for (const char* same : shortcuts::SHEET_KEYS) out.emplace(same, sheet->second);
  for (QAction* action : actions()) {
    for (const QKeySequence& keys : action->shortcuts()) {
      const std::string text = keys.toString(QKeySequence::PortableText).toStdString();
      if (text.empty() || out.count(text)) continue;
      const std::string name = command_name(action, false);
      out[text] = name.empty() ? "used" : name;
    }
  }
  return out;
}

// Sets at most one page flag; a view that matches none of the four names leaves them all false,
// which means the lists. Nothing is drawn here.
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
  QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  // The place is fitted to the screen the window is on now, which may be smaller than the one it
  // was saved on.
  const auto place = restored_geometry(store_.window_state(), screen->availableGeometry(), minimumSize());
  if (place) setGeometry(*place);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  try {
    // Saved before the choice between hiding and closing, so both keep the place. geometry()
    // leaves out the window frame, as does the setGeometry() that restores it.
    const QRect g = geometry();
    store_.set_window_state(
        corebridge::Json::object({{"geometry", corebridge::Json::array({g.x(), g.y(), g.width(), g.height()})}}));
  } catch (...) {
    // A place that could not be saved is no reason to keep the window open.
    diagnostics::logger().exception("uncaught exception");
  }
  // The tray_available_ function, where set, answers in place of Qt's own query.
  const bool tray = tray_available_ ? tray_available_() : QSystemTrayIcon::isSystemTrayAvailable();
  if (hides_on_close(keep_running_on_close, event->spontaneous(), tray)) {
    // An ignored event tells Qt to keep the window, and the return below keeps closed() from being
    // emitted for a window that is only hidden.
    event->ignore();
    hide();
    emit hidden_to_background();
    return;
  }
  QMainWindow::closeEvent(event);
  // Emitted only once the base class has let the close stand.
  if (event->isAccepted()) emit closed();
}

void MainWindow::_about() {
  prompts_->about(this, QStringLiteral("About Orvane"), about_text(identity::VERSION));
}

void MainWindow::reveal_data_folder() {
  file_manager::show_folder(QString::fromStdString(paths::support_dir().string()));
}

bool MainWindow::is_update_panel_visible() const { return updates_ && updates_->panel_visible(); }

}  // namespace main_window
