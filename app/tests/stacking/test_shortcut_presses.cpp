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
  std::function<bool(KeyRoads&)> did;
};

TEST_F(KeyRoads, EveryShortcutOfTheTableFiresOnceWhenPressedThroughTheXServer) {
  TaskComposer* composer = nullptr;
  int before = 0;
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
  const auto sheet_is = [](std::function<bool(QWidget*)> kind_of) {
    return [kind_of = std::move(kind_of)](KeyRoads&) { return kind_of(top_sheet()) && sheet_has_keyboard(); };
  };
  const auto a_task_added = [&](KeyRoads& t) {
    t.store->undo_group("Add task",
                        [&] { t.store->add_task({.genre_id = t.store->genres().front().id, .title = "Pressed"}); });
    before = live_tasks(t.path);
  };
  const std::map<QString, Press> presses = {
      {"Search, or add a task",
       {.did = [](KeyRoads& t) { return t.window->spotlight() && mapped(t.window->spotlight()); }}},
      {"New task", {.did = composer_open}},
      {"Add the task you're typing",
       {.before =
            [&](KeyRoads& t) {
              before = live_tasks(t.path);
              t.window->add_task();
            },
        .ready = composer_open,
        .typed = QStringLiteral("Typed through the keys"),
        .did = [&](KeyRoads& t) { return live_tasks(t.path) == before + 1; }}},
      {"Close the new task form",
       {.before = [](KeyRoads& t) { t.window->add_task(); },
        .ready = composer_open,
        .did = [&](KeyRoads&) { return composer && !composer->is_expanded(); }}},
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
      {"Settings",
       {.did = sheet_is([](QWidget* w) { return qobject_cast<settings_dialog::SettingsDialog*>(w) != nullptr; })}},
      {"Keyboard shortcuts",
       {.did = sheet_is([](QWidget* w) { return qobject_cast<ShortcutsDialog*>(w) != nullptr; })}},
      // Nothing to see in a test: the program's loop is not running. The item's one run is read.
      {"Quit Orvane", {.did = [](KeyRoads&) { return true; }}},
      {"Undo", {.before = a_task_added, .did = [&](KeyRoads& t) { return live_tasks(t.path) == before - 1; }}},
      {"Redo",
       {.before =
            [&](KeyRoads& t) {
              a_task_added(t);
              t.store->undo();
              before = live_tasks(t.path);
            },
        .did = [&](KeyRoads& t) { return live_tasks(t.path) == before + 1; }}},
      {"New list", {.did = sheet_is([](QWidget* w) { return qobject_cast<dialogs::GenreDialog*>(w) != nullptr; })}},
      {"Open the current list in its own window",
       {.before = [](KeyRoads& t) { t.window->_on_rail_genre(t.store->genres().front().id); },
        .did = [](KeyRoads& t) { return t.list_window_has_keyboard(); }}},
  };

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
      run({window_shown([&] {
             if (QWidget* focus = window->focusWidget()) focus->clearFocus();
             window->activateWindow();
             if (TaskCard* card = first_card(window.get())) card->check()->setFocus(Qt::TabFocusReason);
             if (press.before) press.before(*this);
           }),
           {QStringLiteral("the row's start"), [&] { return !press.ready || press.ready(*this); },
            [&] {
              if (!press.typed.isEmpty())
                xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), press.typed});
              stacking::press(x_keys(row.keys));
            }},
           {QStringLiteral("what the press does"), [&] { return press.did(*this); }, [&] { calm.start(); }},
           // A second run of the same item would come at once.
           {QStringLiteral("a moment after"), [&] { return calm.elapsed() > 400; }}});
      if (item) EXPECT_EQ(runs, 1) << "the item runs once for one press";
      EXPECT_NE(QApplication::focusWidget(), nullptr) << "the keyboard went nowhere";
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

}  // namespace
