// The keyboard on the window: the focus ring on a card, a header button, the Completed switch and
// a sidebar row as Tab leaves it, and the list layout after the keyboard reopened a done task (the view where it was,
// the ring on the reopened task's new card); and the keyboard's ring on each small painted control
// that wears it, side by side.
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QKeyEvent>
#include <QTimer>

#include <functional>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "look/theme.h"
#include "seam/store.h"
#include "system/prefs.h"
#include "tests/screenshots/screenshot_states.h"
#include "tests/support/tab_focus.h"
#include "dialogs/imports/verify_check.h"
#include "dialogs/imports/verify_row.h"
#include "views/calendar/calendar_day_cell.h"
#include "views/header/header_buttons.h"
#include "views/sidebar/genre_rail_buttons.h"
#include "views/tasks/task_list_view.h"
#include "widgets/check.h"
#include "widgets/imports/add_calendar_button.h"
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

// The small controls in rows, at rest, and under each the place of the one that holds the
// keyboard as the keyboard rings it (pictured one at a time, since only one holds the keyboard):
// a colour dot, the chosen one, a theme tile, the chosen tile of the applied theme, the Preview
// link, a list chip, the switch off and on, a month day's "+N more", today's date on its disc,
// the Imports page's add-calendar button and a Verify dates row.
struct RingGallery {
  QPointer<QWidget> scene;
  std::vector<std::pair<QPointer<QWidget>, QPointer<QLabel>>> controls;
};

QWidget* ring_gallery(const std::shared_ptr<RingGallery>& gallery) {
  auto* w = new Backdrop;
  w->resize(980, 400);
  auto* grid = new QGridLayout(w);
  grid->setContentsMargins(24, 20, 24, 20);
  grid->setHorizontalSpacing(18);
  grid->setVerticalSpacing(12);
  auto* chosen = new ColorDot(QStringLiteral("#FFB74D"), 26);
  chosen->ringed = true;
  auto* tile = new ThemeTile(*theme::find_theme(QStringLiteral("azure")));
  tile->setFixedWidth(150);
  auto* chosen_tile = new ThemeTile(theme::current_tokens());
  chosen_tile->setFixedWidth(150);
  chosen_tile->setChecked(true);
  auto* chip = new list_row::ListChip(QStringLiteral("All Tasks"), QStringLiteral("#81C784"), {.on_tip = {}, .off_tip = {}});
  chip->setChecked(true);
  auto* on = new ToggleSwitch(nullptr, true);
  calendar_view::CalendarDay day;
  day.day = date::year(2025) / date::month(3) / date::day(4);
  day.is_today = true;
  auto* today = new DayCell(day, calendar_view::MONTH, 0);
  today->finish();
  today->setFixedSize(110, 80);
  // The row paints its box with the sheet's one hidden face.
  auto* face = new QCheckBox(w);
  face->hide();
  auto* check = new dialogs::VerifyCheck(face);
  check->setChecked(true);
  auto* row = new dialogs::VerifyRow(QStringLiteral("Essay"), {{QStringLiteral("Mar 10 \u2192 Mar 20"), QColor(theme::current_tokens().accent)}},
                                     check);
  row->setFixedWidth(260);
  // What is pictured, and what takes the keyboard in it.
  const std::vector<std::tuple<QWidget*, QWidget*, const char*>> controls = {
      {new ColorDot(QStringLiteral("#4A9FFF"), 26), nullptr, "dot"},
      {chosen, nullptr, "chosen dot"},
      {tile, nullptr, "theme tile"},
      {chosen_tile, nullptr, "chosen tile"},
      {setting_preview::preview_button(QStringLiteral("tahoe")), nullptr, "Preview"},
      {chip, nullptr, "list chip"},
      {new ToggleSwitch(nullptr, false), nullptr, "switch off"},
      {on, nullptr, "switch on"},
      {new calendar_view::CellButton(calendar_view::CellButton::Role::More, QStringLiteral("+3 more")), nullptr,
       "day +N more"},
      {today, today->number_button(), "today's date"},
      {new AddCalendarButton, nullptr, "add calendar"},
      {row, nullptr, "Verify dates row"}};
  constexpr int PER_ROW = 6;
  int at = 0;
  for (const auto& [control, focused, name] : controls) {
    if (!control) continue;
    const int band = 3 * (at / PER_ROW), column = at % PER_ROW;
    grid->addWidget(caption(QString::fromLatin1(name)), band, column, Qt::AlignCenter);
    grid->addWidget(control, band + 1, column, Qt::AlignCenter);
    auto* ringed = new QLabel;
    grid->addWidget(ringed, band + 2, column, Qt::AlignCenter);
    gallery->controls.emplace_back(focused ? focused : control, ringed);
    ++at;
  }
  grid->setRowStretch(3 * ((at + PER_ROW - 1) / PER_ROW), 1);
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
