// The three ways in which a board column at the height where it starts or stops scrolling once
// laid itself out from inside its own layout until the program ran out of stack, over a small
// library as a new user makes one: at the laptop sizes a person met them at, and at the heights
// where this library's columns sit at their edge, measured, so that the cases stay on the edge
// whatever the fonts make of the cards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/sizes/layout_sweep_support.h"

namespace {

using layout_sweep::Library;
using main_window::MainWindow;

class LayoutReproductions : public layout_sweep::SweepFixture {
 public:
  // The heights at `width` from each column's edge to a card's height above it, where the room
  // a scroll bar's strip takes or gives decides whether the column scrolls.
  std::vector<QSize> edges_at(int width) {
    std::vector<QSize> out;
    for (int edge : column_edges(width))
      for (int h = edge; h <= edge + 16; h += 4) out.emplace_back(width, h);
    return out;
  }
};

std::string at(QSize size) { return std::to_string(size.width()) + "x" + std::to_string(size.height()); }

// Each list's page chosen in the sidebar, then All tasks: from every list at the sizes a person
// met it at, from one list after another round each column's edge, the window sized while the
// list's page showed.
TEST_F(LayoutReproductions, ChoosingAListThenAllTasks) {
  build(Library::Small, 0);
  const auto ways = pages();
  const auto genres = store->genres();
  std::size_t turn = 0;
  for (const auto& [width, named] : {std::pair{1126, 760}, std::pair{1200, 760}, std::pair{1366, 768}}) {
    MainWindow& w = open();
    w.resize(width, named);
    w.show();
    settle(w);
    std::vector<QSize> sizes{QSize(width, named)};
    for (const QSize size : edges_at(width)) sizes.push_back(size);
    for (const QSize size : sizes) {
      const bool every_list = size.height() == named;
      for (std::size_t i = 0; i < (every_list ? genres.size() : 1); ++i) {
        const auto& genre = genres[every_list ? i : turn++ % genres.size()];
        w._on_rail_genre(genre.id);
        w.resize(size);
        settle(w);
        w._on_rail_genre(std::nullopt);
        settle(w);
        expect_settled(&w, "All tasks from " + genre.name + " at " + at(size));
      }
      if (every_list) expect_as_fresh(w, ways.front(), "All tasks at " + at(size));
    }
    window.reset();
  }
}

// The board made taller in 4-px steps from the least height, past every column's edge.
TEST_F(LayoutReproductions, TheBoardMadeTallerInSmallSteps) {
  build(Library::Small, 0);
  for (const int width : {1126, 1366}) {
    const std::vector<int> edges = column_edges(width);
    ASSERT_FALSE(edges.empty());
    MainWindow& w = open();
    w.resize(width, 700);
    w.show();
    settle(w);
    for (int h = 700; h <= edges.back() + 12; h += 4) {
      w.resize(width, h);
      settle(w);
      expect_settled(&w, "the board at " + at(w.size()));
    }
    window.reset();
  }
}

// The window's first sizing at start, taking back the place it was saved at.
TEST_F(LayoutReproductions, TheFirstSizingAtStart) {
  build(Library::Small, 0);
  for (const int width : {1126, 1366})
    for (const QSize size : [&] {
           std::vector<QSize> sizes{QSize(width, 720)};
           for (const QSize edge : edges_at(width)) sizes.push_back(edge);
           return sizes;
         }()) {
      MainWindow& w = start_at(size);
      ASSERT_EQ(w.size(), size);
      expect_settled(&w, "started at " + at(size));
      window.reset();
    }
}

}  // namespace
