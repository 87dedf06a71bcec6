// The main window by keyboard alone, through the X server: Tab's road through the window, every
// stop ringed on the screen, and Return and Down doing what the controls say.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsEffect>
#include <QPointer>

#include <vector>

#include "dialogs/sheet_factory.h"
#include "dialogs/task_dialog.h"
#include "tests/stacking/over_window.h"
#include "tests/stacking/screen_input.h"
#include "tests/support/tab_focus.h"
#include "views/sidebar/genre_rail.h"
#include "views/tasks/task_card.h"

namespace {

using namespace stacking;
using step_script::Step;

// Tab, pressed through the X server, walks the sidebar's pages, New List, the header's buttons
// and each card, every stop ringed on the screen and none a board or a list column; Return on a
// card opens its task sheet; Down from the last page reaches the first list and Return opens it.
TEST_F(OverWindow, TheWindowsTabRoadIsRingedAndItsKeysDoWhatTheControlsSay) {
  // The program's sheets, as the application installs them.
  const dialogs::InstalledSheets sheets([this] { return store->genres(); });
  auto* rail = dynamic_cast<genre_rail::GenreRail*>(window->rail());
  ASSERT_TRUE(rail);
  struct Stop {
    QPointer<QWidget> widget;
    QString name;
    QImage with;
  };
  std::vector<Stop> road;
  QElapsedTimer since;
  QPointer<QWidget> last, sheet;
  bool round = false;
  // Tab, then the stop it reached, once its ring had time to paint.
  const auto next_stop = [&] {
    return at_next_stop(last, since, round, [&](QWidget* at) {
      last = at;
      if (!road.empty() && last == road.front().widget) {
        round = true;
        return;
      }
      road.push_back({last, app_testing::stop_name(last), seen_on_screen(last)});
      press(QStringLiteral("Tab"));
    });
  };
  std::vector<Step> steps{
      window_shown([] { press(QStringLiteral("Tab")); }),
      {QStringLiteral("the page faded in, the keyboard in the window"),
       [this] { return window->app_root()->graphicsEffect() == nullptr && QApplication::focusWidget(); },
       [rail] { rail->nav("all")->setFocus(Qt::TabFocusReason); }},
  };
  for (int i = 0; i < 30; ++i) steps.push_back(next_stop());
  QPointer<QWidget> card_check;
  steps.push_back({QStringLiteral("the keyboard gone from the window"),
                   [&] {
                     if (QWidget* focus = window->focusWidget()) focus->clearFocus();
                     if (!since.isValid()) since.start();
                     return since.elapsed() > 300;
                   },
                   [&] {
                     EXPECT_TRUE(round) << "Tab came back to All tasks";
                     QStringList names, unmarked;
                     for (const Stop& stop : road) {
                       names << stop.name;
                       if (stop.widget && seen_on_screen(stop.widget) == stop.with) unmarked << stop.name;
                       if (stop.widget && stop.widget->parentWidget() && qobject_cast<TaskCard*>(stop.widget->parentWidget()))
                         card_check = stop.widget;
                     }
                     const QString walked = names.join(QStringLiteral(" | "));
                     EXPECT_TRUE(walked.startsWith(QStringLiteral("All tasks | Calendar | Projects | Insights | Imports | "
                                                                  "New List | Hide completed tasks | Search | Insights  \u203A | CircleCheck")))
                         << walked.toStdString();
                     EXPECT_FALSE(walked.contains(QStringLiteral("TaskBoard")) || walked.contains(QStringLiteral("TaskListView")))
                         << walked.toStdString();
                     EXPECT_TRUE(unmarked.isEmpty()) << "no ring on " << unmarked.join(", ").toStdString();
                     ASSERT_TRUE(card_check);
                     card_check->setFocus(Qt::TabFocusReason);
                     press(QStringLiteral("Return"));
                   }});
  steps.push_back({QStringLiteral("the card's task sheet"),
                   [&] {
                     sheet = qobject_cast<dialogs::TaskDialog*>(top_sheet());
                     return sheet && mapped(sheet) && has_keyboard(sheet);
                   },
                   [] { press(QStringLiteral("Escape")); }});
  QImage row_unmarked;
  steps.push_back({QStringLiteral("the sheet closed"), [this] { return top_sheet() == nullptr && has_keyboard(window.get()); },
                   [&] {
                     row_unmarked = seen_on_screen(rail->list());
                     since.invalidate();
                     rail->nav("imports")->setFocus(Qt::TabFocusReason);
                     press(QStringLiteral("Down"));
                   }});
  steps.push_back({QStringLiteral("the first list's row"),
                   [&] {
                     if (QApplication::focusWidget() != rail->list() || rail->list()->key_row != 0) return false;
                     if (!since.isValid()) since.start();
                     return since.elapsed() > 150;
                   },
                   [&] {
                     EXPECT_NE(seen_on_screen(rail->list()), row_unmarked) << "the row's ring";
                     press(QStringLiteral("Return"));
                   }});
  const std::string first = store->genres().front().id;
  steps.push_back({QStringLiteral("the first list open"), [&] { return window->selected_genre_id() == first; }, [] {}});
  run(steps);
}

}  // namespace
