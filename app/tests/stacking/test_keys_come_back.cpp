// Keys across sheets and pages, through the X server, as one table: what the keys make act
// (read from the library's file where they store or must not), and where the keyboard is after,
// ringed on the screen: a focused Cancel or Save by Return, the composer's Tab road, the segmented
// choices by arrows, the plan's weekday pills, a switch in Settings, a list's own window, a card
// deleted from a list's page, a list's window or the board, a card's menu by Shift+F10, the date
// and skip-days pop-ups by keys, Insights by keys, Show more, and the keyboard given back after
// each sheet, pop-up and overlay.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <QCalendarWidget>
#include <QCheckBox>
#include <QFileDialog>
#include <QMenu>
#include <QScrollBar>
#include <QTextBrowser>
#include <QToolButton>

#include "dialogs/imports/add_calendar_dialog.h"
#include "dialogs/new_project_dialog.h"
#include "dialogs/notes_dialog.h"
#include "dialogs/project_plan_dialog.h"
#include "dialogs/settings/settings_dialog.h"
#include "dialogs/sheet_factory.h"
#include "dialogs/task_dialog.h"
#include "look/theme.h"
#include "rules/qt_dates.h"
#include "rules/timefmt.h"
#include "tests/stacking/library_file.h"
#include "tests/stacking/over_window.h"
#include "tests/stacking/screen_input.h"
#include "views/calendar/calendar_chip.h"
#include "views/calendar/calendar_day_cell.h"
#include "views/calendar/calendar_view.h"
#include "views/header/summary_header.h"
#include "views/imports/add_calendar_column.h"
#include "views/imports/import_column.h"
#include "views/imports/import_item_row.h"
#include "views/imports/imports_view.h"
#include "views/insights/insights_view.h"
#include "views/onboarding/onboarding_sheet.h"
#include "views/projects/new_project_button.h"
#include "views/tasks/close_hint.h"
#include "views/tasks/genre_column.h"
#include "views/tasks/task_board.h"
#include "views/tasks/task_card.h"
#include "views/tasks/task_composer.h"
#include "views/tasks/trash_button.h"
#include "widgets/check.h"
#include "widgets/forms/date_field.h"
#include "widgets/forms/day_picker.h"
#include "widgets/forms/days_field.h"
#include "widgets/forms/time_of_day_box.h"
#include "widgets/forms/weekday_bar.h"
#include "widgets/imports/add_calendar_button.h"
#include "widgets/key_focus.h"
#include "widgets/popup_menu.h"
#include "widgets/switch.h"
#include "windows/genre_window.h"

namespace {

using namespace stacking;
using step_script::Step;

// A ring in the first picture that the second lacks: a line of pixels that stand apart (the
// accent's ring, or on an accent fill the ink's). Round the smallest control, a chip or a day's
// pill, it is still more than this.
constexpr int RING_LEAST = 100;
bool ring_between(const QImage& ringed, const QImage& bare) {
  if (ringed.size() != bare.size()) return false;
  int n = 0;
  for (int y = 0; y < ringed.height(); ++y)
    for (int x = 0; x < ringed.width(); ++x) {
      const QColor a = ringed.pixelColor(x, y), b = bare.pixelColor(x, y);
      n += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) > 60;
    }
  return n > RING_LEAST;
}

// The footer button of the top sheet that carries the mark ("sheetCancel", "sheetAccept").
QPushButton* footer_button(const char* mark) {
  QWidget* top = top_sheet();
  if (!top || !mapped(top) || !has_keyboard(top)) return nullptr;
  for (auto* button : top->findChildren<QPushButton*>())
    if (button->property(mark).toBool() && button->isVisible()) return button;
  return nullptr;
}

// The Imports page's Add a calendar button: the empty page's, else the last column's.
QWidget* add_calendar_button(main_window::MainWindow& w) {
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
  ImportColumn* column = page->columns.begin()->second;
  for (int i = 0; column->_slots.empty() && i < column->sections->count(); ++i)
    if (auto* more = qobject_cast<QPushButton*>(column->sections->itemAt(i)->widget());
        more && mapped(more) && more->isEnabled())
      return more;
  return nullptr;
}

// One row: where the keyboard starts, what is done then (keys pressed through the X server, or
// a sheet's field filled as typing would), what must have acted, and where the keyboard must be
// afterwards, ringed on the screen.
struct KeyRoad {
  const char* name;
  std::function<void(OverWindow&)> open;  // the page or window the row starts on
  std::function<QWidget*(OverWindow&)> start;
  struct Act {
    QString key;                                // pressed, or
    std::function<void(OverWindow&)> run = {};  // run, once the keyboard settled
    std::function<bool(OverWindow&)> until = {};  // the key pressed again until true
    std::function<bool()> when = {};  // waited for too, before acting (a sheet up)
  };
  std::vector<Act> acts;
  std::function<bool(OverWindow&)> acted;
  std::function<QWidget*(OverWindow&)> lands;
  // The item that wears the ring for the widget the keyboard landed on (a card for its tick).
  std::function<QWidget*(QWidget*)> ring = [](QWidget* w) { return w; };
};

