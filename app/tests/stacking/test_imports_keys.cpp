// The Imports page by keyboard, through the X server: Tab walks an import column's rows in the
// order they stand, each in view and ringed, then its Show more, then the next column.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "tests/stacking/library_file.h"
#include "tests/stacking/over_window.h"
#include "tests/stacking/screen_input.h"
#include "views/imports/import_column.h"
#include "views/imports/import_item_row.h"
#include "views/imports/imports_view.h"
#include "widgets/forms/round_combo.h"

namespace {

using namespace stacking;
using step_script::Step;

// The Imports page as the window shows it: Tab walks the first column's rows in the order they
// stand, top to bottom, each in view and ringed on the screen, then its Show more, then the
// next column.
TEST_F(OverWindow, TabWalksAnImportsRowsInTheOrderShown) {
  for (const auto& [name, count] : {std::pair{std::string("course"), 45}, std::pair{std::string("club"), 2}})
    store->_call("feeds.add", {{"url", "https://" + name + ".example/cal.ics"},
                               {"max_feeds", 5},
                               {"now", imports::_now()},
                               {"ics", calendar_of(name, count)}});
  std::vector<ImportColumn*> shown;  // left to right
  std::vector<QPointer<ItemRow>> rows;
  QPointer<QPushButton> more;
  struct Stop {
    int row;  // in the first column, -1 for Show more
    bool in_view, ringed;
  };
  std::vector<Stop> walked;
  QPointer<QWidget> last;
  QElapsedTimer since;
  bool left = false;
  const auto columns_ready = [&] {
    auto* page = dynamic_cast<ImportsView*>(window->imports_view());
    if (!page || !page->isVisible() || page->columns.size() != 2) return false;
    shown.clear();
    for (const auto& [id, column] : page->columns) {
      if (!clickable(column->target) || !column->_slots.empty()) return false;
      shown.push_back(column);
    }
    std::sort(shown.begin(), shown.end(), [](ImportColumn* a, ImportColumn* b) { return a->x() < b->x(); });
    rows.clear();
    for (int i = 0; i < shown[0]->sections->count(); ++i) {
      QWidget* w = shown[0]->sections->itemAt(i)->widget();
      if (auto* row = qobject_cast<ItemRow*>(w)) rows.emplace_back(row);
      else if (auto* button = qobject_cast<QPushButton*>(w)) more = button;
    }
    return true;
  };
  // Tab, then the stop it reached, once its ring had time to paint.
  const auto next_stop = [&] {
    return at_next_stop(last, since, left, [&](QWidget* at) {
      if (!shown[0]->isAncestorOf(at)) {
        left = true;
        EXPECT_TRUE(shown[1]->isAncestorOf(at)) << "the next column comes next";
        return;
      }
      const auto row = std::find_if(rows.begin(), rows.end(),
                                    [at](const QPointer<ItemRow>& r) { return r && r->isAncestorOf(at); });
      walked.push_back({at == more ? -1 : row == rows.end() ? -2 : static_cast<int>(row - rows.begin()),
                        clickable(at), accent_ringed(seen_on_screen(at))});
      last = at;
      press(QStringLiteral("Tab"));
    });
  };
  std::vector<Step> steps{
      window_shown([this] { window->show_imports(); }),
      {QStringLiteral("the Imports page with both columns built"), columns_ready,
       [] { press(QStringLiteral("Tab")); }},
      {QStringLiteral("a Tab pressed"), [&] { return true; },
       [&] {
         shown[0]->target->setFocus(Qt::TabFocusReason);
         last = shown[0]->target;
         press(QStringLiteral("Tab"));
       }},
  };
  for (int i = 0; i < 100; ++i) steps.push_back(next_stop());
  run(steps);
  ASSERT_TRUE(left) << "Tab left the first column";
  ASSERT_FALSE(walked.empty());
  std::vector<int> order;
  for (const Stop& stop : walked) {
    order.push_back(stop.row);
    EXPECT_TRUE(stop.in_view) << "stop at row " << stop.row << " out of view";
    EXPECT_TRUE(stop.ringed) << "stop at row " << stop.row << " without a ring";
  }
  ASSERT_EQ(order.back(), -1) << "Show more last";
  order.pop_back();
  EXPECT_TRUE(std::is_sorted(order.begin(), order.end())) << "top to bottom";
  EXPECT_EQ(order.front(), 0);
  EXPECT_EQ(order.back(), static_cast<int>(rows.size()) - 1);
}

}  // namespace
