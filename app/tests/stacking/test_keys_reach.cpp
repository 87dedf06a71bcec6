// Keys that reach what the mouse reached alone, through the X server, as one table: the date
// and skip-days pop-ups by keys (the day and time read from the library's file), Insights' stops
// and scrolling, What's new's list and notes, the file sheet Qt draws, Delete and Shift+F10 on a
// board card, and the keyboard kept, ringed, after a cancelled plan, Ctrl+M, a skipped
// onboarding and an Undo that takes the focused card away.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QFileDialog>
#include <QMenu>
#include <QScrollBar>
#include <QTextBrowser>
#include <QToolButton>

#include <string>

#include "dialogs/new_project_dialog.h"
#include "dialogs/notes_dialog.h"
#include "dialogs/project_plan_dialog.h"
#include "dialogs/settings/settings_dialog.h"
#include "dialogs/task_dialog.h"
#include "rules/qt_dates.h"
#include "rules/timefmt.h"
#include "tests/stacking/key_roads.h"
#include "tests/stacking/library_file.h"
#include "tests/stacking/screen_input.h"
#include "views/calendar/calendar_day_cell.h"
#include "views/calendar/calendar_view.h"
#include "views/header/summary_header.h"
#include "views/insights/insights_view.h"
#include "views/onboarding/onboarding_sheet.h"
#include "views/projects/new_project_button.h"
#include "views/tasks/task_card.h"
#include "views/tasks/task_composer.h"
#include "widgets/check.h"
#include "widgets/forms/date_field.h"
#include "widgets/forms/day_picker.h"
#include "widgets/forms/days_field.h"
#include "widgets/forms/time_of_day_box.h"
#include "widgets/key_focus.h"

