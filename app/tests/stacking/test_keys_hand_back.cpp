// Where the keyboard goes when a change made by keys takes away, hides or disables the control
// that had it, through the X server: to the control that takes its place, else the next in its
// group, else the one before; never to the sidebar. A linked import row hands it to the next
// row; a pushed task's card keeps it wherever the card now stands (the board, a list's page, a
// list's own window); a planned task's first work session takes it; the week's steps hand it to
// each other at the ends of the history; Settings' update check gives it to the button beside.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>

#include <chrono>
#include <string>
#include <utility>

#include "dialogs/settings/settings_dialog.h"
#include "imports/imports_controller.h"
#include "tests/stacking/key_roads.h"
#include "tests/stacking/library_file.h"
#include "rules/timefmt.h"
#include "tests/stacking/screen_input.h"
#include "views/calendar/calendar_chip.h"
#include "views/calendar/calendar_day_cell.h"
#include "views/calendar/calendar_view.h"
#include "views/imports/import_column.h"
#include "views/imports/import_item_row.h"
#include "views/imports/imports_view.h"
#include "views/insights/insights_view.h"
#include "views/projects/project_card.h"
#include "views/tasks/task_card.h"
#include "widgets/check.h"
#include "widgets/forms/round_combo.h"
#include "widgets/press_cooldown.h"
#include "widgets/key_hand_back.h"
#include "windows/genre_window.h"

namespace {

using namespace stacking;

// A card's menu open on the screen, with `text` its chosen item when given.
std::function<bool()> menu_up(const char* text = nullptr) {
  return [text] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu || !mapped(menu)) return false;
    return !text || (menu->activeAction() && menu->activeAction()->text() == QString::fromUtf8(text));
  };
}

// Down in the card's menu until `text` is chosen, then Return.
std::vector<KeyRoad::Act> choose_in_menu(const char* text) {
  return {key("shift+F10"),
          {QStringLiteral("Down"), {}, [text](OverWindow&) { return menu_up(text)(); }, menu_up()},
          {QStringLiteral("Return"), {}, {}, menu_up(text)}};
}

// The topmost card of `root` whose task `wanted` takes; Tab brings it into view.
TaskCard* card_where(QWidget* root, const std::function<bool(TaskCard*)>& wanted) {
  TaskCard* top = nullptr;
  for (TaskCard* card : root ? root->findChildren<TaskCard*>() : QList<TaskCard*>{})
    if (card->isVisible() && card->check()->isVisible() && wanted(card) &&
        (!top || card->mapTo(root, QPoint(0, 0)).y() < top->mapTo(root, QPoint(0, 0)).y()))
      top = card;
  return top;
}

// A card that offers a push (its task is overdue), and one that can become a project.
bool offers_push(TaskCard* card) { return card->push_button() != nullptr; }
bool plain_task(TaskCard* card) {
  const models::Task& task = card->task();
  return !task.completed && !task.is_project && !task.is_work_session();
}

ImportsView* imports_page(OverWindow& t) { return dynamic_cast<ImportsView*>(t.window->imports_view()); }

// The row of `button` in an import column, or nullptr.
ItemRow* row_of(QWidget* button) {
  for (QWidget* w = button; w; w = w->parentWidget())
    if (auto* row = qobject_cast<ItemRow*>(w)) return row;
  return nullptr;
}

// The "Link…" buttons of the first import column, top to bottom.
std::vector<QPushButton*> link_buttons(OverWindow& t) {
  std::vector<QPushButton*> out;
  ImportsView* page = imports_page(t);
  if (!page || page->columns.empty()) return out;
  ImportColumn* column = page->columns.begin()->second;
  for (int i = 0; i < column->sections->count(); ++i)
    if (auto* row = qobject_cast<ItemRow*>(column->sections->itemAt(i)->widget()))
      for (auto* button : row->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("Link\u2026") && clickable(button)) out.push_back(button);
  return out;
}

