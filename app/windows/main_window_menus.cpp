// The menu bar with its keys, lent to the program's other windows, the window's own keys (F10 for
// the menus, Return on a button), and the Undo and Redo commands with their toasts.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>

#include <algorithm>

#include "rules/action_toasts.h"
#include "shell/guarded_connect.h"
#include "system/diagnostics.h"
#include "system/prefs.h"
#include "system/shortcuts.h"
#include "views/calendar/calendar_labels.h"
#include "widgets/sheet.h"
#include "widgets/toast.h"
#include "windows/main_window.h"
#include "windows/window_saves.h"

namespace main_window {

namespace {

QKeySequence keys(const char* portable) {
  return QKeySequence(QString::fromLatin1(portable), QKeySequence::PortableText);
}

// A desktop program off the Mac opens its menus from the keyboard: Alt and the title's first
// letter (the titles' first letters differ), as well as F10.
QString menu_title(const char* title) {
#ifdef Q_OS_MACOS
  return QString::fromUtf8(title);
#else
  return QLatin1Char('&') + QString::fromUtf8(title);
#endif
}

}  // namespace

void MainWindow::_build_menu() {
  QMenuBar* bar = menuBar();
  // Every item runs through a guard: a failure must not leave a slot. An item that shows what it
  // does in this window (`here`) brings the window forward first when its keys were pressed in
  // a window it is lent to, and closes the search over the page, which would otherwise stand
  // over what the item shows and keep the keyboard from it. The search's own item toggles it.
  auto item = [this](QMenu* menu, const QString& text, const QList<QKeySequence>& sequences,
                     std::function<void()> run, bool here = true) {
    auto* action = new QAction(text, this);
    action->setShortcuts(sequences);
    menu->addAction(action);
    guarded::guarded_connect(action, &QAction::triggered, this, [this, action, here, run = std::move(run)] {
      if (here && !_come_forward_for(action)) return;
      if (here && action != search_action_ && spotlight_ && spotlight_->is_open()) spotlight_->close_panel();
      run();
    });
    commands_.push_back(action);
    return action;
  };

  QMenu* app = bar->addMenu(menu_title("Orvane"));
  about_action_ = item(app, QStringLiteral("About Orvane"), {}, [this] { _about(); });
  about_action_->setMenuRole(QAction::AboutRole);
  item(app, QStringLiteral("Settings…"), {keys("Ctrl+,")}, [this] {
    open_settings();
  })->setMenuRole(QAction::PreferencesRole);
  item(
      app, QStringLiteral("Quit Orvane"), {keys("Ctrl+Q")}, [] { QCoreApplication::quit(); },
      false)
      ->setMenuRole(QAction::QuitRole);

  QMenu* edit = bar->addMenu(menu_title("Edit"));
  undo_action_ = item(edit, QStringLiteral("Undo"), {keys("Ctrl+Z")}, [this] { undo(); }, false);
  redo_action_ =
      item(edit, QStringLiteral("Redo"), {keys("Ctrl+Shift+Z"), keys("Ctrl+Y")}, [this] { redo(); }, false);

  QMenu* task = bar->addMenu(menu_title("Task"));
  item(task, QStringLiteral("New Task"), QKeySequence::keyBindings(QKeySequence::New), [this] { add_task(); });
  search_action_ = item(task, QStringLiteral("Search…"), {}, [this] { toggle_search(); });

  QMenu* view = bar->addMenu(menu_title("View"));
  item(view, QStringLiteral("Insights"), {keys("Ctrl+I")}, [this] { show_insights(); });
  item(view, QStringLiteral("All Lists"), {keys("Ctrl+1")}, [this] { _on_rail_genre(std::nullopt); });
  item(view, QStringLiteral("Calendar"), {keys("Ctrl+2")}, [this] { show_calendar(); });
  struct ModeItem {
    const char* label;
    const char* keys;
    const char* mode;
  };
  for (const ModeItem& row : {ModeItem{"Week", "Ctrl+W", calendar_view::WEEK}, ModeItem{"Month", "Ctrl+M", calendar_view::MONTH}}) {
    const std::string mode = row.mode;
    item(view, QString::fromLatin1(row.label), {keys(row.keys)}, [this, mode] { show_calendar_in(mode); });
  }

  QMenu* list = bar->addMenu(menu_title("List"));
  item(list, QStringLiteral("New List"), {keys("Ctrl+L")}, [this] { add_genre(); });
  // The list's window comes forward itself.
  QAction* open_current = item(
      list, QStringLiteral("Open Current List in Window"), {keys("Ctrl+O")}, [this] { _open_current(); }, false);
  // Shown disabled where no list is the current one; its key stays live for the next page.
  guarded::guarded_connect(list, &QMenu::aboutToShow, this, [this, open_current] {
    open_current->setEnabled(selected_genre_id_ && !selected_genre_id_->empty());
  });
  guarded::guarded_connect(list, &QMenu::aboutToHide, this, [open_current] { open_current->setEnabled(true); });

  QMenu* help = bar->addMenu(menu_title("Help"));
  // Shown as the sheet and Settings name the keys; the press itself matches the second.
  item(help, QStringLiteral("Keyboard Shortcuts"), {keys(shortcuts::SHEET_KEYS[0]), keys(shortcuts::SHEET_KEYS[1])},
       [this] { show_shortcuts(); });

#ifndef Q_OS_MACOS
  // F10 opens the first menu, as Alt and a title's letter opens that one.
  auto* menus = new QAction(QStringLiteral("Menu bar"), this);
  menus->setShortcut(keys("F10"));
  addAction(menus);
  guarded::guarded_connect(menus, &QAction::triggered, this, [this] {
    QMenuBar* shown = menuBar();
    const QList<QAction*> titles = shown->actions();
    if (!titles.isEmpty() && shown->isVisible()) shown->setActiveAction(titles.front());
  });
#endif

  // The search keys last, once every other item holds its keys: two items on one key run
  // neither, so stored keys another item uses give way to the default (the stored text stays).
  std::string search = prefs::search_shortcut(store_.get_meta(std::string(prefs::SEARCH_SHORTCUT_KEY)));
  if (taken_keys().count(search)) search = prefs::search_shortcut_default();
  search_action_->setShortcut(QKeySequence(QString::fromStdString(search), QKeySequence::PortableText));
}

void MainWindow::lend_commands(QWidget* other) {
  // Keys the other window gives a meaning of its own keep it there: two commands on one key in
  // one window would run neither.
  QList<QKeySequence> own;
  for (const QShortcut* shortcut : other->findChildren<QShortcut*>())
    if (const auto* owner = qobject_cast<const QWidget*>(shortcut->parent()); owner && owner->window() == other)
      own << shortcut->keys();
  for (const QAction* action : other->actions()) own << action->shortcuts();
  for (QAction* command : commands_) {
    if (other->actions().contains(command)) continue;
    const QList<QKeySequence> keys = command->shortcuts();
    if (std::none_of(keys.begin(), keys.end(), [&](const QKeySequence& k) { return own.contains(k); }))
      other->addAction(command);
  }
}

bool MainWindow::_come_forward_for(const QAction* command) {
  QWidget* active = QApplication::activeWindow();
  // Pressed here, or run by the program with no window of its own active: nothing to bring.
  if (!active || active == this || !command->associatedObjects().contains(active)) return true;
  if (isMinimized()) showNormal();
  else show();
  raise();
  activateWindow();
  // A sheet open here stays the person's business: it comes forward with the window, and the
  // command waits until it is done.
  QWidget* top = sheet::owner(this);
  if (top == this) {
    // The window manager activates it a moment later; until then the keyboard is still the
    // other window's, and what the command opens would take it from there (and give it back
    // there) in place of where this window had it.
    QApplication::setActiveWindow(this);
    return true;
  }
  top->raise();
  top->activateWindow();
  return false;
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
  // A button Return reached unanswered presses as Space does: a control the keyboard can
  // reach does what it says from either key.
  auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && button && button->isEnabled() &&
      button->window() == this) {
    event->accept();
    button->click();
    return;
  }
  QMainWindow::keyPressEvent(event);
}

// An undo or redo can take away the card that holds the keyboard (an added task, a deleted one
// back): the keyboard goes on nearby.
void MainWindow::undo() {
  std::optional<std::string> label;
  bool saved = false;
  window_saves::change_from_focused_card(
      *this, [&] { saved = _save(QStringLiteral("Couldn't undo"), [&] { label = store_.undo(); }); });
  if (saved) toast_->show_message(action_toasts::undid(label));
}

void MainWindow::redo() {
  std::optional<std::string> label;
  bool saved = false;
  window_saves::change_from_focused_card(
      *this, [&] { saved = _save(QStringLiteral("Couldn't redo"), [&] { label = store_.redo(); }); });
  if (saved) toast_->show_message(action_toasts::redid(label));
}

}  // namespace main_window
