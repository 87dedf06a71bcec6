// What a window shows, widget by widget, for comparing a window after some steps with one opened
// fresh on the same library: each visible widget's kind, spoken name and text, placed within the
// list that holds it (so that cards come in their order), as a sorted set of lines.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QWidget>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "views/tasks/task_card.h"
#include "views/tasks/task_list_view.h"
#include "widgets/key_focus.h"

namespace window_testing {

// The summary header is left out but for which of its parts show: its figures count up in an
// animation of their own, and its height moves what lies below it. `on_screen_only` leaves out
// what its scrolling ancestors clip away whole (a list keeps cards built near the screen). The
// keyboard's ring is left out too.
inline std::vector<std::string> shown_in(QWidget* root, QWidget* header, bool on_screen_only = false) {
  std::vector<std::string> out;
  for (QWidget* w : root->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(root) || (on_screen_only && w->visibleRegion().isEmpty())) continue;
    // Where the keyboard is, which an earlier key decides, not what the window shows.
    if (w->objectName() == QLatin1String(key_focus::RING_OVERLAY)) continue;
    std::string line = w->metaObject()->className();
    const bool in_header = header && (w == header || header->isAncestorOf(w));
    if (!in_header) {
      line += " | " + w->accessibleName().toStdString() + " | " + w->accessibleDescription().toStdString();
      if (auto* label = qobject_cast<QLabel*>(w)) line += " | " + label->text().toStdString();
      if (auto* button = qobject_cast<QAbstractButton*>(w)) line += " | " + button->text().toStdString();
    }
    QWidget* list = w->parentWidget();
    while (list && list != root && !qobject_cast<task_list::TaskListView*>(list)) list = list->parentWidget();
    if (list && list != root) {
      const QPoint at = w->mapTo(list, QPoint(0, 0));
      line = "in list at " + std::to_string(at.y()) + "," + std::to_string(at.x()) + ": " + line;
    }
    out.push_back(std::move(line));
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The lines one side shows and the other does not, for a readable failure.
inline std::string differences(const std::vector<std::string>& here, const std::vector<std::string>& fresh) {
  std::vector<std::string> only_here, only_fresh;
  std::set_difference(here.begin(), here.end(), fresh.begin(), fresh.end(), std::back_inserter(only_here));
  std::set_difference(fresh.begin(), fresh.end(), here.begin(), here.end(), std::back_inserter(only_fresh));
  std::string out;
  for (const auto& l : only_here) out += "\n  only here:  " + l;
  for (const auto& l : only_fresh) out += "\n  only fresh: " + l;
  return out;
}

inline void expect_same(const std::vector<std::string>& here, const std::vector<std::string>& fresh) {
  EXPECT_TRUE(here == fresh) << differences(here, fresh);
}

inline std::size_t cards_in(QWidget* root) {
  std::size_t n = 0;
  for (auto* card : root->findChildren<TaskCard*>())
    if (card->isVisibleTo(root)) ++n;
  return n;
}

}  // namespace window_testing
