// Every row of the shortcut table pressed as a person presses it: XTest key events through the X
// server, with the layout's key codes (xdotool), not Qt key events, which never pass through the
// key map that turns Ctrl, Shift and "/" into what a shortcut matches. Each press must do what
// its row says, and a menu item's press must run its item once.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "dialogs/genre_dialog.h"
#include "dialogs/settings/settings_dialog.h"
#include "system/shortcuts.h"
#include "tests/stacking/key_roads.h"
#include "tests/stacking/library_file.h"
#include "tests/stacking/screen_input.h"
#include "views/calendar/calendar_view.h"
#include "views/tasks/task_card.h"
#include "views/tasks/task_composer.h"
#include "widgets/check.h"
#include "widgets/key_focus.h"
#include "widgets/shortcuts_dialog.h"
#include "windows/genre_window.h"

namespace {

using namespace stacking;
using step_script::Step;

// The key names xdotool reads (X keysyms) for Qt's portable key text ("Ctrl+Shift+?").
QString x_keys(const QString& portable) {
  static const std::map<QString, QString> named = {
      {"Ctrl", "ctrl"},     {"Shift", "shift"}, {"Alt", "alt"},     {"Meta", "super"},  {"Esc", "Escape"},
      {"Return", "Return"}, {"Left", "Left"},   {"Right", "Right"}, {"Space", "space"}, {",", "comma"},
      {"?", "question"},    {"/", "slash"},     {".", "period"}};
  QStringList out;
  // "Ctrl++" would split badly; the table has no such key.
  for (const QString& part : portable.split(QLatin1Char('+'))) {
    const auto found = named.find(part);
    out << (found != named.end() ? found->second : part.toLower());
  }
  return out.join(QLatin1Char('+'));
}

// The menu bar's item holding `keys`, or nullptr for keys a widget handles itself.
QAction* menu_item_of(main_window::MainWindow& window, const QString& keys) {
  const QKeySequence wanted = QKeySequence::fromString(keys, QKeySequence::PortableText);
  for (QAction* top : window.menuBar()->actions())
    if (QMenu* menu = top->menu())
      for (QAction* action : menu->actions())
        if (action->shortcuts().contains(wanted)) return action;
  return nullptr;
}

// What a row needs before its press, and what the press must have done.
struct Press {
  std::function<void(KeyRoads&)> before = {};
  std::function<bool(KeyRoads&)> ready = {};  // waited for before the press
  QString typed = {};                         // typed first, key by key
  bool runs_item = true;                      // the menu's item holding the keys runs, where one does
  std::function<bool(KeyRoads&)> did;
};

// What the press of each row of the table must have done, by the row's action.
using Presses = std::map<QString, Press>;

class ShortcutPresses : public KeyRoads {
 protected:
  // Presses every row of the table, each from `start` (run once the main window has the
  // keyboard; true once the row's window has it on its first card), and reads what each did.
  void press_every_row(const Presses& presses, const std::function<bool()>& start) {
    for (const shortcuts::Group& group : shortcuts::groups()) {
      for (const shortcuts::Shortcut& row : group.shortcuts) {
        SCOPED_TRACE((row.keys + QStringLiteral(": ") + row.action).toStdString());
        const auto found = presses.find(row.action);
        if (found == presses.end()) {
          ADD_FAILURE() << "a row of the table that this test does not press";
          continue;
        }
        const Press& press = found->second;
        QAction* item = menu_item_of(*window, row.keys);
        int runs = 0;
        const QMetaObject::Connection counted = item ? QObject::connect(item, &QAction::triggered, [&runs] { ++runs; })
                                                     : QMetaObject::Connection();
        QElapsedTimer calm;
        run({window_shown([] {}),
             {QStringLiteral("the row's window with the keyboard"), start,
              [&] {
                if (press.before) press.before(*this);
              }},
             {QStringLiteral("the row's start"), [&] { return !press.ready || press.ready(*this); },
              [&] {
                if (!press.typed.isEmpty())
                  xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), press.typed});
                stacking::press(x_keys(row.keys));
              }},
             {QStringLiteral("what the press does"), [&] { return press.did(*this); }, [&] { calm.start(); }},
             // A second run of the same item would come at once.
             {QStringLiteral("a moment after"), [&] { return calm.elapsed() > 400; }}});
        if (item) EXPECT_LE(runs, 1) << "the item runs at most once for one press";
        if (item && press.runs_item) EXPECT_EQ(runs, 1) << "the item runs once for one press";
        EXPECT_NE(QApplication::focusWidget(), nullptr) << "the keyboard went nowhere";
        // Wherever a key left the keyboard (a page, a window the keys opened), its ring shows it.
        EXPECT_TRUE(key_focus::ring_shown(QApplication::focusWidget())) << "no ring where the keyboard is";
        EXPECT_EQ(region_of(QApplication::focusWidget()), nullptr) << "the keyboard left the pages for the sidebar";
        QObject::disconnect(counted);
        // Back to the board, as the next row starts.
        run({{QStringLiteral("every sheet closed"), [] {
                if (auto* top = qobject_cast<QDialog*>(top_sheet())) top->reject();
                return top_sheet() == nullptr;
              }}});
        if (list_window) list_window->close();
        if (window->spotlight()) window->spotlight()->hide();
        if (TaskComposer* c = composer_of_first_column(*this)) c->collapse();
        window->_on_rail_genre(std::nullopt);
      }
    }
  }

  // Shared by both tables: what each row's press shows in the main window.
  bool main_shows(QWidget* page) const { return page->isVisible() && has_keyboard(window.get()); }
  static std::function<bool(KeyRoads&)> sheet_is(std::function<bool(QWidget*)> kind_of) {
    return [kind_of = std::move(kind_of)](KeyRoads&) { return kind_of(top_sheet()) && sheet_has_keyboard(); };
  }
  static bool settings_sheet(QWidget* w) { return qobject_cast<settings_dialog::SettingsDialog*>(w) != nullptr; }
  static bool shortcuts_sheet(QWidget* w) { return qobject_cast<ShortcutsDialog*>(w) != nullptr; }
  static bool list_sheet(QWidget* w) { return qobject_cast<dialogs::GenreDialog*>(w) != nullptr; }
  static bool searching(KeyRoads& t) { return t.window->spotlight() && mapped(t.window->spotlight()); }
  void add_a_task() {
    store->undo_group("Add task", [&] { store->add_task({.genre_id = store->genres().front().id, .title = "Pressed"}); });
  }
  // The rows both windows answer alike, on the composer `add` opens (`open` once it has the
  // keyboard, `closed` once it folded), with `typed` typed into it: adding, closing, undo and
  // redo of the one library; `own_undo` where the window's own keys undo, not the menu's item.
  Presses editing_rows(std::function<void(KeyRoads&)> add, std::function<bool(KeyRoads&)> open,
                       std::function<bool(KeyRoads&)> closed, const QString& typed, bool own_undo) {
    const auto before = std::make_shared<int>(0);
    const auto a_task_added = [this, before](KeyRoads& t) {
      add_a_task();
      *before = live_tasks(t.path);
    };
    return {
        {"Add the task you're typing",
         {.before =
              [before, add](KeyRoads& t) {
                *before = live_tasks(t.path);
                add(t);
              },
          .ready = open,
          .typed = typed,
          .did = [before](KeyRoads& t) { return live_tasks(t.path) == *before + 1; }}},
        {"Close the new task form", {.before = add, .ready = open, .did = closed}},
        {"Undo",
         {.before = a_task_added,
          .runs_item = !own_undo,
          .did = [before](KeyRoads& t) { return live_tasks(t.path) == *before - 1; }}},
        {"Redo",
         {.before =
              [before, a_task_added](KeyRoads& t) {
                a_task_added(t);
                t.store->undo();
                *before = live_tasks(t.path);
              },
          .runs_item = !own_undo,
          .did = [before](KeyRoads& t) { return live_tasks(t.path) == *before + 1; }}},
    };
  }
};

