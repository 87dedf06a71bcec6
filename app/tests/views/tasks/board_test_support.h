// What the board tests share: columns over the stand-in card list and a composer that opens
// and closes like the real one, lists A, B, C, and tasks in them.
#pragma once

#include <QApplication>

#include <string>
#include <vector>

#include "seam/models.h"
#include "tests/support/stand_in_views.h"
#include "views/tasks/genre_column.h"
#include "views/tasks/task_board.h"

namespace board_test {

// Says when it opens from closed and counts its closings.
class OpeningComposer : public stand_ins::Composer {
 public:
  void expand() override {
    stand_ins::Composer::expand();
    if (open) return;
    open = true;
    emit expanded();
  }
  void collapse() override {
    ++collapses;
    open = false;
  }
  void apply_theme() override { ++themes; }
  bool open = false;
  int collapses = 0;
  int themes = 0;
};

inline board::ColumnParts parts() {
  return {[] { return new stand_ins::TaskList; }, [] { return new OpeningComposer; }};
}

inline models::Genre genre(const std::string& id, const std::string& color = "#ff0000") {
  models::Genre g;
  g.id = id;
  g.name = "List " + id;
  g.color = color;
  return g;
}

inline std::vector<models::Genre> genres(const std::vector<std::string>& ids) {
  std::vector<models::Genre> out;
  for (const auto& id : ids) out.push_back(genre(id));
  return out;
}

inline models::Task task(const std::string& id, const std::string& genre_id, bool completed = false) {
  models::Task t;
  t.id = id;
  t.title = "Task " + id;
  t.genre_id = genre_id;
  t.minutes = 30;
  t.completed = completed;
  return t;
}

// `n` open tasks in list `genre_id`, ids "<genre>-0" …
inline std::vector<models::Task> tasks_in(const std::string& genre_id, int n) {
  std::vector<models::Task> out;
  for (int i = 0; i < n; ++i) out.push_back(task(genre_id + "-" + std::to_string(i), genre_id));
  return out;
}

inline stand_ins::TaskList* list_of(views::GenreColumnBase* column) {
  return static_cast<stand_ins::TaskList*>(column->tasks());
}

inline OpeningComposer* composer_of(views::GenreColumnBase* column) {
  return static_cast<OpeningComposer*>(column->composer());
}

inline void run_deferred_deletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

}  // namespace board_test
