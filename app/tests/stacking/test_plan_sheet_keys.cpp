// The Plan sheet by keys, through the X server, at the window's usual 1126 × 760: opened from a
// card's menu, Tab goes from the last field to the planned sessions, which stand below the
// body's view in that room, and Page Down and End scroll the body until the last session's chip
// shows whole above the buttons, the keyboard still on the sessions and ringed.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>

#include "dialogs/project_plan_dialog.h"
#include "tests/stacking/key_roads.h"
#include "tests/stacking/screen_input.h"
#include "widgets/forms/date_field.h"
#include "widgets/forms/form_card.h"
#include "widgets/forms/segmented.h"
#include "widgets/forms/stepper.h"
#include "widgets/forms/time_field.h"
#include "widgets/key_focus.h"

namespace {

using namespace stacking;

// The card's menu on the screen; the keyboard's widget stays the card's while it shows.
QMenu* card_menu() {
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  return menu && mapped(menu) ? menu : nullptr;
}

dialogs::ProjectPlanDialog* plan_sheet() { return qobject_cast<dialogs::ProjectPlanDialog*>(top_sheet()); }

QScrollArea* body_of(dialogs::ProjectPlanDialog* sheet) {
  return sheet ? sheet->findChild<QScrollArea*>(QStringLiteral("sheetBody")) : nullptr;
}

// The chip of the last session shown: the grid's last, bottom right.
QWidget* last_chip(dialogs::ProjectPlanDialog* sheet) {
  const int n = sheet ? sheet->_chip_layout->count() : 0;
  return n > 0 ? sheet->_chip_layout->itemAt(n - 1)->widget() : nullptr;
}

// The widget wholly inside the view of the sheet's body: not cut by its edge, nor under the
// buttons below it.
bool whole_in_view(dialogs::ProjectPlanDialog* sheet, QWidget* w) {
  QScrollArea* body = body_of(sheet);
  if (!body || !w) return false;
  const QRect place(w->mapTo(body->viewport(), QPoint()), w->size());
  return body->viewport()->rect().contains(place);
}

TEST_F(KeyRoads, ThePlanSheetsSessionsAreReachedByKeys) {
  const auto on_sessions = [] {
    dialogs::ProjectPlanDialog* sheet = plan_sheet();
    return sheet && sheet_has_keyboard() && QApplication::focusWidget() == sheet->preview_card;
  };
  run_roads({
      {"Plan: from a card's menu, Tab to the sessions, Page Down and End show the last whole",
       // Where the sheet's body is too short for its sessions, whatever size the table runs at.
       [](OverWindow& t) { t.window->resize(1126, 760); }, on_card,
       {key("shift+F10"),
        {QStringLiteral("Down"), {}, [](OverWindow&) {
           QMenu* menu = card_menu();
           return menu && menu->activeAction() && menu->activeAction()->text().endsWith(QStringLiteral("project\u2026"));
         },
         [] { return card_menu() != nullptr; }},
        {QStringLiteral("Return"), {}, {}, [] { return card_menu() != nullptr; }},
        in_sheet([](OverWindow&) {
          dialogs::ProjectPlanDialog* sheet = plan_sheet();
          ASSERT_TRUE(sheet) << "the Plan sheet";
          // Six sessions, two rows of chips, as a person sets them.
          sheet->due->setDate(QDate::currentDate().addDays(14));
          sheet->total->setValue(6 * 60);
          sheet->days->setValue(6);
          ASSERT_EQ(sheet->_chip_layout->count(), 6);
          // Tab brought the keyboard to the last field.
          sheet->start_mode->setFocus(Qt::TabFocusReason);
        }),
        key_in_sheet("Tab"),
        {QString(),
         [&](OverWindow&) {
           dialogs::ProjectPlanDialog* sheet = plan_sheet();
           EXPECT_TRUE(on_sessions()) << "Tab from the last field to the sessions";
           EXPECT_TRUE(sheet && key_focus::ring_shown(sheet->preview_card)) << "ringed";
           shoot(QStringLiteral("plan 1 sessions by Tab"));
         },
         {}, on_sessions},
        key_in_sheet("Home"),
        {QString(),
         [&](OverWindow&) {
           dialogs::ProjectPlanDialog* sheet = plan_sheet();
           QScrollArea* body = body_of(sheet);
           EXPECT_TRUE(body && body->verticalScrollBar()->value() == 0) << "Home";
           EXPECT_FALSE(whole_in_view(sheet, last_chip(sheet))) << "at the top the last chip is out of view";
           shoot(QStringLiteral("plan 2 body at its top"));
         },
         {}, on_sessions},
        key_in_sheet("Next"),
        {QString(),
         [](OverWindow&) {
           QScrollArea* body = body_of(plan_sheet());
           EXPECT_TRUE(body && body->verticalScrollBar()->value() > 0) << "Page Down";
         },
         {}, on_sessions},
        key_in_sheet("End")},
       [](OverWindow&) {
         dialogs::ProjectPlanDialog* sheet = plan_sheet();
         QScrollArea* body = body_of(sheet);
         return body && body->verticalScrollBar()->value() == body->verticalScrollBar()->maximum() &&
                whole_in_view(sheet, last_chip(sheet));
       },
       [&](OverWindow&) -> QWidget* {
         dialogs::ProjectPlanDialog* sheet = plan_sheet();
         return on_sessions() && clickable(sheet->preview_card) ? sheet->preview_card : nullptr;
       }},
  });
}

}  // namespace