TEST_F(ShortcutPresses, EveryShortcutOfTheTableFiresOnceWhenPressedThroughTheXServer) {
  TaskComposer* composer = nullptr;
  views::Day anchor{};
  const auto composer_open = [&](KeyRoads& t) {
    composer = composer_of_first_column(t);
    return composer && composer->is_expanded() && composer->isAncestorOf(QApplication::focusWidget()) &&
           has_keyboard(t.window.get());
  };
  const auto calendar_shown = [&](KeyRoads& t, const char* mode) {
    t.window->show_calendar_in(mode);
    anchor = calendar(t)->anchor;
    calendar(t)->setFocus(Qt::OtherFocusReason);
  };
  Presses presses = {
      {"Search, or add a task", {.did = searching}},
      {"New task", {.did = composer_open}},
      {"All tasks",
       {.before = [](KeyRoads& t) { t.window->show_insights(); },
        .did = [](KeyRoads& t) { return t.window->board()->isVisible(); }}},
      {"Calendar", {.did = [](KeyRoads& t) { return t.window->calendar_view()->isVisible(); }}},
      {"Insights", {.did = [](KeyRoads& t) { return t.window->insights_view()->isVisible(); }}},
      {"Week view",
       {.before = [&](KeyRoads& t) { calendar_shown(t, "month"); },
        .did = [](KeyRoads& t) { return t.window->calendar_view()->isVisible() && calendar(t)->mode == "week"; }}},
      {"Month view",
       {.did = [](KeyRoads& t) { return t.window->calendar_view()->isVisible() && calendar(t)->mode == "month"; }}},
      {"Previous week or month",
       {.before = [&](KeyRoads& t) { calendar_shown(t, "week"); },
        .did =
            [&](KeyRoads& t) {
              return date::sys_days(calendar(t)->anchor) == date::sys_days(anchor) - date::days(7);
            }}},
      {"Next week or month",
       {.before = [&](KeyRoads& t) { calendar_shown(t, "week"); },
        .did =
            [&](KeyRoads& t) {
              return date::sys_days(calendar(t)->anchor) == date::sys_days(anchor) + date::days(7);
            }}},
      {"Settings", {.did = sheet_is(settings_sheet)}},
      {"Keyboard shortcuts", {.did = sheet_is(shortcuts_sheet)}},
      // Nothing to see in a test: the program's loop is not running. The item's one run is read.
      {"Quit Orvane", {.did = [](KeyRoads&) { return true; }}},
      {"New list", {.did = sheet_is(list_sheet)}},
      {"Open the current list in its own window",
       {.before = [](KeyRoads& t) { t.window->_on_rail_genre(t.store->genres().front().id); },
        .did = [](KeyRoads& t) { return t.list_window_has_keyboard(); }}},
  };
  presses.merge(editing_rows([](KeyRoads& t) { t.window->add_task(); }, composer_open,
                             [&](KeyRoads&) { return composer && !composer->is_expanded(); },
                             QStringLiteral("Typed through the keys"), false));
  press_every_row(presses, [&] {
    if (QWidget* focus = window->focusWidget()) focus->clearFocus();
    window->activateWindow();
    if (TaskCard* card = first_card(window.get())) card->check()->setFocus(Qt::TabFocusReason);
    return true;
  });
}