TEST_F(KeyRoads, AChangeByKeysHandsTheKeyboardToTheNeighbourOfWhatItTook) {
  QString next_title;
  std::string due_before;
  const auto due_in_file = [&] { return value_in_file(path, "SELECT due_at FROM tasks WHERE id = '" + task_id + "'"); };
  const auto pushed = [&](OverWindow&) {
    return !top_sheet() && due_read(due_in_file()) == due_read(due_before).addDays(7);
  };
  const auto planned = [&](OverWindow&) {
    return !top_sheet() && value_in_file(path, "SELECT is_project FROM tasks WHERE id = '" + task_id + "'") == "1";
  };
  // The keyboard on the tick of the same task's card (or of its first work session, once it
  // is a project's), in the window `root` answers.
  const auto on_own_card = [&](std::function<QWidget*()> root) {
    return [&, root = std::move(root)](OverWindow&) -> QWidget* {
      QWidget* focus = QApplication::focusWidget();
      auto* card = focus ? qobject_cast<TaskCard*>(card_of(focus)) : nullptr;
      QWidget* in = root();
      const bool own = card && (card->task_id().toStdString() == task_id || card->task().parent_id == task_id);
      return in && own && in->isAncestorOf(card) && focus == card->check() ? focus : nullptr;
    };
  };
  const auto start_on = [&](std::function<QWidget*()> root, bool (*wanted)(TaskCard*)) {
    return [&, root = std::move(root), wanted](OverWindow&) -> QWidget* {
      TaskCard* card = card_where(root(), wanted);
      if (!card) return nullptr;
      remember_card(card->check());
      due_before = due_in_file();
      return card->check();
    };
  };
  const auto main_root = [&]() -> QWidget* { return window.get(); };
  const auto list_root = [&]() -> QWidget* { return list_window.data(); };
  const auto push = [&] {
    std::vector<KeyRoad::Act> acts = choose_in_menu("Push 1 week");
    acts.push_back(key_in_sheet("Return"));
    return acts;
  };
  const auto plan = [&] {
    std::vector<KeyRoad::Act> acts = choose_in_menu("Make project\u2026");
    acts.push_back(focus_footer("sheetAccept"));
    acts.push_back(key("Return"));
    return acts;
  };
  // A task two days overdue in the first list, which that list's page and window show: each
  // push makes its own.
  const auto overdue_list = [&](OverWindow& t) {
    const std::string genre = t.store->genres().front().id;
    const auto today = date::floor<date::days>(timefmt::now_local().wall);
    t.store->add_task({.genre_id = genre,
                       .title = "Overdue for the keys",
                       .due_at = timefmt::local_at(date::year_month_day(today - date::days(2)), 9, 0)});
    return genre;
  };
  int oldest = 0;
  // A work session as the Projects page shows it: its project's name and its number there.
  const auto session_of = [](project_card::SessionRow* row) {
    QWidget* card = row->parentWidget();
    while (card && !qobject_cast<project_card::ProjectCard*>(card)) card = card->parentWidget();
    return (card ? card->accessibleName() : QString()) + QLatin1Char('/') + row->number_text().text();
  };
  QString session;
  int done_before = 0;
  const auto insights = [](OverWindow& t) { return dynamic_cast<InsightsView*>(t.window->insights_view()); };
  const auto step_on = [&](auto which) {
    return [&, which](OverWindow& t) -> QWidget* {
      InsightsView* page = insights(t);
      QWidget* step = page ? which(page) : nullptr;
      return step && clickable(step) ? step : nullptr;
    };
  };
  const auto landed_on = [&](auto which) {
    return [&, which](OverWindow& t) -> QWidget* {
      InsightsView* page = insights(t);
      QWidget* step = page ? which(page) : nullptr;
      return step && step->hasFocus() && clickable(step) ? step : nullptr;
    };
  };
  const auto prev = [](InsightsView* page) -> QWidget* { return page->week_prev; };
  const auto next = [](InsightsView* page) -> QWidget* { return page->week_next; };
  const auto settings = [] { return qobject_cast<settings_dialog::SettingsDialog*>(top_sheet()); };

  run_roads({
      {"Imports: a row's Link… then Add task: the keyboard on the next row's Link…",
       [this](OverWindow& t) {
         if (!imports_page(t) || imports_page(t)->columns.empty())
           store->_call("feeds.add", {{"url", "https://course.example/cal.ics"},
                                      {"max_feeds", 5},
                                      {"now", imports::_now()},
                                      {"ics", calendar_of("course", 6)}});
         t.window->show_imports();
       },
       [&](OverWindow& t) -> QWidget* {
         const std::vector<QPushButton*> links = link_buttons(t);
         if (links.size() < 2) return nullptr;
         next_title = row_of(links[1])->title_text();
         tasks_before = live_tasks(path);
         return links[0];
       },
       {key("Return"), focus_footer("sheetAccept"), key("Return")},
       [&](OverWindow&) { return !top_sheet() && live_tasks(path) == tasks_before + 1; },
       [&](OverWindow&) -> QWidget* {
         auto* button = qobject_cast<QPushButton*>(QApplication::focusWidget());
         ItemRow* row = row_of(button);
         return row && button->text() == QStringLiteral("Link\u2026") && row->title_text() == next_title &&
                        clickable(button)
                    ? button
                    : nullptr;
       }},
      {"Imports: the only new row of an import linked: the keyboard on the page's first stop, not on a linked row",
       [this](OverWindow& t) {
         store->_call("feeds.add", {{"url", "https://club.example/cal.ics"},
                                    {"max_feeds", 5},
                                    {"now", imports::_now()},
                                    {"ics", calendar_of("club", 1)}});
         t.window->show_imports();
       },
       [&](OverWindow& t) -> QWidget* {
         ImportsView* page = imports_page(t);
         if (!page || page->columns.size() < 2) return nullptr;
         for (const auto& [id, column] : page->columns)
           for (auto* button : column->findChildren<QPushButton*>())
             if (button->text() == QStringLiteral("Link\u2026") && clickable(button) &&
                 row_of(button)->title_text().contains(QStringLiteral("club"))) {
               tasks_before = live_tasks(path);
               return button;
             }
         return nullptr;
       },
       {key("Return"), focus_footer("sheetAccept"), key("Return")},
       [&](OverWindow&) { return !top_sheet() && live_tasks(path) == tasks_before + 1; },
       [&](OverWindow& t) -> QWidget* {
         QWidget* focus = QApplication::focusWidget();
         return focus && imports_page(t)->isAncestorOf(focus) && !row_of(focus) && clickable(focus) ? focus : nullptr;
       }},
      {"The board: Push 1 week from a card's menu: the keyboard on the same task's card",
       [&](OverWindow& t) { overdue_list(t); }, start_on(main_root, offers_push), push(), pushed,
       on_own_card(main_root), card_of},
      {"A list's page: Push 1 week from a card's menu: the keyboard on the same task's card",
       [&](OverWindow& t) { t.window->_on_rail_genre(overdue_list(t)); }, start_on(main_root, offers_push), push(),
       pushed, on_own_card(main_root), card_of},
      {"A list's own window: Push 1 week from a card's menu: the keyboard on the same task's card",
       [&](OverWindow& t) {
         list_window = new genre_window::GenreWindow(*t.store, overdue_list(t));
         list_window->setAttribute(Qt::WA_DeleteOnClose);
         list_window->resize(520, 700);
         list_window->show();
       },
       [&](OverWindow& t) -> QWidget* {
         if (list_window_has_keyboard()) return start_on(list_root, offers_push)(t);
         if (list_window) list_window->activateWindow();
         return nullptr;
       },
       push(), pushed, on_own_card(list_root), card_of},
      {"The board: Make project… then Save plan: the keyboard on its first work session's card",
       {},
       start_on(main_root, plain_task),
       plan(),
       planned,
       on_own_card(main_root),
       card_of},
      {"A list's page: Make project… then Save plan: the keyboard on its first work session's card",
       [&](OverWindow& t) { t.window->_on_rail_genre(overdue_list(t)); }, start_on(main_root, plain_task), plan(),
       planned, on_own_card(main_root), card_of},
      {"The week: Space on a chip's tick moves the chip down its day: the keyboard on the same task's chip",
       [](OverWindow& t) { t.window->show_calendar_in("week"); },
       [&](OverWindow& t) -> QWidget* {
         // The first open chip of a day with more than one, which ticked goes below the others.
         for (DayCell* cell : calendar(t) ? calendar(t)->cells() : std::vector<DayCell*>{}) {
           const QList<TaskChip*> chips = cell->findChildren<TaskChip*>();
           if (chips.size() < 2) continue;
           TaskChip* top = nullptr;
           for (TaskChip* chip : chips)
             if (!chip->check()->isChecked() && clickable(chip->check()) && (!top || chip->y() < top->y())) top = chip;
           if (!top) continue;
           task_id = top->task_id().toStdString();
           return top->check();
         }
         return nullptr;
       },
       {key("space")},
       [&](OverWindow&) {
         return value_in_file(path, "SELECT completed FROM tasks WHERE id = '" + task_id + "'") == "1";
       },
       [&](OverWindow&) -> QWidget* {
         QWidget* focus = QApplication::focusWidget();
         auto* chip = focus ? qobject_cast<TaskChip*>(focus->parentWidget()) : nullptr;
         return chip && chip->task_id().toStdString() == task_id && focus == chip->check() ? focus : nullptr;
       },
       [](QWidget* w) { return w->parentWidget(); }},
      {"Projects: Space on a work session's tick: the keyboard on that session's tick, its card built anew",
       [](OverWindow& t) { t.window->show_projects(); },
       [&](OverWindow& t) -> QWidget* {
         for (project_card::SessionRow* row : t.window->findChildren<project_card::SessionRow*>())
           if (!row->check()->isChecked() && clickable(row->check())) {
             session = session_of(row);
             done_before = rows_in_file(path, "tasks", "completed = 1");
             return row->check();
           }
         return nullptr;
       },
       {key("space")},
       [&](OverWindow&) { return rows_in_file(path, "tasks", "completed = 1") > done_before; },
       [&](OverWindow&) -> QWidget* {
         QWidget* focus = QApplication::focusWidget();
         auto* row = focus ? qobject_cast<project_card::SessionRow*>(focus->parentWidget()) : nullptr;
         return row && session_of(row) == session && focus == row->check() && row->check()->isChecked() ? focus
                                                                                                        : nullptr;
       },
       [](QWidget* w) { return w->parentWidget(); }},
      {"Insights: Return on the week's ‹ until the oldest week: the keyboard on ›",
       [](OverWindow& t) { t.window->show_insights(); },
       step_on(prev),
       {{QStringLiteral("Return"), {}, [&](OverWindow& t) { return !insights(t)->week_prev->isEnabled(); }}},
       [&](OverWindow& t) {
         oldest = insights(t)->week_back;
         return oldest > 0;
       },
       landed_on(next)},
      {"Insights: Return on the week's › back to this week: the keyboard on ‹",
       [&](OverWindow& t) {
         t.window->show_insights();
         insights(t)->show_week(oldest);
       },
       step_on(next),
       {{QStringLiteral("Return"), {}, [&](OverWindow& t) { return !insights(t)->week_next->isEnabled(); }}},
       [&](OverWindow& t) { return insights(t)->week_back == 0; },
       landed_on(prev)},
      {"Settings: Check for updates, its answer closed: the keyboard on What's new beside it",
       [](OverWindow& t) { t.window->open_settings(); },
       [&](OverWindow&) -> QWidget* {
         auto* sheet = settings();
         return sheet && mapped(sheet) && has_keyboard(sheet) && clickable(sheet->updates_button)
                    ? sheet->updates_button
                    : nullptr;
       },
       // The check fails at once here; its warning comes over Settings.
       {key("Return"), {QStringLiteral("Return"), {}, {}, [&] { return sheet_has_keyboard() && !settings(); }}},
       [&](OverWindow&) { return settings() && !settings()->updates_button->isEnabled(); },
       [&](OverWindow&) -> QWidget* {
         auto* sheet = settings();
         return sheet && sheet->notes_button->hasFocus() && sheet_has_keyboard() ? sheet->notes_button : nullptr;
       }},
      {"The board: Space on a card's tick, completed tasks hidden: the keyboard on the card below",
       [](OverWindow& t) { t.window->_on_hide_completed(true); },
       [&](OverWindow& t) -> QWidget* { return deletes_first(t.window.get()); },
       {key("space")},
       [&](OverWindow&) {
         return value_in_file(path, "SELECT completed FROM tasks WHERE id = '" + task_id + "'") == "1";
       },
       on_next_card([&]() -> QWidget* { return window.get(); }),
       card_of},
  });
}

