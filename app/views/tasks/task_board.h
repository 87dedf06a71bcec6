// The board of the all-lists page: one column per list in the "board" layout (equal columns
// side by side), "adaptive" (tall lists in a grid column of their own, short ones stacked as
// fitted sections) or "list" (one scrolling page of sections). At most one column composer is
// open; a list dropped on another column gives the new order. It never writes the store.
#pragma once

#include <QPointer>
#include <map>
#include <set>
#include <optional>
#include <string>
#include <vector>

#include "views/tasks/board_plan.h"
#include "views/tasks/genre_column.h"
#include "views/view_bases.h"

class QBoxLayout;
class QLayoutItem;

namespace board {

// The tasks sorted into their lists, each list's in the order given, moved out of `tasks` (whose
// room goes); the due ranks, when there is one per task, go with them.
views::TasksByList group_by_list(std::vector<views::TaskPtr>&& tasks, const views::DueRanks& due_ranks = {});
// The same for tasks of the caller's own, shared once.
views::TasksByList group_by_list(std::vector<views::Task>&& tasks, const views::DueRanks& due_ranks = {});

class TaskBoard : public views::TaskBoardBase {
  Q_OBJECT
 public:
  explicit TaskBoard(ColumnParts parts, QWidget* parent = nullptr);

  void set_board(const std::vector<views::Genre>& genres, const std::vector<views::Task>& tasks, bool hide_completed,
                 const std::optional<std::string>& highlight_id) override;
  void set_board(const std::vector<views::Genre>& genres, std::vector<views::Task>&& tasks, bool hide_completed,
                 const std::optional<std::string>& highlight_id, const views::DueRanks& due_ranks = {}) override;
  void set_shared_board(const std::vector<views::Genre>& genres, std::vector<views::TaskPtr> tasks, bool hide_completed,
                        const std::optional<std::string>& highlight_id, const views::DueRanks& due_ranks = {}) override;
  void set_board_by_list(const std::vector<views::Genre>& genres, views::TasksByList&& by_list, bool hide_completed,
                         const std::optional<std::string>& highlight_id) override;
  void set_layout_mode(const std::string& mode) override;
  std::string layout_mode() const override { return mode_; }
  std::map<std::string, views::GenreColumnBase*> columns() const override;
  std::vector<std::string> order() const override { return order_; }
  bool update_lists(const std::vector<views::Genre>& genres, const std::map<std::string, views::ListChange>& changes,
                    const std::function<std::vector<views::TaskPtr>(const std::string&)>& tasks_of, bool hide_completed,
                    const std::optional<std::string>& highlight_id) override;

  GenreColumn* column(const std::string& genre_id) const;
  void apply_theme() override;
  bool holds_drawn() const override;
  QSize sizeHint() const override { return views::unmeasured_scroll_hint(*this); }
  // Closes the composer of every column but `except`.
  void collapse_composers(const GenreColumn* except = nullptr);

  QWidget* row() const { return row_; }
  QBoxLayout* row_layout() const { return layout_; }
  // The grid columns of the adaptive layout, each a stack of columns in the row.
  const std::vector<QBoxLayout*>& grid() const { return grid_; }
  bool has_tail() const { return tail_ != nullptr; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  // The board is no stop of its own: Tab or Backtab into it lands on its first or last card, or
  // goes on past it when no column shows one; Tab from a column's last card goes on to the next
  // column's first, built and scrolled into view, even where that column is out of sight.
  void focusInEvent(QFocusEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  // The columns of lists not in `wanted` go.
  void _drop_columns_except(const std::set<std::string>& wanted);
  void _set_columns(const std::vector<views::Genre>& genres, views::TasksByList by_list, bool hide_completed,
                    const std::optional<std::string>& highlight_id);
  // How many of the board's first lists are in sight or next to it, for a board that builds the
  // others later; every list when it builds them all at once.
  std::size_t _lists_in_sight() const;
  GenreColumn* _make_column(const views::Genre& genre, int place);
  // Builds the waiting columns, in the board's order, until the budget is spent (all of them
  // without one).
  void _build_waiting(std::optional<qint64> budget_ms);
  void _queue_waiting();
  // Lays the row out at once, so that columns just added are shown where they stay.
  void _size_row();
  std::vector<std::pair<std::string, std::int64_t>> _counts() const;
  // Puts an existing column at `place` in the row.
  void _put_in_place(GenreColumn* column, int place);
  void _arrange();
  int _plan_room() const;
  void _take_down_grid();
  void _wire(GenreColumn* column);
  void _on_composer_expanded(GenreColumn* sender);
  void _on_column_drop(GenreColumn* target, const QString& source_id);
  // The keyboard to the first card (`next`) or the last of the columns after (or before) `from`,
  // of every column when `from` is null; false when none shows a card.
  bool focus_card_beyond(const GenreColumn* from, bool next);

  ColumnParts parts_;
  std::map<std::string, GenreColumn*> columns_;
  std::vector<std::string> order_;
  QWidget* row_;
  QBoxLayout* layout_;
  std::string mode_;
  QLayoutItem* tail_ = nullptr;
  std::vector<QBoxLayout*> grid_;
  std::optional<Plan> plan_;
  // A list out of sight when the board took it: its column is built in a coming turn.
  struct WaitingColumn {
    views::Genre genre;
    views::ListTasks list;
    std::size_t rendered_beside = 0;
  };
  std::map<std::string, WaitingColumn> waiting_;
  bool waiting_hide_completed_ = false;
};

}  // namespace board