// The same rows pressed in a list's own window: the window's own keys keep their meaning there
// (Ctrl+N adds to its list, Ctrl+Z and Ctrl+Shift+Z undo and redo, Ctrl+W closes it); what the
// main window shows (a page, Settings, the search, the sheet of keys, a new list) brings it
// forward and shows it there; Space held with Ctrl ticks nothing.
TEST_F(ShortcutPresses, EveryShortcutOfTheTableAnswersInAListsOwnWindow) {
  std::string other_list;
  views::Day anchor{};
  const auto own_composer = [](KeyRoads& t) -> TaskComposer* {
    return t.list_window ? dynamic_cast<TaskComposer*>(t.list_window->composer()) : nullptr;
  };
  const auto composer_open = [&](KeyRoads& t) {
    TaskComposer* composer = own_composer(t);
    return composer && composer->is_expanded() && composer->isAncestorOf(QApplication::focusWidget()) &&
           t.list_window_has_keyboard();
  };
  // The list window keeps the keyboard, on what it was on.
  const auto stays = [](KeyRoads& t) {
    return t.list_window_has_keyboard() && t.list_window->isAncestorOf(QApplication::focusWidget());
  };
  const auto calendar_in = [&](KeyRoads& t, const char* mode) {
    t.window->show_calendar_in(mode);
    anchor = calendar(t)->anchor;
  };
  const auto sheet_over_main = [](std::function<bool(QWidget*)> kind_of) {
    return [kind_of = std::move(kind_of)](KeyRoads& t) {
      QWidget* top = top_sheet();
      return kind_of(top) && sheet_has_keyboard() && top->parentWidget() &&
             top->parentWidget()->window() == t.window.get();
    };
  };
  std::string task_opened;
  Presses presses = {
      {"Search, or add a task",
       {.before =
            [&](KeyRoads&) {
              auto* card = qobject_cast<TaskCard*>(card_of(QApplication::focusWidget()));
              task_opened = card ? card->task_id().toStdString() : std::string();
            },
        .did =
            [&](KeyRoads& t) {
              // The search's key never ticks the card that held the keyboard.
              return searching(t) && has_keyboard(t.window.get()) && !task_opened.empty() &&
                     value_in_file(t.path, "SELECT completed FROM tasks WHERE id = '" + task_opened + "'") == "0";
            }}},
      {"New task", {.runs_item = false, .did = composer_open}},
      {"All tasks",
       {.before = [](KeyRoads& t) { t.window->show_insights(); },
        .did = [this](KeyRoads& t) { return main_shows(t.window->board()); }}},
      {"Calendar", {.did = [this](KeyRoads& t) { return main_shows(t.window->calendar_view()); }}},
      {"Insights", {.did = [this](KeyRoads& t) { return main_shows(t.window->insights_view()); }}},
      // Its own: the window closes.
      {"Week view", {.runs_item = false, .did = [](KeyRoads& t) { return !t.list_window; }}},
      {"Month view",
       {.did =
            [this](KeyRoads& t) {
              return main_shows(t.window->calendar_view()) && calendar(t)->mode == "month";
            }}},
      // The calendar's own keys: a list's window shows no calendar, and the one in the main
      // window stays where it was.
      {"Previous week or month",
       {.before = [&](KeyRoads& t) { calendar_in(t, "week"); },
        .runs_item = false,
        .did = [&](KeyRoads& t) { return stays(t) && calendar(t)->anchor == anchor; }}},
      {"Next week or month",
       {.before = [&](KeyRoads& t) { calendar_in(t, "week"); },
        .runs_item = false,
        .did = [&](KeyRoads& t) { return stays(t) && calendar(t)->anchor == anchor; }}},
      {"Settings", {.did = sheet_over_main(settings_sheet)}},
      {"Keyboard shortcuts", {.did = sheet_over_main(shortcuts_sheet)}},
      {"Quit Orvane", {.did = [](KeyRoads&) { return true; }}},
      {"New list", {.did = sheet_over_main(list_sheet)}},
      // The main window's current list comes forward in a window of its own.
      {"Open the current list in its own window",
       {.before = [&](KeyRoads& t) { t.window->_on_rail_genre(other_list); },
        .did = [&](KeyRoads& t) { return t.list_window_has_keyboard() && t.list_window->genre_id() == other_list; }}},
  };
  // Its own composer, and its own undo and redo, of the one library.
  presses.merge(editing_rows([](KeyRoads& t) { t.list_window->add_task(); }, composer_open,
                             [&](KeyRoads& t) { return own_composer(t) && !own_composer(t)->is_expanded(); },
                             QStringLiteral("Typed in its window"), true));
  other_list = store->genres().back().id;
  press_every_row(presses, [this] {
    if (!list_window || !list_window->isVisible()) open_list_window();
    if (!list_window_has_keyboard()) {
      list_window->activateWindow();
      return false;
    }
    TaskCard* card = first_card(list_window.data());
    if (!card) return false;
    if (QApplication::focusWidget() != card->check()) card->check()->setFocus(Qt::TabFocusReason);
    return QApplication::focusWidget() == card->check();
  });
}

}  // namespace
