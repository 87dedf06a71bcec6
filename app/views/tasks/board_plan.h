// The board's shared numbers and the plan of its adaptive layout: which lists get a tall grid
// column of their own and which share a stack of fitted sections. Pure, so typing never moves
// a column: the plan changes only when a list crosses a line or a list comes or goes.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace board {

// A dragged list column: the list id as UTF-8 bytes, nothing else.
inline constexpr char GENRE_MIME[] = "application/x-velora-genre";
inline constexpr int BOARD_MIN_WIDTH = 250;
inline constexpr int ADAPTIVE_MIN_WIDTH = 240;
// Qt's own QWIDGETSIZE_MAX: the list view's height once a column stops being fitted.
inline constexpr int LIST_HEIGHT_MAX = 16777215;
inline constexpr double TALL_SHARE = 0.75;
inline constexpr int SECTION_CHROME = 118;  // a section's header, composer and margins
inline constexpr int TALL_STRETCH = 3;
inline constexpr int STACK_STRETCH = 2;
inline constexpr int STACK_GAP = 10;

struct GridColumn {
  std::vector<std::string> lists;  // top to bottom; exactly one when tall
  bool tall = false;

  bool operator==(const GridColumn&) const = default;
};

using Plan = std::vector<GridColumn>;

// `counts`: (list id, cards shown) in board order; `height`: the board's; `card`: one card with
// its gap. The grid columns from left to right.
Plan adaptive_plan(const std::vector<std::pair<std::string, std::int64_t>>& counts, int height, int card);

// One card with its gap in the density new cards are made with: 80 relaxed, 56 compact.
int plan_card_height();

}  // namespace board
