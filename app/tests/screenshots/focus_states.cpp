// The keyboard on the window: the focus ring on a card, a header button, the Completed switch and
// a sidebar row as Tab leaves it, and the list layout after the keyboard reopened a done task (the view where it was,
// the ring on the reopened task's new card).
#include <QTimer>

#include <functional>

#include "seam/store.h"
#include "system/prefs.h"
#include "tests/screenshots/screenshot_states.h"
#include "tests/support/tab_focus.h"
#include "views/header/header_buttons.h"
#include "views/sidebar/genre_rail_buttons.h"
#include "views/tasks/task_list_view.h"
#include "widgets/check.h"
#include "widgets/switch.h"
#include "windows/main_window.h"

namespace shots {

namespace {

using main_window::MainWindow;

// The window once shown and active (a window without the focus shows no focus), with `then`
// run on it from the event loop.
QWidget* window_then(const std::function<void(store::Store&)>& prepare, std::function<void(MainWindow&)> then) {
  auto* w = static_cast<MainWindow*>(window_over_library(prepare));
  QTimer::singleShot(100, w, [w] { w->activateWindow(); });
  QTimer::singleShot(400, w, [w, then = std::move(then)] { then(*w); });
  return w;
}

QList<TaskCard*> task_cards(const task_list::TaskListView& list) {
  QList<TaskCard*> out;
  for (QWidget* w : list.shown_widgets())
    if (auto* card = qobject_cast<TaskCard*>(w)) out << card;
  return out;
}

// The window's one list (the list layout) brings its first done task into view.
TaskCard* done_card(MainWindow& w) {
  auto* list = dynamic_cast<task_list::TaskListView*>(w.tasks());
  if (!list) return nullptr;
  for (const models::Task& t : w.store().tasks())
    if (t.completed && !t.parent_id)
      if (TaskCard* card = list->reveal(t.id)) return card;
  return nullptr;
}

}  // namespace

void add_focus_states(Registry& states) {
  states.push_back({"window-key-focus-card", false, [] {
                      return window_then({}, [](MainWindow& w) {
                        const auto order = w.board()->order();
                        const auto columns = w.board()->columns();
                        if (order.empty() || !columns.count(order.front())) return;
                        // The first card of the first column: the one built first, at the top.
                        auto* list = dynamic_cast<task_list::TaskListView*>(columns.at(order.front())->tasks());
                        const auto cards = list ? task_cards(*list) : QList<TaskCard*>{};
                        if (!cards.isEmpty()) app_testing::focus_by_tab(cards.front()->check());
                      });
                    },
                    false, 900});
  states.push_back({"window-key-focus-header", false, [] {
                      return window_then({}, [](MainWindow& w) {
                        if (auto* search = w.overview()->findChild<SearchButton*>()) app_testing::focus_by_tab(search);
                      });
                    },
                    false, 900});
  states.push_back({"window-key-focus-switch", false, [] {
                      return window_then({}, [](MainWindow& w) { app_testing::focus_by_tab(w.hide_switch()); });
                    },
                    false, 900});
  states.push_back({"window-key-focus-rail", false, [] {
                      return window_then({}, [](MainWindow& w) {
                        const auto rows = w.rail()->findChildren<genre_rail::NavButton*>();
                        if (rows.size() > 1) app_testing::focus_by_tab(rows[1]);
                      });
                    },
                    false, 900});
  // Reached by the keyboard, then ticked with Space: the card goes back among the open tasks.
  states.push_back(
      {"window-list-layout-reopened", false,
       [] {
         return window_then([](store::Store& s) { s.set_meta(std::string(prefs::BOARD_LAYOUT_KEY), "list"); },
                            [](MainWindow& w) {
                              TaskCard* card = done_card(w);
                              if (!card) return;
                              app_testing::focus_by_tab(card->check());
                              card->check()->click();
                            });
       },
       false, 1400});
}

}  // namespace shots