KeyRoad::Act key(const char* name) { return {QString::fromLatin1(name)}; }
KeyRoad::Act run_(std::function<void(OverWindow&)> f) { return {QString(), std::move(f)}; }

// The top sheet is mapped and has the keyboard, on a control of its own: a sheet just asked
// for has come.
bool sheet_has_keyboard() {
  QWidget* top = top_sheet();
  QWidget* focus = QApplication::focusWidget();
  return top && mapped(top) && has_keyboard(top) && focus && focus->window() == top;
}

// `f` run once a sheet has the keyboard.
KeyRoad::Act in_sheet(std::function<void(OverWindow&)> f) { return {QString(), std::move(f), {}, sheet_has_keyboard}; }
// `name` pressed once a sheet has the keyboard.
KeyRoad::Act key_in_sheet(const char* name) { return {QString::fromLatin1(name), {}, {}, sheet_has_keyboard}; }

// The widget pop-up open on the screen with the keyboard in it.
fields::WidgetMenu* keyed_popup() {
  auto* menu = qobject_cast<fields::WidgetMenu*>(QApplication::activePopupWidget());
  QWidget* focus = QApplication::focusWidget();
  return menu && mapped(menu) && focus && menu->isAncestorOf(focus) ? menu : nullptr;
}

// `name` pressed once a pop-up has the keyboard, and `f` run then.
KeyRoad::Act key_in_popup(const char* name) {
  return {QString::fromLatin1(name), {}, {}, [] { return keyed_popup() != nullptr; }};
}
KeyRoad::Act in_popup(std::function<void(OverWindow&)> f) {
  return {QString(), std::move(f), {}, [] { return keyed_popup() != nullptr; }};
}

// The keyboard is on the screen where `focus` is: its window has the X focus, or it stands in
// the pop-up open, which takes the keys while the window under it keeps the X focus.
bool keyboard_on(QWidget* focus) {
  if (has_keyboard(focus)) return true;
  QWidget* popup = QApplication::activePopupWidget();
  return popup && mapped(popup) && popup->isAncestorOf(focus);
}

// A due as the file holds it, in local time; invalid for none.
QDateTime due_read(const std::string& text) {
  return text == "<none>" ? QDateTime() : QDateTime::fromString(QString::fromStdString(text), Qt::ISODate).toLocalTime();
}

QWidget* card_of(QWidget* w) {
  for (QWidget* at = w; at; at = at->parentWidget())
    if (qobject_cast<TaskCard*>(at)) return at;
  return w;
}

// The topmost card shown in `root` with its tick in view: where Tab enters a list.
TaskCard* first_card(QWidget* root) {
  TaskCard* top = nullptr;
  for (TaskCard* card : root->findChildren<TaskCard*>())
    if (clickable(card) && clickable(card->check()) &&
        (!top || card->mapTo(root, QPoint(0, 0)).y() < top->mapTo(root, QPoint(0, 0)).y()))
      top = card;
  return top;
}

// The card shown next below `card` in its list, with its tick in view: where the keyboard goes
// once `card` is deleted.
TaskCard* card_below(TaskCard* card) {
  QWidget* list = card ? card->parentWidget() : nullptr;
  TaskCard* below = nullptr;
  for (TaskCard* other : list ? list->findChildren<TaskCard*>() : QList<TaskCard*>{})
    if (clickable(other) && clickable(other->check()) && other->y() > card->y() && (!below || other->y() < below->y()))
      below = other;
  return below;
}