// A control that works after its press (Sync, Verify dates) is disabled meanwhile: it lends the
// keyboard to the stop beside it, and takes it back once it can be pressed again, where the
// keyboard has not moved on since, also when a sheet its work opened gave the keyboard back.
TEST_F(KeyRoads, AControlAtWorkLendsTheKeyboardBesideItAndTakesItBack) {
  // The rest after a press, on a clock the row moves on.
  std::chrono::seconds ahead{0};
  press_cooldown::_set_clock([&ahead] { return std::chrono::steady_clock::now() + ahead; });
  press_cooldown::_reset();
  const auto one_import = [this](OverWindow& t) {
    if (!imports_page(t) || imports_page(t)->columns.empty())
      // Its address leads nowhere: a sync fails at once.
      store->_call("feeds.add", {{"url", "https://course.invalid/cal.ics"},
                                 {"max_feeds", 5},
                                 {"now", imports::_now()},
                                 {"ics", calendar_of("course", 6)}});
    t.window->show_imports();
  };
  const auto column = [](OverWindow& t) -> ImportColumn* {
    ImportsView* page = imports_page(t);
    return page && !page->columns.empty() ? page->columns.begin()->second : nullptr;
  };
  QPointer<QWidget> lent_to;
  // Where the keyboard went while the control worked, once it settled there; then the rest
  // ends.
  const auto rest_over = [&](std::function<bool()> working_done) {
    return KeyRoad::Act{QString(),
                        [&](OverWindow&) {
                          lent_to = QApplication::focusWidget();
                          ahead += std::chrono::seconds(press_cooldown::COOLDOWN_SECONDS + 1);
                        },
                        {}, std::move(working_done)};
  };
  run_roads({
      {"Imports: Sync, the download failing: the keyboard beside it meanwhile, then back on Sync", one_import,
       [&](OverWindow& t) -> QWidget* {
         ImportColumn* c = column(t);
         return c && clickable(c->sync_button) && c->sync_button->isEnabled() ? c->sync_button : nullptr;
       },
       {key("Return"), rest_over([&] {
          ImportColumn* c = column(*this);
          return c && c->error->isVisible() && !c->sync_button->isEnabled() && !top_sheet();
        })},
       [&](OverWindow& t) {
         ImportColumn* c = column(t);
         // The stop after Sync held it meanwhile: the column's "Link to" box.
         EXPECT_TRUE(c && lent_to.data() == static_cast<QWidget*>(c->target))
             << "lent to the stop beside Sync, not "
             << (lent_to ? (lent_to->metaObject()->className() + QStringLiteral(" ") + lent_to->accessibleName() +
                            QStringLiteral(" ") +
                            (qobject_cast<QPushButton*>(lent_to) ? qobject_cast<QPushButton*>(lent_to)->text() : QString()))
                               .toStdString()
                         : std::string("nothing"));
         return c && c->sync_button->isEnabled();
       },
       [&](OverWindow& t) -> QWidget* {
         ImportColumn* c = column(t);
         return c && c->sync_button->hasFocus() ? c->sync_button : nullptr;
       }},
      {"Imports: Verify dates, its answer closed: back on Verify dates", one_import,
       [&](OverWindow& t) -> QWidget* {
         ImportsView* page = imports_page(t);
         return page && clickable(page->verify_button) && page->verify_button->isEnabled() ? page->verify_button
                                                                                          : nullptr;
       },
       // Its answer comes as a sheet (nothing to move, or the failed download): closed by Return.
       {key("Return"), key_in_sheet("Return"), rest_over([] { return !top_sheet(); })},
       [&](OverWindow& t) { return imports_page(t)->verify_button->isEnabled(); },
       [&](OverWindow& t) -> QWidget* {
         QPushButton* verify = imports_page(t)->verify_button;
         return verify->hasFocus() ? verify : nullptr;
       }},
  });
  press_cooldown::_set_clock({});
  press_cooldown::_reset();
}

