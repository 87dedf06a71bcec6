// The drop-down lists inside sheets under a real window manager: each opens right under (or
// over) its box, at its left edge, inside the screen and above its sheet.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QPointer>
#include <QScrollArea>

#include <functional>
#include <vector>

#include "dialogs/settings/settings_dialog.h"
#include "dialogs/task_dialog.h"
#include "tests/stacking/over_window.h"
#include "tests/stacking/screen_input.h"
#include "views/onboarding/onboarding_sheet.h"
#include "widgets/forms/round_combo.h"

namespace {

using namespace stacking;
using step_script::Step;

// One row of the table. `open` may not return until its sheet has ended, so `show` and `box` are
// called from later steps, inside that sheet's loop. `box` answers nullptr as long as there is
// nothing to click, which keeps its step waiting.
struct DropDown {
  const char* name;
  // Opens the sheet (it may run its loop) over the window.
  std::function<void(main_window::MainWindow&)> open;
  // Brings the step or tab that holds the box into view; nothing when the sheet opens on it.
  std::function<void(QWidget* sheet)> show;
  // The box, once it is there.
  std::function<RoundCombo*(QWidget* sheet)> box;
};

// Where the open list stands against its box, or an empty text when right: under it (or over
// it) by the gap, at its left edge, inside the screen, above the sheet.
QString misplaced(const RoundCombo* box, const QWidget* sheet) {
  // The view's window is the list's own top-level window, which the server places and stacks apart
  // from the sheet.
  const QWidget* list = box->view()->window();
  const std::optional<QRect> at = x().geometry(x_id(list));
  const QRect under = on_screen(box);
  if (!at) return QStringLiteral("the list has no place");
  // QRect's bottom() is the last row inside, so 1 is added to reach the edge. A box at top 100, 30
  // high, has bottom() 129, and a list below it must start at 130 plus the gap; one above must end
  // at 100 less the gap.
  const bool below = at->top() == under.bottom() + 1 + RoundCombo::POPUP_GAP;
  const bool above = at->bottom() + 1 == under.top() - RoundCombo::POPUP_GAP;
  QStringList wrong;
  // Either side will do, but the left edges must agree to the pixel. Faults are gathered, not
  // returned one at a time, so a single failure tells them together.
  if ((!below && !above) || at->left() != under.left())
    wrong << QStringLiteral("the list stands at %1,%2 and its box at %3,%4 (%5 high)")
                 .arg(at->x())
                 .arg(at->y())
                 .arg(under.x())
                 .arg(under.y())
                 .arg(under.height());
  if (!x().screen().contains(*at)) wrong << QStringLiteral("the list leaves the screen");
  // A higher index stands nearer the top, and an equal one counts as wrong too.
  if (x().stack_index(x_id(list)) <= x().stack_index(x_id(sheet)))
    wrong << QStringLiteral("the list is under its sheet");
  return wrong.join(QStringLiteral("; "));
}

const std::vector<DropDown>& drop_downs() {
  static const std::vector<DropDown> all = {
      {"onboarding: A default due time", [](main_window::MainWindow& w) { w.open_onboarding(); },
       [](QWidget* sheet) {
         auto* onboarding = qobject_cast<views::OnboardingSheet*>(sheet);
         onboarding->go_to(4);
         // Brings the page change to its end at once, so the box is not measured while it still
         // moves.
         onboarding->_finish_animations();
       },
       [](QWidget* sheet) {
         auto* onboarding = qobject_cast<views::OnboardingSheet*>(sheet);
         // The step is asked for by name first, so the box is not handed out while the sheet shows
         // another page.
         return onboarding && onboarding->step() == "due" ? qobject_cast<RoundCombo*>(onboarding->due_combo) : nullptr;
       }},
      {"Settings: Week starts on", [](main_window::MainWindow& w) { w.open_settings(); },
       [](QWidget* sheet) { qobject_cast<settings_dialog::SettingsDialog*>(sheet)->show_tab(settings_dialog::LISTS); },
       [](QWidget* sheet) -> RoundCombo* {
         auto* settings = qobject_cast<settings_dialog::SettingsDialog*>(sheet);
         return settings ? settings->week_start_combo : nullptr;
       }},
      {"Edit task: List",
       [](main_window::MainWindow& w) {
         models::Task task;
         task.id = "t-stacking";
         task.title = "Write the report";
         task.genre_id = w.store().genres().front().id;
         task.minutes = 45;
         // exec() runs the sheet's loop, in which the sheet could go away with its parent window.
         // The QPointer would then be null and the delete below would do nothing.
         QPointer<dialogs::TaskDialog> sheet = new dialogs::TaskDialog(&w, w.store().genres(), {.task = task});
         sheet->exec();
         delete sheet.data();
       },
       {},
       [](QWidget* sheet) -> RoundCombo* {
         auto* task = qobject_cast<dialogs::TaskDialog*>(sheet);
         return task ? task->genre_combo : nullptr;
       }},
  };
  return all;
}

// Takes each row from opening its sheet to closing it again. The steps share the QPointers
// declared here, which turn null when their widget is destroyed, so later steps can ask whether it
// is still there.
TEST_F(OverWindow, DropDownListsOpenUnderTheirBoxAboveTheirSheet) {
  for (const DropDown& d : drop_downs()) {
    SCOPED_TRACE(d.name);
    QPointer<QWidget> main = window.get();
    QPointer<QWidget> sheet;
    QPointer<RoundCombo> box;
    auto list_open = [&] {
      if (!box) return false;
      const QWidget* list = box->view()->window();
      const auto fade = box->popup_animation();
      // A view still housed in the box's own window is no open list, though that window is mapped.
      // A running fade holds the step back as well, so the place is read once the list has
      // settled.
      return list != box->window() && mapped(list) && !(fade && fade->state() == QAbstractAnimation::Running);
    };
    run({
        window_shown([&] { d.open(*window); }),
        {QStringLiteral("the sheet"), newer_shown(sheet, main),
         [&] {
           if (d.show) d.show(sheet);
         }},
        {QStringLiteral("the box in sight"),
         [&] {
           box = d.box(sheet);
           if (!box) return false;
           // Scrolls each scroll area round the box, however deeply nested. It is done again at
           // each poll, so a layout that settles late is still caught.
           for (QWidget* w = box->parentWidget(); w; w = w->parentWidget())
             if (auto* area = qobject_cast<QScrollArea*>(w)) area->ensureWidgetVisible(box);
           return clickable(box);
         },
         [&] { click_arrow(box); }},
        {QStringLiteral("the list open"), list_open,
         [&] {
           const QString wrong = misplaced(box, sheet);
           EXPECT_TRUE(wrong.isEmpty()) << wrong.toStdString() << "; " << x().describe().toStdString();
           press(QStringLiteral("Escape"));
         }},
        {QStringLiteral("the list closed"), [&] { return !box || !box->view()->window()->isVisible(); },
         [&] {
           // Escape was meant for the list alone; the sheet is closed here by hand, if it is still
           // there.
           if (sheet) qobject_cast<QDialog*>(sheet.data())->reject();
         }},
        {QStringLiteral("the sheet closed"), [] { return top_sheet() == nullptr; }},
    });
    // Hands the main window back its activation before the next row opens a sheet over it.
    window->activateWindow();
  }
}

}  // namespace