namespace {

using namespace stacking;

// Hands run_roads one table in which a row names its road, may prepare the window, finds the
// widget the keys start from, lists the steps, checks the result and names the widget that must
// hold the keyboard at the end. Rows share the locals below and fixture members such as opener,
// tasks_before and next_id: a row's earlier closures write them and its later ones read them, so
// the order of steps matters. Finders and end checks give null or false while a sheet, card or
// button is not there. Results are read from the library's file in some rows and from the live
// widgets in others.
TEST_F(KeyRoads, KeysReachThePopUpsInsightsAndTheBoardsCards) {
  // Rewritten by each row that compares dates, just before its pop-up opens, so no row leans on
  // the value an earlier one left.
  QDateTime due_before;
  // A QPointer turns null when its widget is destroyed, so a check made after the sheet has closed
  // compares with null instead of a dangling pointer.
  QPointer<QWidget> field;  // a sheet's field a pop-up opens from
  bool menu_seen = false;
  views::Day keyed_day{};
  run_roads({
      {"Edit task's due pop-up: Right and Page Down move the day, a time typed is taken, Return stores it",
       {}, on_card,
       {key("Return"),
        in_sheet([&](OverWindow&) {
          // With no TaskDialog on top the cast gives null, and the step leaves before touching
          // due_before or field.
          auto* sheet = qobject_cast<dialogs::TaskDialog*>(top_sheet());
          if (!sheet) return;
          sheet->has_due->setChecked(true);
          // Read after the box is ticked, so the baseline is what the field holds with a due date
          // switched on.
          due_before = sheet->due->dateTime();
          field = sheet->due;
          // The reason given is Tab's, so the field's focus event reports a keyboard move and not
          // a plain call from code.
          sheet->due->setFocus(Qt::TabFocusReason);
        }),
        key_in_sheet("Return"),
        in_popup([](OverWindow&) {
          // The calendar passes its focus to a view inside it, so the check asks whether the
          // focused widget lies within the calendar, not whether it is the calendar.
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
          // By now Tab has gone on to the quick times, shift+Tab has come back to the time box and
          // Return has closed the pop-up; the sheet itself is still open and is accepted only by
          // the footer step after this.
          EXPECT_EQ(QApplication::focusWidget(), field.data()) << "the keyboard back on the field";
          EXPECT_TRUE(field && key_focus::ring_shown(field)) << "ringed";
        }),
        focus_footer("sheetAccept"), key("Return")},
       [&](OverWindow&) {
         // Asks the file, not the sheet, so the change must have been stored and not just shown.
         const QDateTime due = due_read(value_in_file(path, "SELECT due_at FROM tasks WHERE id = '" + task_id + "'"));
         // The sum follows the order of the keys, Right and then Page Down, because month ends
         // make the order count. From 30 January in a common year, a day and then a month gives 31
         // January and then 28 February; the other way round gives 28 February and then 1 March.
         // The time comes from the typed "3 p m", which is 15:00, whatever the time was before.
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
         // Down in the calendar is one row, so seven days. Starting from today, 10 March becomes
         // 17 March, and the typed "9 p m" makes the expected moment 21:00 local time on that day.
         const views::Day week_on = qt_dates::to_ymd(QDate::currentDate().addDays(7));
         // The pop-up must be gone and the composer must hold a due date before that date is
         // dereferenced; both moments are then compared as ISO text.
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
          // The whole date and time is kept here, because this row expects no change at all.
          due_before = sheet->due->dateTime();
          field = sheet->due;
          sheet->due->setFocus(Qt::TabFocusReason);
        }),
        key_in_sheet("Return"), key_in_popup("Right"), key_in_popup("Down"), key_in_popup("Escape")},
       [&](OverWindow&) {
         auto* due = qobject_cast<DateField*>(field.data());
         // Right and Down have moved the calendar eight days on before Escape, so an equal value
         // shows that the move was dropped and not merely that nothing was pressed.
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
          // The days are added through sys_days, which counts days in one run and so carries over
          // a month's end: from 25 April, 13 days on is 8 May. Both ends count, which makes 14
          // days.
          days->set_range(today, views::Day(date::sys_days(today) + date::days(13)));
          // Drops flips the plan already had, so that the set compared at the end holds just what
          // the keys did.
          days->flipped.clear();
          field = days;
          days->setFocus(Qt::TabFocusReason);
        }),
        key_in_sheet("Return"),
        in_popup([](OverWindow&) {
          // Here the focused widget must be the picker itself, unlike the calendar, where a child
          // holds the focus.
          auto* picker = qobject_cast<DayPicker*>(QApplication::focusWidget());
          EXPECT_TRUE(picker && key_focus::ring_shown(picker)) << "the keyboard on the days, ringed";
        }),
        key_in_popup("Right"), key_in_popup("space"), in_popup([&](OverWindow&) { shoot(QStringLiteral("popup 4 days")); }),
        key_in_popup("Escape")},
       [&](OverWindow&) {
         auto* days = qobject_cast<DaysField*>(field.data());
         const views::Day tomorrow = qt_dates::to_ymd(QDate::currentDate().addDays(1));
         // Right steps from today to tomorrow and Space flips it. Comparing whole sets also fails
         // on an extra day, such as today skipped by mistake. Escape closes this pop-up but keeps
         // the flip, whereas in the date pop-up it drops the move.
         return !QApplication::activePopupWidget() && days && days->off_days() == projects::DaySet{tomorrow};
       },
       [&](OverWindow&) -> QWidget* { return QApplication::focusWidget() == field.data() ? field.data() : nullptr; }},
      {"Insights: Return on the header's chip leaves the keyboard on the page; Page Down, Home and End scroll it; "
       "Tab brings the week's step into view",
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
          // Being past 0 is enough, since how far a page goes depends on the height of the view.
          EXPECT_GT(t.window->insights_view()->verticalScrollBar()->value(), 0) << "Page Down";
        }),
        key("Home"),
        run_([](OverWindow& t) { EXPECT_EQ(t.window->insights_view()->verticalScrollBar()->value(), 0) << "Home"; }),
        key("End"),
        run_([](OverWindow& t) {
          QScrollBar* bar = t.window->insights_view()->verticalScrollBar();
          // The maximum must be above 0, or a page with nothing to scroll would pass with 0 equal
          // to 0.
          EXPECT_TRUE(bar->maximum() > 0 && bar->value() == bar->maximum()) << "End";
          // At 1126 × 760 the week's step has gone above the view; Tab brings it back.
        }),
        key("Tab")},
       [](OverWindow& t) {
         auto* page = dynamic_cast<InsightsView*>(t.window->insights_view());
         return page && QApplication::focusWidget() == page->week_prev;
       },
       [](OverWindow& t) -> QWidget* {
         auto* page = dynamic_cast<InsightsView*>(t.window->insights_view());
         // A widget scrolled out of view can still have the focus, so focus alone would not show
         // that Tab brought the step back; clickable is asked for as well.
         return page && clickable(page->week_prev) && page->week_prev->hasFocus() ? page->week_prev : nullptr;
       }},
      {"Projects: New project, a name, Plan, Escape: the keyboard back on New project",
       [](OverWindow& t) { t.window->show_projects(); },
       [&](OverWindow& t) -> QWidget* {
         // Counted before the first key, so the end check can tell that naming a project and
         // escaping from its plan left no task behind.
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
         // Looks at what holds the keyboard by its type, so any clickable New project button will
         // do, not just the one kept in opener.
         auto* button = qobject_cast<NewProjectButton*>(QApplication::focusWidget());
         return button && clickable(button) ? button : nullptr;
       }},
      {"The board: Delete on a focused card asks, Return deletes it; the keyboard on the next card", {},
       [&](OverWindow& t) -> QWidget* { return deletes_first(t.window.get()); }, {key("Delete"), key_in_sheet("Return")},
       deleted, on_next_card([&]() -> QWidget* { return window.get(); }), card_of},
      {"The board: Shift+F10 opens a card's menu, Escape closes it; the keyboard on the card", {},
       [&](OverWindow& t) -> QWidget* {
         // Cleared before the keys, since a true left by an earlier pass over this row would let
         // the end check succeed with no menu opened.
         menu_seen = false;
         return on_card(t);
       },
       {key("shift+F10"),
        {QStringLiteral("Escape"), {}, {},
         [&] {
           auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
           if (!menu || !mapped(menu)) return false;
           // The flag keeps a match once found, and Escape waits on it. It has to outlive the
           // menu, because at the end check the menu is closed and can't be asked.
           for (QAction* action : menu->actions()) menu_seen = menu_seen || action->text() == QStringLiteral("Delete");
           return menu_seen;
         }}},
       [&](OverWindow&) { return menu_seen && !QApplication::activePopupWidget(); }, back_on_opener, card_of},
      {"A week's day \"+\": Ctrl+M shows the month, the keyboard on that day",
       [](OverWindow& t) { t.window->show_calendar_in("week"); },
       [&](OverWindow& t) -> QWidget* {
         CalendarView* view = calendar(t);
         // Guards the index below: the view must be in week mode with at least seven cells before
         // the fourth is taken.
         if (!view || view->mode != "week" || view->cells().size() < 7) return nullptr;
         DayCell* cell = view->cells()[3];
         // Keeps the date and not the cell, because the end check has to recognise the same day
         // among the month's cells.
         keyed_day = cell->day();
         QWidget* add = cell->add_button();
         return add && clickable(add) ? (opener = add) : nullptr;
       },
       {key("ctrl+m")}, [&](OverWindow& t) { return calendar(t)->mode == "month"; },
       [&](OverWindow& t) -> QWidget* {
         QWidget* focus = QApplication::focusWidget();
         // The focus is expected on a direct child of a day cell, as the "+" is, so the cell is
         // looked for one parent up.
         auto* cell = focus ? qobject_cast<DayCell*>(focus->parentWidget()) : nullptr;
         return cell && cell->day() == keyed_day && calendar(t)->mode == "month" ? focus : nullptr;
       }},
      {"Settings' onboarding Start, a step on, Escape skips: the keyboard back on the card", {}, on_card,
       {key("ctrl+comma"),
        in_sheet([](OverWindow&) {
          if (auto* settings = qobject_cast<settings_dialog::SettingsDialog*>(top_sheet()))
            settings->setup_again_button->setFocus(Qt::TabFocusReason);
        }),
        key_in_sheet("Return"),
        // Walked on by keys to its second step, then skipped there by Escape.
        {QStringLiteral("Return"), {}, {}, [] { return qobject_cast<views::OnboardingSheet*>(top_sheet()) && sheet_has_keyboard(); }},
        {QStringLiteral("Escape"), {}, {},
         [] {
           auto* sheet = qobject_cast<views::OnboardingSheet*>(top_sheet());
           // This condition also acts: it ends the sheet's animations, unless the sheet is already
           // closing, so that the step is judged on a settled sheet.
           if (sheet && !sheet->_closing) sheet->_finish_animations();
           // index() counts from 0, so 1 is the second step; Escape is held back until Return has
           // really walked on from the first.
           return sheet && sheet->index() == 1 && sheet_has_keyboard();
         }}},
       [](OverWindow&) { return !top_sheet(); }, back_on_opener, card_of},
      {"Undo: Ctrl+Z takes away the focused card just added; the keyboard on a card nearby",
       [&](OverWindow& t) {
         // The task is added inside one undo group, so a single Ctrl+Z takes it away whole. Its id
         // goes into next_id, by which the finder below picks the card and the end check rules it
         // out. The store must have at least one genre, since the first is used.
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
         // The keyboard must be on the check of some other card that still belongs to the window;
         // focus elsewhere on a card does not count.
         return card && card->task_id() != next_id && focus == card->check() && t.window->isAncestorOf(card) ? focus
                                                                                                          : nullptr;
       },
       card_of},
      {"What's new: the version list ringed, Tab to the notes, which Page Down scrolls",
       [](OverWindow& t) { t.window->open_settings(); },
       [&](OverWindow&) -> QWidget* {
         auto* settings = qobject_cast<settings_dialog::SettingsDialog*>(top_sheet());
         // The button is given only once the settings sheet is mapped and has the keyboard, as a
         // Return sent sooner could go to the window beneath.
         return settings && mapped(settings) && has_keyboard(settings) ? settings->notes_button : nullptr;
       },
       {key("Return"),
        in_sheet([](OverWindow&) {
          if (auto* notes = qobject_cast<ReleaseNotesDialog*>(top_sheet())) notes->versions->setFocus(Qt::TabFocusReason);
        }),
        run_([&](OverWindow&) {
          shoot(QStringLiteral("notes list"));
          auto* notes = qobject_cast<ReleaseNotesDialog*>(top_sheet());
          // The ring is asked for twice, once of key_focus and once of the list as seen on the
          // screen, so a ring that is set but not painted fails.
          EXPECT_TRUE(notes && key_focus::ring_shown(notes->versions) && accent_ringed(seen_on_screen(notes->versions)))
              << "the list ringed";
          // Notes long enough to scroll.
          if (notes) notes_dialog::show_markdown(notes->view, QStringLiteral("A line of the notes.\n\n").repeated(80));
        }),
        key("Tab"), key("Next")},
       [](OverWindow&) {
         auto* notes = qobject_cast<ReleaseNotesDialog*>(top_sheet());
         // Both parts are needed: the focus shows that Tab left the list, and a value above 0 that
         // Page Down went to the notes.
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
           // Tab must land on a tool button whose window is the file dialog, so one elsewhere in
           // the app does not count. The null test comes first because focus->window() is called
           // next.
           return focus && qobject_cast<QFileDialog*>(focus->window()) && qobject_cast<QToolButton*>(focus);
         },
         [] { return qobject_cast<QFileDialog*>(top_sheet()) && sheet_has_keyboard(); }}},
       [](OverWindow&) { return qobject_cast<QToolButton*>(QApplication::focusWidget()) != nullptr; },
       [](OverWindow&) -> QWidget* {
         auto* button = qobject_cast<QToolButton*>(QApplication::focusWidget());
         // The result check before this accepts any focused tool button; here it must also belong
         // to the file dialog.
         return button && qobject_cast<QFileDialog*>(button->window()) ? button : nullptr;
       }},
  });
}

}  // namespace