TEST_F(OverWindow, KeysActAndTheKeyboardComesBackRinged) {
  const dialogs::InstalledSheets sheets([this] { return store->genres(); });
  const std::string path = QDir(folder.path()).filePath(QStringLiteral("library.db")).toStdString();
  // Where to save a picture of the screen as each row lands (none when unset), and the window's
  // width for those pictures.
  const QString shots = qEnvironmentVariable("ORVANE_STACKING_SHOTS");
  const int width = qEnvironmentVariableIntValue("ORVANE_STACKING_WIDTH");
  const int height = qEnvironmentVariableIntValue("ORVANE_STACKING_HEIGHT");
  window->resize(width > 0 ? width : 1126, height > 0 ? height : 760);
  const auto shoot = [&shots](const QString& name) {
    if (!shots.isEmpty())
      QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                                   QDir(shots).filePath(name.left(40) + QStringLiteral(".png"))});
  };
  std::string task_id, original;
  int tasks_before = 0;
  views::Day anchor_before{};
  QPointer<QWidget> opener;
  QPointer<genre_window::GenreWindow> list_window;
  QPointer<ImportColumn> more_column;
  int first_shown = -1;
  QString next_id;  // the card below the one a row deletes
  bool switch_was = false;
  QDateTime due_before;
  QPointer<QWidget> field;  // a sheet's field a pop-up opens from
  bool menu_seen = false;
  views::Day keyed_day{};
  const auto remember_card = [&](QWidget* check) {
    if (auto* card = qobject_cast<TaskCard*>(card_of(check))) {
      task_id = card->task_id().toStdString();
      original = title_in_file(path, task_id);
    }
    tasks_before = live_tasks(path);
    opener = check;
    return check;
  };
  const auto on_card = [&](OverWindow& t) -> QWidget* {
    TaskCard* card = first_card(t.window.get());
    return card ? remember_card(card->check()) : nullptr;
  };
  const auto back_on_opener = [&](OverWindow& t) -> QWidget* {
    if (top_sheet() || !has_keyboard(t.window.get())) return nullptr;
    QWidget* focus = QApplication::focusWidget();
    // The card may be built anew: the same task's card is the opener still.
    auto* card = qobject_cast<TaskCard*>(card_of(focus));
    if (card && card->task_id().toStdString() == task_id) return focus;
    return focus == opener ? focus : nullptr;
  };
  const auto fill_title = [](const char* text) {
    return in_sheet([text](OverWindow&) {
      if (auto* sheet = qobject_cast<dialogs::TaskDialog*>(top_sheet())) sheet->title_edit->setText(QString::fromLatin1(text));
    });
  };
  const auto focus_footer = [](const char* mark) {
    // As Tab brings it: a Tab was pressed at the row's start.
    return in_sheet([mark](OverWindow&) {
      if (QPushButton* button = footer_button(mark)) button->setFocus(Qt::TabFocusReason);
    });
  };
  const auto calendar = [](OverWindow& t) { return dynamic_cast<CalendarView*>(t.window->calendar_view()); };
  const auto settings_tabs = []() -> QWidget* {
    auto* settings = qobject_cast<settings_dialog::SettingsDialog*>(top_sheet());
    return settings && mapped(settings) && has_keyboard(settings) ? settings->findChild<QFrame*>(QStringLiteral("settingsTabs"))
                                                                   : nullptr;
  };
  const auto composer_of_first_column = [](OverWindow& t) -> TaskComposer* {
    auto* board = dynamic_cast<board::TaskBoard*>(t.window->board());
    if (!board || board->order().empty()) return nullptr;
    board::GenreColumn* column = board->column(board->order().front());
    return column ? dynamic_cast<TaskComposer*>(column->composer()) : nullptr;
  };
  // Tab, pressed until the keyboard leaves the first column's composer.
  const KeyRoad::Act tab_out_of_composer{QStringLiteral("Tab"), {}, [&](OverWindow& t) {
                                           TaskComposer* composer = composer_of_first_column(t);
                                           return composer && !composer->isAncestorOf(QApplication::focusWidget());
                                         }};
  // The first list in a window of its own, as the application opens one.
  const auto open_list_window = [&](OverWindow& t) {
    list_window = new genre_window::GenreWindow(*t.store, t.store->genres().front().id);
    list_window->setAttribute(Qt::WA_DeleteOnClose);
    list_window->resize(520, 700);
    list_window->show();
  };
  const auto list_window_has_keyboard = [&] { return list_window && mapped(list_window) && has_keyboard(list_window); };
  QObject::connect(window.get(), &main_window::MainWindow::open_genre_window, window.get(),
                   [&] { open_list_window(*this); });
  // The first card of `root` to delete, the card below it kept in mind.
  const auto deletes_first = [&](QWidget* root) -> QWidget* {
    TaskCard* card = first_card(root);
    TaskCard* below = card_below(card);
    if (!below) return nullptr;
    next_id = below->task_id();
    return remember_card(card->check());
  };
  const std::vector<KeyRoad::Act> delete_by_trash = {
      key("Tab"),
      run_([&](OverWindow&) {
        auto* card = qobject_cast<TaskCard*>(card_of(QApplication::focusWidget()));
        EXPECT_TRUE(card && QApplication::focusWidget() == static_cast<QWidget*>(card->delete_button()))
            << "the trash after the tick";
      }),
      key("Delete"), key_in_sheet("Return")};
  const auto deleted = [&](OverWindow&) { return live_tasks(path) == tasks_before - 1; };
  // The tick of the card that was below the deleted one, holding the keyboard in the window
  // `root` answers.
  const auto on_next_card = [&](std::function<QWidget*()> root) {
    return [&next_id, root = std::move(root)](OverWindow&) -> QWidget* {
      QWidget* focus = QApplication::focusWidget();
      auto* card = focus ? qobject_cast<TaskCard*>(card_of(focus)) : nullptr;
      QWidget* in = root();
      return in && card && in->isAncestorOf(card) && card->task_id() == next_id && focus == card->check() ? focus
                                                                                                          : nullptr;
    };
  };
  const std::vector<KeyRoad> roads = {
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
          if (auto* bar = top_sheet() ? top_sheet()->findChild<WeekdayBar*>() : nullptr) bar->setFocus(Qt::TabFocusReason);
        }),
        key("Tab"), key("space")},
       [](OverWindow&) {
         auto* bar = top_sheet() ? top_sheet()->findChild<WeekdayBar*>() : nullptr;
         auto* days = top_sheet() ? top_sheet()->findChild<DaysField*>() : nullptr;
         return bar && days && bar->key_index() == 1 && days->off_weekdays.count(1) == 1;
       },
       [](OverWindow&) -> QWidget* {
         auto* bar = top_sheet() ? top_sheet()->findChild<WeekdayBar*>() : nullptr;
         return bar && bar->hasFocus() ? bar : nullptr;
       }},
      {"Add a calendar: Return on a focused Cancel adds nothing", [](OverWindow& t) { t.window->show_imports(); },
       [&](OverWindow& t) -> QWidget* {
         QWidget* add = add_calendar_button(*t.window);
         return add && clickable(add) ? (opener = add) : nullptr;
       },
       {key("Return"),
        in_sheet([](OverWindow&) {
          if (auto* sheet = qobject_cast<dialogs::AddCalendarDialog*>(top_sheet()))
            sheet->url->setText(QStringLiteral("https://school.example/cal.ics"));
        }),
        focus_footer("sheetCancel"), key("Return")},
       [&](OverWindow&) { return !top_sheet() && rows_in_file(path, "feeds") == 0; },
       [](OverWindow& t) -> QWidget* {
         QWidget* add = add_calendar_button(*t.window);
         return add && QApplication::focusWidget() == add && !top_sheet() && has_keyboard(t.window.get()) ? add : nullptr;
       }},
      {"The composer: Ctrl+N, Tab through its controls to the column's first card", {}, on_card,
       {key("ctrl+n"),
        tab_out_of_composer},
       [&](OverWindow& t) {
         TaskComposer* composer = composer_of_first_column(t);
         return composer && composer->is_expanded() && clickable(composer->title());
       },
       [&](OverWindow& t) -> QWidget* {
         auto* board = dynamic_cast<board::TaskBoard*>(t.window->board());
         board::GenreColumn* column = board ? board->column(board->order().front()) : nullptr;
         TaskCard* card = column ? first_card(column) : nullptr;
         return card && QApplication::focusWidget() == card->check() ? card->check() : nullptr;
       },
       card_of},
      {"The composer: Shift+Tab back to its close, Escape back to the card", {}, on_card,
       {key("ctrl+n"),
        tab_out_of_composer,
        key("shift+Tab"),
        run_([&](OverWindow& t) {
          TaskComposer* composer = composer_of_first_column(t);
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
         if (!view || view->cells().size() < 20) return nullptr;
         for (auto* button : view->cells()[15]->findChildren<calendar_view::CellButton*>())
           if (button->role() == calendar_view::CellButton::Role::Number && clickable(button)) return button;
         return nullptr;
       },
       {key("Return")}, [&](OverWindow& t) { return calendar(t)->mode == "week"; },
       [&](OverWindow& t) -> QWidget* {
         QWidget* focus = QApplication::focusWidget();
         auto* cell = focus ? qobject_cast<DayCell*>(focus->parentWidget()) : nullptr;
         return cell && focus == cell->add_button() && calendar(t)->mode == "week" ? focus : nullptr;
       }},
      {"The calendar's waiting row: Tab from the last chip shown reaches +N more",
       [](OverWindow& t) {
         // More waiting tasks than the row has room for.
         for (int i = 0; i < 8; ++i)
           t.store->add_task({.genre_id = t.store->genres().front().id, .title = "Undated " + std::to_string(i)});
         t.window->show_calendar_in("week");
         t.window->refresh(false);
       },
       [&](OverWindow& t) -> QWidget* {
         CalendarView* view = calendar(t);
         calendar_view::WaitingMore* more = nullptr;
         for (auto* note : view ? view->findChildren<calendar_view::WaitingMore*>() : QList<calendar_view::WaitingMore*>{})
           if (clickable(note)) more = note;
         if (!more) return nullptr;
         // The chip shown last, just before it.
         TaskChip* last = nullptr;
         for (TaskChip* chip : view->overdue_row()->findChildren<TaskChip*>())
           if (clickable(chip) && (!last || chip->x() > last->x())) last = chip;
         return last && clickable(last->check()) ? last->check() : nullptr;
       },
       {key("Tab")},
       [](OverWindow&) { return qobject_cast<calendar_view::WaitingMore*>(QApplication::focusWidget()) != nullptr; },
       [](OverWindow&) -> QWidget* {
         auto* more = qobject_cast<calendar_view::WaitingMore*>(QApplication::focusWidget());
         return more && clickable(more) && !more->accessibleDescription().isEmpty() ? more : nullptr;
       }},
      {"Settings' tabs: Right twice, then Home", [](OverWindow& t) { t.window->open_settings(); },
       [&](OverWindow&) -> QWidget* { return settings_tabs(); },
       {key("Right"), key("Right"),
        run_([](OverWindow&) {
          auto* settings = qobject_cast<settings_dialog::SettingsDialog*>(top_sheet());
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
       open_list_window, [&](OverWindow&) -> QWidget* {
         return list_window && mapped(list_window) && has_keyboard(list_window) ? deletes_first(list_window) : nullptr;
       },
       delete_by_trash, deleted, on_next_card([&]() -> QWidget* { return list_window.data(); }), card_of},
      {"A list's page: Tab reaches a card's trash, Delete asks, Return deletes it; the keyboard on the next card",
       [](OverWindow& t) { t.window->_on_rail_genre(t.store->genres().front().id); },
       [&](OverWindow& t) -> QWidget* { return deletes_first(t.window.get()); }, delete_by_trash, deleted,
       on_next_card([&]() -> QWidget* { return window.get(); }), card_of},
      {"A list's window: Ctrl+O opens it; Ctrl+N its composer, Escape closes that, Ctrl+W the window",
       [](OverWindow& t) { t.window->_on_rail_genre(t.store->genres().front().id); }, on_card,
       {key("ctrl+o"),
        {QStringLiteral("shift+Tab"), {}, [&](OverWindow&) { return list_window && list_window->composer()->hasFocus(); },
         list_window_has_keyboard},
        key("ctrl+n"),
        run_([&](OverWindow&) {
          auto* composer = list_window ? dynamic_cast<TaskComposer*>(list_window->composer()) : nullptr;
          EXPECT_TRUE(composer && composer->is_expanded() && composer->title()->hasFocus()) << "Ctrl+N";
        }),
        key("Escape"),
        run_([&](OverWindow&) {
          auto* composer = list_window ? dynamic_cast<TaskComposer*>(list_window->composer()) : nullptr;
          EXPECT_TRUE(composer && !composer->is_expanded() && composer->hasFocus()) << "back on Add a task";
        }),
        key("ctrl+w")},
       [&](OverWindow&) { return !list_window; }, back_on_opener, card_of},
      {"Imports: Return on Show more goes on at the first row shown, in view",
       [&](OverWindow& t) {
         if (rows_in_file(path, "feeds") == 0)
           t.store->_call("feeds.add", {{"url", "https://course.example/cal.ics"},
                                        {"max_feeds", 5},
                                        {"now", imports::_now()},
                                        {"ics", calendar_of("course", 45)}});
         t.window->show_imports();
       },
       [&](OverWindow& t) -> QWidget* {
         QPushButton* more = show_more_of(*t.window);
         for (QWidget* w = more; w && !more_column; w = w->parentWidget()) more_column = qobject_cast<ImportColumn*>(w);
         // The first row the press shows takes the button's place.
         if (more_column) first_shown = more_column->sections->indexOf(more);
         return opener = more;
       },
       {key("Return")},
       [&](OverWindow&) {
         QLayoutItem* at = more_column ? more_column->sections->itemAt(first_shown) : nullptr;
         auto* row = at ? qobject_cast<ItemRow*>(at->widget()) : nullptr;
         return row && row->isAncestorOf(QApplication::focusWidget());
       },
       [](OverWindow&) -> QWidget* {
         QWidget* focus = QApplication::focusWidget();
         return focus && clickable(focus) ? focus : nullptr;
       }},
      {"Edit task's due pop-up: Right and Page Down move the day, a time typed is taken, Return stores it",
       {}, on_card,
       {key("Return"),
        in_sheet([&](OverWindow&) {
          auto* sheet = qobject_cast<dialogs::TaskDialog*>(top_sheet());
          if (!sheet) return;
          sheet->has_due->setChecked(true);
          due_before = sheet->due->dateTime();
          field = sheet->due;
          sheet->due->setFocus(Qt::TabFocusReason);
        }),
        key_in_sheet("Return"),
        in_popup([](OverWindow&) {
          auto* cal = keyed_popup()->findChild<QCalendarWidget*>();
          EXPECT_TRUE(cal && cal->isAncestorOf(QApplication::focusWidget()) && key_focus::ring_shown(cal))
              << "the keyboard on the calendar, ringed";
        }),
        key_in_popup("Right"), key_in_popup("Next"), in_popup([&](OverWindow&) { shoot(QStringLiteral("popup 1 calendar")); }),
        key_in_popup("Tab"),
        in_popup([](OverWindow&) {
          EXPECT_TRUE(qobject_cast<TimeOfDayEdit*>(QApplication::focusWidget())) << "Tab to the time box";
        }),
        key_in_popup("3 p m"), in_popup([&](OverWindow&) { shoot(QStringLiteral("popup 2 time typed")); }),
        key_in_popup("Tab"), in_popup([&](OverWindow&) { shoot(QStringLiteral("popup 3 quick time")); }),
        key_in_popup("shift+Tab"), key_in_popup("Return"),
        in_sheet([&](OverWindow&) {
          EXPECT_EQ(QApplication::focusWidget(), field.data()) << "the keyboard back on the field";
          EXPECT_TRUE(field && key_focus::ring_shown(field)) << "ringed";
        }),
        focus_footer("sheetAccept"), key("Return")},
       [&](OverWindow&) {
         const QDateTime due = due_read(value_in_file(path, "SELECT due_at FROM tasks WHERE id = '" + task_id + "'"));
         return !top_sheet() && due.date() == due_before.date().addDays(1).addMonths(1) && due.time() == QTime(15, 0);
       },
       back_on_opener, card_of},
      {"The composer's Date pop-up: Down moves a week, Return in the time box stores; the keyboard back on the chip",
       {}, on_card,
       {key("ctrl+n"),
        run_([&](OverWindow& t) {
          if (TaskComposer* composer = composer_of_first_column(t)) composer->cal_btn()->setFocus(Qt::TabFocusReason);
        }),
        key("Return"), key_in_popup("Down"), key_in_popup("Tab"), key_in_popup("9 p m"), key_in_popup("Return")},
       [&](OverWindow& t) {
         TaskComposer* composer = composer_of_first_column(t);
         const views::Day week_on = qt_dates::to_ymd(QDate::currentDate().addDays(7));
         return !QApplication::activePopupWidget() && composer && composer->due() &&
                timefmt::to_iso(*composer->due()) == timefmt::to_iso(timefmt::local_at(week_on, 21, 0));
       },
       [&](OverWindow& t) -> QWidget* {
         TaskComposer* composer = composer_of_first_column(t);
         QWidget* chip = composer ? composer->cal_btn() : nullptr;
         return chip && QApplication::focusWidget() == chip ? chip : nullptr;
       }},
      {"Plan: the date pop-up's Escape changes nothing; the keyboard back on the field", {}, on_card,
       {run_([&](OverWindow& t) { t.window->plan_project(task_id); }),
        in_sheet([&](OverWindow&) {
          auto* sheet = qobject_cast<dialogs::ProjectPlanDialog*>(top_sheet());
          if (!sheet) return;
          due_before = sheet->due->dateTime();
          field = sheet->due;
          sheet->due->setFocus(Qt::TabFocusReason);
        }),
        key_in_sheet("Return"), key_in_popup("Right"), key_in_popup("Down"), key_in_popup("Escape")},
       [&](OverWindow&) {
         auto* due = qobject_cast<DateField*>(field.data());
         return !QApplication::activePopupWidget() && due && due->dateTime() == due_before;
       },
       [&](OverWindow&) -> QWidget* { return QApplication::focusWidget() == field.data() ? field.data() : nullptr; }},
      {"Plan: the skip-days pop-up by keys: Right and Space skip a day, Escape closes it", {}, on_card,
       {run_([&](OverWindow& t) { t.window->plan_project(task_id); }),
        in_sheet([&](OverWindow&) {
          auto* days = top_sheet() ? top_sheet()->findChild<DaysField*>() : nullptr;
          if (!days) return;
          // Two weeks to skip in, none skipped.
          const views::Day today = qt_dates::to_ymd(QDate::currentDate());
          days->set_range(today, views::Day(date::sys_days(today) + date::days(13)));
          days->flipped.clear();
          field = days;
          days->setFocus(Qt::TabFocusReason);
        }),
        key_in_sheet("Return"),
        in_popup([](OverWindow&) {
          auto* picker = qobject_cast<DayPicker*>(QApplication::focusWidget());
          EXPECT_TRUE(picker && key_focus::ring_shown(picker)) << "the keyboard on the days, ringed";
        }),
        key_in_popup("Right"), key_in_popup("space"), in_popup([&](OverWindow&) { shoot(QStringLiteral("popup 4 days")); }),
        key_in_popup("Escape")},
       [&](OverWindow&) {
         auto* days = qobject_cast<DaysField*>(field.data());
         const views::Day tomorrow = qt_dates::to_ymd(QDate::currentDate().addDays(1));
         return !QApplication::activePopupWidget() && days && days->off_days() == projects::DaySet{tomorrow};
       },
       [&](OverWindow&) -> QWidget* { return QApplication::focusWidget() == field.data() ? field.data() : nullptr; }},
      {"Insights: Return on the header's chip leaves the keyboard on the page; Page Down, End and Home scroll it; "
       "Tab reaches the week's step",
       {},
       [&](OverWindow& t) -> QWidget* {
         auto* header = dynamic_cast<SummaryHeader*>(t.window->overview());
         return header && clickable(header->more()) ? (opener = header->more()) : nullptr;
       },
       {key("Return"),
        {QStringLiteral("Next"), {}, {}, [&] { return QApplication::focusWidget() == window->insights_view(); }},
        run_([&](OverWindow& t) {
          shoot(QStringLiteral("insights page scrolled"));
          QWidget* page = t.window->insights_view();
          EXPECT_TRUE(key_focus::ring_shown(page)) << "the page ringed";
          EXPECT_GT(t.window->insights_view()->verticalScrollBar()->value(), 0) << "Page Down";
        }),
        key("End"),
        run_([](OverWindow& t) {
          QScrollBar* bar = t.window->insights_view()->verticalScrollBar();
          EXPECT_TRUE(bar->maximum() > 0 && bar->value() == bar->maximum()) << "End";
        }),
        key("Home"),
        run_([](OverWindow& t) { EXPECT_EQ(t.window->insights_view()->verticalScrollBar()->value(), 0) << "Home"; }),
        key("Tab")},
       [](OverWindow& t) {
         auto* page = dynamic_cast<InsightsView*>(t.window->insights_view());
         return page && QApplication::focusWidget() == page->week_prev;
       },
       [](OverWindow& t) -> QWidget* {
         auto* page = dynamic_cast<InsightsView*>(t.window->insights_view());
         return page && clickable(page->week_prev) && page->week_prev->hasFocus() ? page->week_prev : nullptr;
       }},
      {"Projects: New project, a name, Plan, Escape: the keyboard back on New project",
       [](OverWindow& t) { t.window->show_projects(); },
       [&](OverWindow& t) -> QWidget* {
         tasks_before = live_tasks(path);
         for (auto* button : t.window->findChildren<NewProjectButton*>())
           if (clickable(button)) return opener = button;
         return nullptr;
       },
       {key("Return"),
        in_sheet([](OverWindow&) {
          if (auto* sheet = qobject_cast<new_project_dialog::NewProjectDialog*>(top_sheet())) {
            sheet->name_field()->setText(QStringLiteral("Planned by the keys"));
            sheet->next_button()->setFocus(Qt::TabFocusReason);
          }
        }),
        key_in_sheet("Return"),
        {QStringLiteral("Escape"), {}, {},
         [] { return qobject_cast<dialogs::ProjectPlanDialog*>(top_sheet()) && sheet_has_keyboard(); }}},
       [&](OverWindow&) { return !top_sheet() && live_tasks(path) == tasks_before; },
       [](OverWindow&) -> QWidget* {
         auto* button = qobject_cast<NewProjectButton*>(QApplication::focusWidget());
         return button && clickable(button) ? button : nullptr;
       }},
      {"The board: Delete on a focused card asks, Return deletes it; the keyboard on the next card", {},
       [&](OverWindow& t) -> QWidget* { return deletes_first(t.window.get()); }, {key("Delete"), key_in_sheet("Return")},
       deleted, on_next_card([&]() -> QWidget* { return window.get(); }), card_of},
      {"The board: Shift+F10 opens a card's menu, Escape closes it; the keyboard on the card", {},
       [&](OverWindow& t) -> QWidget* {
         menu_seen = false;
         return on_card(t);
       },
       {key("shift+F10"),
        {QStringLiteral("Escape"), {}, {},
         [&] {
           auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
           if (!menu || !mapped(menu)) return false;
           for (QAction* action : menu->actions()) menu_seen = menu_seen || action->text() == QStringLiteral("Delete");
           return menu_seen;
         }}},
       [&](OverWindow&) { return menu_seen && !QApplication::activePopupWidget(); }, back_on_opener, card_of},
      {"A week's day \"+\": Ctrl+M shows the month, the keyboard on that day",
       [](OverWindow& t) { t.window->show_calendar_in("week"); },
       [&](OverWindow& t) -> QWidget* {
         CalendarView* view = calendar(t);
         if (!view || view->mode != "week" || view->cells().size() < 7) return nullptr;
         DayCell* cell = view->cells()[3];
         keyed_day = cell->day();
         QWidget* add = cell->add_button();
         return add && clickable(add) ? (opener = add) : nullptr;
       },
       {key("ctrl+m")}, [&](OverWindow& t) { return calendar(t)->mode == "month"; },
       [&](OverWindow& t) -> QWidget* {
         QWidget* focus = QApplication::focusWidget();
         auto* cell = focus ? qobject_cast<DayCell*>(focus->parentWidget()) : nullptr;
         return cell && cell->day() == keyed_day && calendar(t)->mode == "month" ? focus : nullptr;
       }},
      {"Settings' onboarding Start, then Skip for now: the keyboard back on the card", {}, on_card,
       {key("ctrl+comma"),
        in_sheet([](OverWindow&) {
          if (auto* settings = qobject_cast<settings_dialog::SettingsDialog*>(top_sheet()))
            settings->setup_again_button->setFocus(Qt::TabFocusReason);
        }),
        key_in_sheet("Return"),
        {QString(),
         [](OverWindow&) {
           auto* sheet = qobject_cast<views::OnboardingSheet*>(top_sheet());
           if (!sheet) return;
           sheet->go_to(5);
           sheet->_finish_animations();
           sheet->skip_button->setFocus(Qt::TabFocusReason);
         },
         {}, [] { return qobject_cast<views::OnboardingSheet*>(top_sheet()) && sheet_has_keyboard(); }},
        key_in_sheet("Return")},
       [](OverWindow&) { return !top_sheet(); }, back_on_opener, card_of},
      {"Undo: Ctrl+Z takes away the focused card just added; the keyboard on a card nearby",
       [&](OverWindow& t) {
         t.store->undo_group("Add task", [&] {
           next_id = QString::fromStdString(
               t.store->add_task({.genre_id = t.store->genres().front().id, .title = "Undone by the keys"}).id);
         });
       },
       [&](OverWindow& t) -> QWidget* {
         for (TaskCard* card : t.window->findChildren<TaskCard*>())
           if (card->task_id() == next_id && clickable(card) && clickable(card->check())) return remember_card(card->check());
         return nullptr;
       },
       {key("ctrl+z")}, deleted,
       [&](OverWindow& t) -> QWidget* {
         QWidget* focus = QApplication::focusWidget();
         auto* card = focus ? qobject_cast<TaskCard*>(card_of(focus)) : nullptr;
         return card && card->task_id() != next_id && focus == card->check() && t.window->isAncestorOf(card) ? focus
                                                                                                          : nullptr;
       },
       card_of},
      {"What's new: the version list ringed, Tab to the notes, which Page Down scrolls",
       [](OverWindow& t) { t.window->open_settings(); },
       [&](OverWindow&) -> QWidget* {
         auto* settings = qobject_cast<settings_dialog::SettingsDialog*>(top_sheet());
         return settings && mapped(settings) && has_keyboard(settings) ? settings->notes_button : nullptr;
       },
       {key("Return"),
        in_sheet([](OverWindow&) {
          if (auto* notes = qobject_cast<ReleaseNotesDialog*>(top_sheet())) notes->versions->setFocus(Qt::TabFocusReason);
        }),
        run_([&](OverWindow&) {
          shoot(QStringLiteral("notes list"));
          auto* notes = qobject_cast<ReleaseNotesDialog*>(top_sheet());
          EXPECT_TRUE(notes && key_focus::ring_shown(notes->versions) && accent_ringed(seen_on_screen(notes->versions)))
              << "the list ringed";
          // Notes long enough to scroll.
          if (notes) notes_dialog::show_markdown(notes->view, QStringLiteral("A line of the notes.\n\n").repeated(80));
        }),
        key("Tab"), key("Next")},
       [](OverWindow&) {
         auto* notes = qobject_cast<ReleaseNotesDialog*>(top_sheet());
         return notes && notes->view->hasFocus() && notes->view->verticalScrollBar()->value() > 0;
       },
       [](OverWindow&) -> QWidget* {
         auto* notes = qobject_cast<ReleaseNotesDialog*>(top_sheet());
         return notes && notes->view->hasFocus() ? notes->view : nullptr;
       }},
      {"The file sheet Qt draws: Tab reaches its tool buttons, ringed", {}, on_card,
       {run_([](OverWindow& t) { t.window->export_settings_file(); }),
        {QStringLiteral("Tab"), {},
         [](OverWindow&) {
           QWidget* focus = QApplication::focusWidget();
           return focus && qobject_cast<QFileDialog*>(focus->window()) && qobject_cast<QToolButton*>(focus);
         },
         [] { return qobject_cast<QFileDialog*>(top_sheet()) && sheet_has_keyboard(); }}},
       [](OverWindow&) { return qobject_cast<QToolButton*>(QApplication::focusWidget()) != nullptr; },
       [](OverWindow&) -> QWidget* {
         auto* button = qobject_cast<QToolButton*>(QApplication::focusWidget());
         return button && qobject_cast<QFileDialog*>(button->window()) ? button : nullptr;
       }},
  };
  for (const KeyRoad& road : roads) {
    SCOPED_TRACE(road.name);
    QPointer<QWidget> started, landed;
    QElapsedTimer since;
    QPointer<QWidget> settled_on;
    // The keyboard has stayed on one widget a moment, in a window that has it.
    const auto settled = [&] {
      QWidget* focus = QApplication::focusWidget();
      if (!focus || !keyboard_on(focus) || focus != settled_on) {
        settled_on = focus;
        since.start();
        return false;
      }
      return since.elapsed() > 250;
    };
    std::vector<Step> steps{
        window_shown([&] {
          if (QWidget* focus = window->focusWidget()) focus->clearFocus();
          window->activateWindow();
          if (road.open) road.open(*this);
        }),
        {QStringLiteral("the start"), [&] { return (started = road.start(*this)) != nullptr; },
         [] { press(QStringLiteral("Tab")); }},
        // Once the Tab is taken, the keyboard to the start as Tab brings it.
        {QStringLiteral("the Tab taken"), settled, [&] {
           if (started) started->setFocus(Qt::TabFocusReason);
         }},
    };
    for (const KeyRoad::Act& act : road.acts) {
      // The keyboard settled, and what the act waits for there.
      const auto may_act = [&] {
        const bool calm = settled();
        return calm && (!act.when || act.when());
      };
      if (act.until) {
        for (int i = 0; i < 12; ++i)
          steps.push_back({QStringLiteral("the keyboard settled"), [&, i, may_act] { return i > 0 && act.until(*this) ? true : may_act(); },
                           [&] {
                             if (!act.until(*this)) press(act.key);
                           }});
        continue;
      }
      steps.push_back({QStringLiteral("the keyboard settled before ") + (act.key.isEmpty() ? QStringLiteral("a step") : act.key),
                       may_act, [&] {
                         if (act.run) act.run(*this);
                         else press(act.key);
                       }});
    }
    steps.push_back({QStringLiteral("what the keys do"), [&] { return road.acted(*this); }});
    steps.push_back({QStringLiteral("the keyboard where it belongs"),
                     [&] { return settled() && (landed = road.lands(*this)) != nullptr; },
                     [&] {
                       QWidget* holder = road.ring(landed);
                       EXPECT_TRUE(key_focus::ring_shown(holder)) << "the keyboard's ring";
                       const QImage ringed = seen_on_screen(holder);
                       shoot(QString::fromLatin1(road.name));
                       landed->clearFocus();
                       QTimer::singleShot(300, holder, [&, holder = QPointer<QWidget>(holder), ringed] {
                         if (holder) {
                           EXPECT_TRUE(ring_between(ringed, seen_on_screen(holder))) << "the ring on the screen";
                         }
                       });
                     }});
    steps.push_back({QStringLiteral("the ring looked at"), [&, at = QElapsedTimer()]() mutable {
                       if (!at.isValid()) at.start();
                       return at.elapsed() > 500;
                     }});
    steps.push_back({QStringLiteral("every sheet closed"), [] {
                       if (QWidget* top = top_sheet()) qobject_cast<QDialog*>(top)->reject();
                       return top_sheet() == nullptr;
                     }});
    run(steps);
    if (list_window) list_window->close();
    if (window->spotlight()) window->spotlight()->hide();
    if (TaskComposer* composer = composer_of_first_column(*this)) composer->collapse();
    window->_on_rail_genre(std::nullopt);
  }
}

}  // namespace
