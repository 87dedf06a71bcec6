// Keys across sheets and pages, through the X server, as one table: what the keys make act
// (read from the library's file where they store or must not), and where the keyboard is after,
// ringed on the screen: a focused Cancel or Save by Return, the composer's Tab road, the segmented
// choices by arrows, the plan's weekday pills, a switch in Settings, a list's own window, a card
// deleted from a list's page or window, Show more, and the keyboard given back after each sheet
// and overlay.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <functional>
#include <string>
#include <vector>

#include "dialogs/imports/add_calendar_dialog.h"
#include "dialogs/settings/settings_dialog.h"
#include "dialogs/task_dialog.h"
#include "tests/stacking/key_roads.h"
#include "tests/stacking/library_file.h"
#include "tests/stacking/screen_input.h"
#include "views/calendar/calendar_chip.h"
#include "views/calendar/calendar_day_cell.h"
#include "views/calendar/calendar_view.h"
#include "views/imports/add_calendar_column.h"
#include "views/imports/import_column.h"
#include "views/imports/import_item_row.h"
#include "views/imports/imports_view.h"
#include "views/spotlight/spotlight.h"
#include "views/tasks/close_hint.h"
#include "views/tasks/genre_column.h"
#include "views/tasks/task_board.h"
#include "views/tasks/task_card.h"
#include "views/tasks/task_composer.h"
#include "views/tasks/trash_button.h"
#include "widgets/check.h"
#include "widgets/forms/days_field.h"
#include "widgets/forms/weekday_bar.h"
#include "widgets/imports/add_calendar_button.h"
#include "widgets/switch.h"
#include "windows/genre_window.h"

