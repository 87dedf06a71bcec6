/*
 * Sorts lists into grid columns by estimated height: a list near the board's height stands alone,
 * the others fill stacks in board order, and a final sort puts the columns back by their first
 * list.
 */
#include "views/tasks/board_plan.h"

#include <algorithm>

#include "views/tasks/task_card_text.h"

namespace board {

Plan adaptive_plan(const std::vector<std::pair<std::string, std::int64_t>>& counts, int height, int card) {
  const double room = std::max(1, height);
  // Each column with the position of its first list, sorted on that at the end.
  std::vector<std::pair<std::size_t, GridColumn>> columns;
  std::vector<std::string> stack;
  std::size_t stack_first = 0;
  double stack_height = 0;
  const auto close_stack = [&] {
    columns.emplace_back(stack_first, GridColumn{std::move(stack), false});
    stack.clear();
  };
  for (std::size_t i = 0; i < counts.size(); ++i) {
    const auto& [id, n] = counts[i];
    const double need = SECTION_CHROME + static_cast<double>(std::max<std::int64_t>(0, n)) * card;
    // With a board of 800 and cards of 80, seven cards need 118 + 560 = 678, past the 600 line, so
    // the list stands alone; five need 518 and go to a stack.
    if (need >= TALL_SHARE * room) {
      columns.emplace_back(i, GridColumn{{id}, true});
      continue;
    }
    double candidate = stack.empty() ? need : stack_height + STACK_GAP + need;
    if (!stack.empty() && candidate > room) {
      close_stack();
      candidate = need;
    }
    if (stack.empty()) stack_first = i;
    stack.push_back(id);
    stack_height = candidate;
  }
  if (!stack.empty()) close_stack();
  // A tall list leaves the open stack open, so a stack begun at 0 can close after a tall list at
  // 1.
  std::sort(columns.begin(), columns.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  Plan plan;
  plan.reserve(columns.size());
  for (auto& [first, column] : columns) plan.push_back(std::move(column));
  return plan;
}

int plan_card_height() {
  const auto& density = task_card::density();
  return density.min_height + density.gap + 8;
}

}  // namespace board
