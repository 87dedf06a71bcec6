// The keyboard on the window: the focus ring on a card, a header button, the Completed switch and
// a sidebar row as Tab leaves it, and the list layout after the keyboard reopened a done task (the view where it was,
// the ring on the reopened task's new card); and the keyboard's ring on each small painted control
// that wears it, side by side.
#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QKeyEvent>
#include <QTimer>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "look/theme.h"
#include "seam/store.h"
#include "system/prefs.h"
#include "tests/screenshots/screenshot_states.h"
#include "tests/support/tab_focus.h"
#include "views/calendar/calendar_day_cell.h"
#include "views/header/header_buttons.h"
#include "views/sidebar/genre_rail_buttons.h"
#include "views/tasks/task_list_view.h"
#include "widgets/check.h"
#include "widgets/settings/color_dot.h"
#include "widgets/settings/list_row.h"
#include "widgets/settings/setting_preview.h"
#include "widgets/settings/theme_tile.h"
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

// The small controls in a row, at rest, and under it each as the keyboard rings it (pictured one
// at a time, since only one holds the keyboard): a colour dot, the chosen one, a theme tile, the
// Preview link, a list chip, the switch off and on, a month day's "+N more".
struct RingGallery {
  QPointer<QWidget> scene;
  std::vector<std::pair<QPointer<QWidget>, QPointer<QLabel>>> controls;
};

QWidget* ring_gallery(const std::shared_ptr<RingGallery>& gallery) {
  auto* w = new Backdrop;
  w->resize(980, 210);
  auto* grid = new QGridLayout(w);
  grid->setContentsMargins(24, 20, 24, 20);
  grid->setHorizontalSpacing(18);
  grid->setVerticalSpacing(12);
  auto* chosen = new ColorDot(QStringLiteral("#FFB74D"), 26);
  chosen->ringed = true;
  auto* tile = new ThemeTile(*theme::find_theme(QStringLiteral("azure")));
  tile->setFixedWidth(150);
  auto* chip = new list_row::ListChip(QStringLiteral("All Tasks"), QStringLiteral("#81C784"), {.on_tip = {}, .off_tip = {}});
  chip->setChecked(true);
  auto* on = new ToggleSwitch(nullptr, true);
  const std::vector<std::pair<QWidget*, const char*>> controls = {
      {new ColorDot(QStringLiteral("#4A9FFF"), 26), "dot"},
      {chosen, "chosen dot"},
      {tile, "theme tile"},
      {setting_preview::preview_button(QStringLiteral("tahoe")), "Preview"},
      {chip, "list chip"},
      {new ToggleSwitch(nullptr, false), "switch off"},
      {on, "switch on"},
      {new calendar_view::CellButton(calendar_view::CellButton::Role::More, QStringLiteral("+3 more")), "day +N more"}};
  int column = 0;
  for (const auto& [control, name] : controls) {
    if (!control) continue;
    grid->addWidget(caption(QString::fromLatin1(name)), 0, column, Qt::AlignCenter);
    grid->addWidget(control, 1, column, Qt::AlignCenter);
    auto* ringed = new QLabel;
    grid->addWidget(ringed, 2, column, Qt::AlignCenter);
    gallery->controls.emplace_back(control, ringed);
    ++column;
  }
  grid->setRowStretch(3, 1);
  gallery->scene = w;
  return w;
}

// Just before the grab: each control's place as the keyboard rings it, pictured under it.
QString ring_each(const RingGallery& gallery) {
  if (!gallery.scene) return QStringLiteral("no scene");
  QApplication::setActiveWindow(gallery.scene);
  for (const auto& [control, ringed] : gallery.controls) {
    if (!control || !ringed) continue;
    app_testing::focus_by_tab(control);
    if (!control->hasFocus()) return QStringLiteral("the keyboard did not reach ") + control->metaObject()->className();
    const QRect around = QRect(control->mapTo(gallery.scene, QPoint()), control->size()).adjusted(-6, -6, 6, 6);
    ringed->setPixmap(gallery.scene->grab(around));
  }
  if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();
  QCoreApplication::processEvents();
  return QString();
}

}  // namespace

void add_focus_states(Registry& states) {
  auto gallery = std::make_shared<RingGallery>();
  states.push_back({"key-focus-rings", false, [gallery] { return ring_gallery(gallery); }, false, 0,
                    [gallery] { return ring_each(*gallery); }});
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
  // Ctrl+2 pressed: the Calendar page holds the keyboard and rings itself.
  states.push_back({"window-key-focus-calendar", false, [] {
                      return window_then({}, [](MainWindow& w) {
                        // The press as the window gets it, then what its menu item does.
                        QKeyEvent press(QEvent::KeyPress, Qt::Key_2, Qt::ControlModifier);
                        QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : &w, &press);
                        w.show_calendar();
                      });
                    },
                    false, 1200});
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