// Wherever a change moves the keyboard, the scroll area that holds its control brings it into
// view, as Tab does: a card ticked in the list layout goes to the completed group at the foot,
// and back to the top once reopened; the keyboard goes with it and stays in sight.
TEST_F(KeyRoads, TheKeyboardMovedByAChangeStaysInSight) {
  const auto completed = [&] { return value_in_file(path, "SELECT completed FROM tasks WHERE id = '" + task_id + "'"); };
  // The list layout (every task in one list, the completed ones at its foot), longer than the
  // window at every size it is tried at.
  bool lengthened = false;
  const auto long_list = [&](OverWindow& t) {
    t.window->set_board_layout("list");
    if (std::exchange(lengthened, true)) return;
    const std::string genre = t.store->genres().front().id;
    for (int i = 0; i < 24; ++i) t.store->add_task({.genre_id = genre, .title = "Waiting " + std::to_string(i)});
    t.window->refresh(false);
  };
  // The top open card with the list seen from its top, or a done card with the list seen from
  // its foot, holding the keyboard already: the last row's, handed on as its page was shown
  // again, may have taken the view, and the row's first Tab would take it on from there.
  const auto on_card_seen_from = [&](bool top) {
    return [&, top](OverWindow& t) -> QWidget* {
      QScrollBar* bar = t.window->tasks()->verticalScrollBar();
      if (bar->value() != (top ? 0 : bar->maximum())) {
        bar->setValue(top ? 0 : bar->maximum());
        return nullptr;
      }
      TaskCard* card = card_where(t.window.get(), [top](TaskCard* c) {
        return c->task().completed != top && !c->task().is_project && clickable(c->check());
      });
      if (!card) return nullptr;
      card->check()->setFocus(Qt::OtherFocusReason);
      return remember_card(card->check());
    };
  };
  const auto in_sight_on_own_card = [&](OverWindow&) -> QWidget* {
    QWidget* focus = QApplication::focusWidget();
    auto* card = focus ? qobject_cast<TaskCard*>(card_of(focus)) : nullptr;
    return card && card->task_id().toStdString() == task_id && focus == card->check() && clickable(focus) ? focus
                                                                                                        : nullptr;
  };
  run_roads({
      {"The list layout: Space on the top card's tick: the keyboard on its card at the foot, in view", long_list,
       on_card_seen_from(true), {key("space")}, [&](OverWindow&) { return completed() == "1"; }, in_sight_on_own_card,
       card_of},
      {"The list layout: Space on a done card's tick at the foot: the keyboard on its card among the open ones, in view",
       long_list, on_card_seen_from(false), {key("space")}, [&](OverWindow&) { return completed() == "0"; },
       in_sight_on_own_card, card_of},
  });
}

}  // namespace
