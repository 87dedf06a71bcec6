// The search over the page, through the X server: a page's key pressed while it is open closes
// it and shows the page with the keyboard there, from the board and from a list's own window,
// and Escape closes it from any of its controls, the keyboard back where it was.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>

#include <memory>

#include "tests/stacking/key_roads.h"
#include "tests/stacking/screen_input.h"
#include "views/spotlight/spotlight.h"
#include "views/tasks/task_card.h"
#include "widgets/check.h"
#include "windows/genre_window.h"
#include "windows/main_window.h"

namespace {

using namespace stacking;

spotlight::Spotlight* search_of(OverWindow& t) { return dynamic_cast<spotlight::Spotlight*>(t.window->spotlight()); }

bool search_open(OverWindow& t) {
  spotlight::Spotlight* s = search_of(t);
  return s && s->is_open() && mapped(s) && s->line->hasFocus();
}

// `key` pressed once the search has the keyboard.
KeyRoad::Act in_search(OverWindow& t, const char* key) {
  KeyRoad::Act act = stacking::key(key);
  act.when = [&t] { return search_open(t); };
  return act;
}

// The search gone from the screen a moment: the page under it painted again.
std::function<bool(OverWindow&)> search_gone() {
  return [since = std::make_shared<QElapsedTimer>()](OverWindow& t) {
    spotlight::Spotlight* s = search_of(t);
    if (!s || s->isVisible()) {
      since->invalidate();
      return false;
    }
    if (!since->isValid()) since->start();
    return since->elapsed() > 300;
  };
}

// The page shows, the search gone from the screen, and the keyboard inside the page.
std::function<bool(OverWindow&)> shows(std::function<QWidget*(OverWindow&)> page) {
  return [page, gone = search_gone()](OverWindow& t) { return gone(t) && page(t)->isVisible(); };
}
std::function<QWidget*(OverWindow&)> inside(std::function<QWidget*(OverWindow&)> page) {
  return [page](OverWindow& t) -> QWidget* {
    QWidget* focus = QApplication::focusWidget();
    QWidget* p = page(t);
    return focus && (focus == p || p->isAncestorOf(focus)) && has_keyboard(t.window.get()) ? focus : nullptr;
  };
}

QWidget* calendar_page(OverWindow& t) { return t.window->calendar_view(); }
QWidget* insights_page(OverWindow& t) { return t.window->insights_view(); }

TEST_F(KeyRoads, APagesKeyClosesTheSearchAndEscapeClosesItFromAnyOfItsControls) {
  OverWindow& self = *this;
  const auto on_list_window_card = [this](OverWindow&) -> QWidget* {
    if (!list_window || !list_window_has_keyboard()) return nullptr;
    TaskCard* card = first_card(list_window.data());
    return card ? remember_card(card->check()) : nullptr;
  };
  run_roads({
      {"The search open on the board, then Ctrl+2: the Calendar with the keyboard", {}, on_card,
       {key("ctrl+space"), in_search(self, "ctrl+2")}, shows(calendar_page), inside(calendar_page)},
      {"The search open on the board, then Ctrl+I: Insights with the keyboard", {}, on_card,
       {key("ctrl+space"), in_search(self, "ctrl+i")}, shows(insights_page), inside(insights_page)},
      {"The search opened from a list's own window, then Ctrl+2: the Calendar with the keyboard",
       [this](OverWindow&) { open_list_window(); }, on_list_window_card,
       {key("ctrl+space"), in_search(self, "ctrl+2")}, shows(calendar_page), inside(calendar_page)},
      {"Escape with a pill holding the keyboard closes the search, the keyboard back on the card", {}, on_card,
       {key("ctrl+space"), in_search(self, "n"), in_search(self, "Tab"),
        run_([](OverWindow& t) {
          // Where a click on the pill leaves the keyboard.
          if (spotlight::Spotlight* s = search_of(t)) s->list_pill->setFocus(Qt::MouseFocusReason);
        }),
        key("Escape")},
       search_gone(), back_on_opener, card_of},
  });
}

}  // namespace