namespace {

using namespace stacking;

// The Imports page's Add a calendar button: the empty page's, else the last column's.
QWidget* add_calendar_button(main_window::MainWindow& w) {
  // Hidden buttons are found by findChildren too, so visibility decides, not presence. A visible
  // column wins over a free-standing button.
  for (auto* column : w.findChildren<AddCalendarColumn*>())
    if (column->isVisible()) return column->add_button();
  for (auto* button : w.findChildren<AddCalendarButton*>())
    if (button->isVisible()) return button;
  return nullptr;
}

// The Show more button of the Imports page's first column, once the page has laid it out (below
// the rows in view: Tab scrolls to it).
QPushButton* show_more_of(main_window::MainWindow& w) {
  auto* page = dynamic_cast<ImportsView*>(w.imports_view());
  if (!page || !page->isVisible() || page->columns.empty()) return nullptr;
  // First in the order of `columns`, which need not be the leftmost on the screen.
  ImportColumn* column = page->columns.begin()->second;
  // Slots still waiting to be filled end the search before it starts, and the answer is nullptr.
  // Layout items without a widget fall out at the cast. The button is asked to be mapped and
  // enabled but not clickable, since it may lie below the part scrolled into view.
  for (int i = 0; column->_slots.empty() && i < column->sections->count(); ++i)
    if (auto* more = qobject_cast<QPushButton*>(column->sections->itemAt(i)->widget());
        more && mapped(more) && more->isEnabled())
      return more;
  return nullptr;
}

// The calendar's waiting "+N more", while the row shows one.
QLabel* waiting_more(CalendarView* view) {
  if (!view) return nullptr;
  // The label is known by its object name. One that is hidden or partly cut off counts as not
  // there, so callers can take nullptr as a row with no such note in sight.
  for (auto* label : view->overdue_row()->findChildren<QLabel*>(QStringLiteral("calendarNote")))
    if (clickable(label)) return label;
  return nullptr;
}

// The locals declared first carry what a row saw before its keys to the check made after them: the
// calendar's anchor, the import column with its button's index, and the switch's state. The
// lambdas hold them by reference, which is sound because run_roads is called while they are in
// scope. Where a row asks that nothing was stored, it reads the library's file as well, since a
// closed sheet alone would not tell Cancel from Save.
TEST_F(KeyRoads, KeysActAndTheKeyboardComesBackRinged) {
  views::Day anchor_before{};
  QPointer<ImportColumn> more_column;
  int first_shown = -1;
  bool switch_was = false;
  // Holds once the first column has a composer and the focus is outside it. No number of Tabs is
  // written down, so a control added to the composer does not break the rows that use this.
  const KeyRoad::Act tab_out_of_composer{QStringLiteral("Tab"), {}, [](OverWindow& t) {
                                           TaskComposer* composer = composer_of_first_column(t);
                                           return composer && !composer->isAncestorOf(QApplication::focusWidget());
                                         }};
  // Gives nullptr until the settings sheet is mapped and has the keyboard; a key sent earlier
  // would land in the window behind it.
  const auto settings_tabs = []() -> QWidget* {
    auto* settings = qobject_cast<settings_dialog::SettingsDialog*>(top_sheet());
    return settings && mapped(settings) && has_keyboard(settings) ? settings->findChild<QFrame*>(QStringLiteral("settingsTabs"))
                                                                   : nullptr;
  };
  const auto open_window = [this](OverWindow&) { open_list_window(); };
  const auto window_keyed = [this] { return list_window_has_keyboard(); };
  run_roads({
      {"Edit task: Return on a focused Cancel stores nothing", {}, on_card,
       {key("Return"), fill_title("Changed by the keys"), focus_footer("sheetCancel"), key("Return")},
       [&](OverWindow&) { return !top_sheet() && title_in_file(path, task_id) == original; }, back_on_opener, card_of},
      {"Edit task: Return on Save stores the title", {}, on_card,
       {key("Return"), fill_title("Saved by the keys"), focus_footer("sheetAccept"), key("Return")},
       [&](OverWindow&) { return !top_sheet() && title_in_file(path, task_id) == "Saved by the keys"; }, back_on_opener,
       card_of},
      {"Plan: Return on a focused Cancel plans nothing", {}, on_card,
       {run_([&](OverWindow& t) { t.window->plan_project(task_id); }), focus_footer("sheetCancel"), key("Return")},
       [&](OverWindow&) { return !top_sheet() && live_tasks(path) == tasks_before; }, back_on_opener, card_of},
      {"Plan: Space toggles a weekday pill", {}, on_card,
       {run_([&](OverWindow& t) { t.window->plan_project(task_id); }),
        in_sheet([](OverWindow&) {
          // The bar gets the focus directly, with Tab's reason, so the row does not depend on how
          // many controls stand before it in the sheet.
          if (auto* bar = top_sheet() ? top_sheet()->findChild<WeekdayBar*>() : nullptr) bar->setFocus(Qt::TabFocusReason);
        }),
        key("Tab"), key("space")},
       [](OverWindow&) {
         auto* bar = top_sheet() ? top_sheet()->findChild<WeekdayBar*>() : nullptr;
         auto* days = top_sheet() ? top_sheet()->findChild<DaysField*>() : nullptr;
         // Both halves are needed: the index shows that Tab moved on to pill 1 inside the bar, and
         // the set shows that Space switched off weekday 1 and not the pill the bar started on.
         return bar && days && bar->key_index() == 1 && days->off_weekdays.count(1) == 1;
       },
       [](OverWindow&) -> QWidget* {
         auto* bar = top_sheet() ? top_sheet()->findChild<WeekdayBar*>() : nullptr;
         return bar && bar->hasFocus() ? bar : nullptr;
       }},
      {"Add a calendar: Return on a focused Cancel adds nothing", [](OverWindow& t) { t.window->show_imports(); },
       [&](OverWindow& t) -> QWidget* {
         QWidget* add = add_calendar_button(*t.window);
         // The button is remembered as the opener only once it can be clicked; until then the
         // answer is nullptr.
         return add && clickable(add) ? (opener = add) : nullptr;
       },
       {key("Return"),
        in_sheet([](OverWindow&) {
          // An address in the field makes the row tell something: with the field empty, a library
          // without feeds would prove little about Cancel.
          if (auto* sheet = qobject_cast<dialogs::AddCalendarDialog*>(top_sheet()))
            sheet->url->setText(QStringLiteral("https://school.example/cal.ics"));
        }),
        focus_footer("sheetCancel"), key("Return")},
       [&](OverWindow&) { return !top_sheet() && rows_in_file(path, "feeds") == 0; },
       [](OverWindow& t) -> QWidget* {
         // Looked up afresh instead of taken from `opener`, so a button the page has built anew is
         // accepted as well.
         QWidget* add = add_calendar_button(*t.window);
         return add && QApplication::focusWidget() == add && !top_sheet() && has_keyboard(t.window.get()) ? add : nullptr;
       }},
      {"The composer: Ctrl+N, Tab through its controls to the column's first card", {}, on_card,
       {key("ctrl+n"),
        tab_out_of_composer},
       [&](OverWindow& t) {
         TaskComposer* composer = composer_of_first_column(t);
         // Leaving by Tab must not fold the composer: it has to be still expanded, with its title
         // in sight, while the keyboard is already on the card.
         return composer && composer->is_expanded() && clickable(composer->title());
       },
       [&](OverWindow& t) -> QWidget* {
         auto* board = dynamic_cast<board::TaskBoard*>(t.window->board());
         board::GenreColumn* column = board ? board->column(board->order().front()) : nullptr;
         TaskCard* card = column ? first_card(column) : nullptr;
         // The keyboard has to be on the card's tick, the part of a card that takes the focus, and
         // it must be the first card of the board's first column.
         return card && QApplication::focusWidget() == card->check() ? card->check() : nullptr;
       },
       card_of},
      {"The composer: Shift+Tab back to its close, Escape back to the card", {}, on_card,
       {key("ctrl+n"),
        tab_out_of_composer,
        key("shift+Tab"),
        run_([&](OverWindow& t) {
          TaskComposer* composer = composer_of_first_column(t);
          // Checked between the two keys, because Escape could fold the composer from another of
          // its controls too and the end would look the same. A miss is recorded and the road goes
          // on.
          EXPECT_TRUE(composer && QApplication::focusWidget() == static_cast<QWidget*>(composer->close_hint())) << "Shift+Tab to the close";
        }),
        key("Escape")},
       [&](OverWindow& t) {
         TaskComposer* composer = composer_of_first_column(t);
         return composer && !composer->is_expanded();
       },
       back_on_opener, card_of},
      {"Week | Month: Right chooses Month and pages nothing", [](OverWindow& t) { t.window->show_calendar_in("week"); },
       [&](OverWindow& t) -> QWidget* {
         CalendarView* view = calendar(t);
         if (!view || !clickable(view->mode_switch())) return nullptr;
         // Noted before Right is pressed. The same key could also page the calendar, which would
         // move the anchor, so the check afterwards wants the mode changed and the anchor equal to
         // this one.
         anchor_before = view->anchor;
         return opener = view->mode_switch();
       },
       {key("Right")},
       [&](OverWindow& t) { return calendar(t)->mode == "month" && calendar(t)->anchor == anchor_before; },
       [&](OverWindow& t) -> QWidget* {
         QWidget* at = calendar(t)->mode_switch();
         return QApplication::focusWidget() == at ? at : nullptr;
       }},
      {"A month's day by Return: the week opens with the keyboard on that day",
       [](OverWindow& t) { t.window->show_calendar_in("month"); },
       [&](OverWindow& t) -> QWidget* {
         CalendarView* view = calendar(t);
         // Cell 15 is read below, which needs 16 cells at the least. Asking for 20 also turns away
         // a view that still holds just the seven days of a week.
         if (!view || view->cells().size() < 20) return nullptr;
         for (auto* button : view->cells()[15]->findChildren<calendar_view::CellButton*>())
           if (button->role() == calendar_view::CellButton::Role::Number && clickable(button)) return button;
         return nullptr;
       },
       {key("Return")}, [&](OverWindow& t) { return calendar(t)->mode == "week"; },
       [&](OverWindow& t) -> QWidget* {
         QWidget* focus = QApplication::focusWidget();
         auto* cell = focus ? qobject_cast<DayCell*>(focus->parentWidget()) : nullptr;
         // The focus must be the add button of a day cell, not merely something inside one, and
         // the calendar must have changed to its week by then.
         return cell && focus == cell->add_button() && calendar(t)->mode == "week" ? focus : nullptr;
       }},
      {"The calendar's waiting row: Tab from the last chip shown passes over +N more to the first day",
       [](OverWindow& t) {
         // More waiting tasks than the row has room for.
         for (int i = 0; i < 8; ++i)
           t.store->add_task({.genre_id = t.store->genres().front().id, .title = "Undated " + std::to_string(i)});
         // The tasks went straight into the store, so the window is told to refresh after it shows
         // the week.
         t.window->show_calendar_in("week");
         t.window->refresh(false);
       },
       [&](OverWindow& t) -> QWidget* {
         CalendarView* view = calendar(t);
         // Without the note in sight the row has not yet been laid out with too many chips, and
         // there would be nothing for Tab to pass over.
         if (!view || view->cells().empty() || !waiting_more(view)) return nullptr;
         // The chip shown last, just before it.
         TaskChip* last = nullptr;
         // Goes by place and not by the order of the children: of the clickable chips the one with
         // the greatest x wins. With chips at 0, 120 and 240 and the third hidden, that is the one
         // at 120.
         for (TaskChip* chip : view->overdue_row()->findChildren<TaskChip*>())
           if (clickable(chip) && (!last || chip->x() > last->x())) last = chip;
         return last && clickable(last->check()) ? last->check() : nullptr;
       },
       {key("Tab")},
       [](OverWindow& t) {
         CalendarView* view = calendar(t);
         QWidget* focus = QApplication::focusWidget();
         // Any place outside the waiting row ends the key's part; whether it is the right place is
         // left to the next check.
         return focus && !view->overdue_row()->isAncestorOf(focus);
       },
       [](OverWindow& t) -> QWidget* {
         CalendarView* view = calendar(t);
         QWidget* focus = QApplication::focusWidget();
         QLabel* more = waiting_more(view);
         // The note must be out of Tab's way and yet carry a description for screen readers, and
         // the keyboard must be inside the first day's cell. Asking for both keeps a change from
         // making the note silent just to have it skipped.
         return more && more->focusPolicy() == Qt::NoFocus && !more->accessibleDescription().isEmpty() && focus &&
                        clickable(focus) && view->cells().front()->isAncestorOf(focus)
                    ? focus
                    : nullptr;
       }},
      {"Settings' tabs: Right twice, then Home", [](OverWindow& t) { t.window->open_settings(); },
       [&](OverWindow&) -> QWidget* { return settings_tabs(); },
       {key("Right"), key("Right"),
        run_([](OverWindow&) {
          auto* settings = qobject_cast<settings_dialog::SettingsDialog*>(top_sheet());
          // Looked at before Home is pressed, since Home would end on the first tab even if
          // neither Right had moved.
          EXPECT_TRUE(settings && settings->current_tab() == settings_dialog::LISTS);
        }),
        key("Home")},
       [](OverWindow&) {
         auto* settings = qobject_cast<settings_dialog::SettingsDialog*>(top_sheet());
         return settings && settings->current_tab() == settings_dialog::GENERAL;
       },
       [&](OverWindow&) -> QWidget* {
         QWidget* tabs = settings_tabs();
         return tabs && QApplication::focusWidget() == tabs ? tabs : nullptr;
       }},
      {"Settings' Today summary switch: Space turns it over, the keyboard stays on it ringed",
       [](OverWindow& t) { t.window->open_settings(); }, [&](OverWindow&) -> QWidget* { return settings_tabs(); },
       {run_([&](OverWindow&) {
          auto* settings = qobject_cast<settings_dialog::SettingsDialog*>(top_sheet());
          if (!settings) return;
          settings->show_tab(settings_dialog::APPEARANCE);
          // Read after the tab is shown and before Space, so the row works whether the setting
          // starts on or off.
          switch_was = settings->stats_switch->isChecked();
        }),
        in_sheet([](OverWindow&) {
          if (auto* settings = qobject_cast<settings_dialog::SettingsDialog*>(top_sheet()))
            settings->stats_switch->setFocus(Qt::TabFocusReason);
        }),
        key_in_sheet("space")},
       [&](OverWindow&) {
         auto* settings = qobject_cast<settings_dialog::SettingsDialog*>(top_sheet());
         // Turned over, its knob come to rest: the ring is looked at round the switch as it stays.
         ToggleSwitch* at = settings ? settings->stats_switch : nullptr;
         // Compares with the state noted earlier instead of expecting on or off. A slide animation
         // that still exists means the knob is moving, and a picture taken then could differ for
         // that reason alone.
         return at && at->isChecked() != switch_was && !at->slide_animation();
       },
       [](OverWindow&) -> QWidget* {
         auto* settings = qobject_cast<settings_dialog::SettingsDialog*>(top_sheet());
         QWidget* at = settings ? settings->stats_switch : nullptr;
         return at && QApplication::focusWidget() == at ? at : nullptr;
       }},
      {"The quick search: Escape gives the keyboard back to the card", {}, on_card,
       {run_([](OverWindow& t) { t.window->toggle_search(); }), key("Escape")},
       [](OverWindow& t) { return t.window->spotlight() && !t.window->spotlight()->isVisible(); }, back_on_opener,
       card_of},
      {"A list's window: Tab reaches a card's trash, Delete asks, Return deletes it; the keyboard on the next card",
       open_window, [&](OverWindow&) -> QWidget* {
         // Answers nothing until the list's own window is mapped and holds the keyboard, as the
         // keys that follow go to whichever window has it.
         return list_window && mapped(list_window) && has_keyboard(list_window) ? deletes_first(list_window) : nullptr;
       },
       delete_by_trash(), deleted, on_next_card([&]() -> QWidget* { return list_window.data(); }), card_of},
      {"A list's page: Tab reaches a card's trash, Delete asks, Return deletes it; the keyboard on the next card",
       [](OverWindow& t) { t.window->_on_rail_genre(t.store->genres().front().id); },
       [&](OverWindow& t) -> QWidget* { return deletes_first(t.window.get()); }, delete_by_trash(), deleted,
       on_next_card([&]() -> QWidget* { return window.get(); }), card_of},
      {"A list's window: Ctrl+O opens it; Ctrl+N its composer, Escape closes that, Ctrl+W the window",
       [](OverWindow& t) { t.window->_on_rail_genre(t.store->genres().front().id); }, on_card,
       {key("ctrl+o"),
        {QStringLiteral("shift+Tab"), {}, [&](OverWindow&) { return list_window && list_window->composer()->hasFocus(); },
         window_keyed},
        key("ctrl+n"),
        run_([&](OverWindow&) {
          auto* composer = list_window ? dynamic_cast<TaskComposer*>(list_window->composer()) : nullptr;
          // Expanded is not enough: the title must have the focus, or typing after Ctrl+N would go
          // elsewhere.
          EXPECT_TRUE(composer && composer->is_expanded() && composer->title()->hasFocus()) << "Ctrl+N";
        }),
        key("Escape"),
        run_([&](OverWindow&) {
          auto* composer = list_window ? dynamic_cast<TaskComposer*>(list_window->composer()) : nullptr;
          // Escape folds the composer and leaves the window open, with the focus on the composer
          // itself. The Ctrl+W that follows needs that window to be there still.
          EXPECT_TRUE(composer && !composer->is_expanded() && composer->hasFocus()) << "back on Add a task";
        }),
        key("ctrl+w")},
       [&](OverWindow&) { return !list_window; }, back_on_opener, card_of},
      {"Imports: Return on Show more goes on at the first row shown, in view",
       [&](OverWindow& t) {
         // A library that already has a feed is left alone, so opening the page again adds no
         // second column. The calendar is made with 45 entries so that the column holds some back
         // behind Show more.
         if (rows_in_file(path, "feeds") == 0)
           t.store->_call("feeds.add", {{"url", "https://course.example/cal.ics"},
                                        {"max_feeds", 5},
                                        {"now", imports::_now()},
                                        {"ics", calendar_of("course", 45)}});
         t.window->show_imports();
       },
       [&](OverWindow& t) -> QWidget* {
         QPushButton* more = show_more_of(*t.window);
         // Climbs from the button to the column round it and stops at the first one found. Once
         // set, the column is kept, because the button may be gone after the press; should the
         // column itself go, the QPointer turns null.
         for (QWidget* w = more; w && !more_column; w = w->parentWidget()) more_column = qobject_cast<ImportColumn*>(w);
         // The first row the press shows takes the button's place.
         if (more_column) first_shown = more_column->sections->indexOf(more);
         return opener = more;
       },
       {key("Return")},
       [&](OverWindow&) {
         // With the button at index 12, items 0 to 11 stand above it, and after the press index 12
         // must hold a row with the focus inside. While the button is still there the cast gives
         // nullptr and the check goes on failing; an index of -1 finds no item.
         QLayoutItem* at = more_column ? more_column->sections->itemAt(first_shown) : nullptr;
         auto* row = at ? qobject_cast<ItemRow*>(at->widget()) : nullptr;
         return row && row->isAncestorOf(QApplication::focusWidget());
       },
       [](OverWindow&) -> QWidget* {
         QWidget* focus = QApplication::focusWidget();
         return focus && clickable(focus) ? focus : nullptr;
       }},
  });
}

spotlight::Spotlight* spot(main_window::MainWindow& w) { return dynamic_cast<spotlight::Spotlight*>(w.spotlight()); }
// The quick search's results, once it searches.
std::size_t found_in(main_window::MainWindow& w) {
  // Zero stands for no search overlay, for another mode and for a search without results alike, so
  // a caller that needs to tell these apart must ask for something more.
  spotlight::Spotlight* s = spot(w);
  return s && s->mode == spotlight::SEARCH ? s->found.size() : 0;
}

// A command the main window answers, pressed in a list's own window, brings the main window
// forward with its keyboard where it had it (a card, the sidebar); what the command opened,
// closed by Escape, gives it back there.
TEST_F(KeyRoads, ACommandPressedInAListsWindowFindsTheMainWindowsKeyboardWhereItWas) {
  const auto in_list_window = [this](const char* keys) {
    // Pairs the keys with the condition that the list's window has the keyboard: pressed in the
    // main window, the same command would work as well and the row would show nothing.
    return KeyRoad::Act{QString::fromLatin1(keys), {}, {}, [this] { return list_window_has_keyboard(); }};
  };
  const auto open_window = run_([this](OverWindow&) { open_list_window(); });
  const auto searching = [](OverWindow& t) {
    // The overlay being mapped is not enough, since the list's window might still hold the
    // keyboard and take the Escape itself.
    return [&t] { return t.window->spotlight() && mapped(t.window->spotlight()) && has_keyboard(t.window.get()); };
  };
  const KeyRoad::Act escape_search{QStringLiteral("Escape"), {}, {}, searching(*this)};
  const auto closed = [](OverWindow& t) {
    // Asks for sheet and search together, so one check serves the rows that open Settings, the
    // search, or a task's sheet by way of the search.
    return !top_sheet() && t.window->spotlight() && !t.window->spotlight()->isVisible();
  };
  // A stop of the sidebar, where the keyboard starts.
  const auto on_sidebar = [this](OverWindow& t) -> QWidget* {
    // The mask picks out widgets that Tab can reach: StrongFocus contains TabFocus and passes,
    // ClickFocus alone does not. The first match that is also in a region and clickable becomes
    // the opener that the keyboard must come back to.
    for (QWidget* w : t.window->findChildren<QWidget*>())
      if (region_of(w) && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && clickable(w)) return opener = w;
    return nullptr;
  };
  // In the search row the two Returns wait for different things. The first goes out when the typed
  // text has arrived in the overlay and no results are listed yet, the second when the search has
  // found something. Without these waits a Return could overtake the typing or be spent on an
  // empty list. The sheet the result opens is then closed by Escape.
  run_roads({
      {"Ctrl+Space in a list's window, then Escape: the main window's keyboard back on its card", {}, on_card,
       {open_window, in_list_window("ctrl+space"), escape_search}, closed, back_on_opener, card_of},
      {"Ctrl+, in a list's window, then Escape: the main window's keyboard back on its card", {}, on_card,
       {open_window, in_list_window("ctrl+comma"), key_in_sheet("Escape")}, closed, back_on_opener, card_of},
      {"Ctrl+, in a list's window, then Escape: the main window's keyboard back on the sidebar", {}, on_sidebar,
       {open_window, in_list_window("ctrl+comma"), key_in_sheet("Escape")}, closed, back_on_opener},
      {"A search's result from a list's window, then Escape: the main window's keyboard back on its card", {},
       on_card,
       {open_window, in_list_window("ctrl+space"),
        {QString(), [](OverWindow&) { xdotool({QStringLiteral("type"), QStringLiteral("Task")}); }, {},
         searching(*this)},
        // "Search for “Task”", then its first result.
        {QStringLiteral("Return"), {}, {}, [this] { return found_in(*window) == 0 && spot(*window)->_carry == "Task"; }},
        {QStringLiteral("Return"), {}, {}, [this] { return found_in(*window) > 0; }},
        key_in_sheet("Escape")},
       closed, back_on_opener, card_of},
  });
}

}  // namespace
