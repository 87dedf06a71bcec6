// The window at every size, on every page and on every way between them, over four libraries and
// three widths: it starts, takes each height in small steps up and down, and goes out from the
// board and back, and each time its layout settles and shows what a fresh window shows.
#include <gtest/gtest.h>

#include <QString>

#include <string>
#include <vector>

#include "tests/sizes/layout_sweep_support.h"
#include "tests/windows/window_shown_lines.h"
#include "system/prefs.h"
#include "widgets/overview.h"
#include "windows/genre_window.h"

namespace {

using layout_sweep::Library;
using layout_sweep::Page;
using main_window::MainWindow;

struct Case {
  Library library;
  int width;
};

// Every walk takes each height where one of the library's columns sits at its edge and the
// three pixels either side of it; between those, the small library, whose columns sit near
// their edges at many heights, is walked in short steps, the one at the edge in longer ones, and
// the empty and the large one, whose columns never sit there, in the longest.
int fine_step(Library library) {
  return library == Library::Small ? 8 : library == Library::AtTheEdge ? 16 : 24;
}
int page_step(Library library) {
  return library == Library::Small ? 16 : library == Library::AtTheEdge ? 24 : 40;
}
// The least height the main window allows.
constexpr int LEAST = 700;
// How many steps of a walk go between two comparisons with a fresh window.
constexpr std::size_t COMPARE_EVERY = 16;

std::string at(QSize size) { return std::to_string(size.width()) + "x" + std::to_string(size.height()); }

// Up the heights, then down again.
std::vector<int> there_and_back(std::vector<int> heights) {
  std::vector<int> out = heights;
  out.insert(out.end(), heights.rbegin() + 1, heights.rend());
  return out;
}

class LayoutSweep : public layout_sweep::SweepFixture, public ::testing::WithParamInterface<Case> {};

TEST_P(LayoutSweep, TheWindowStartsAtEverySize) {
  const auto [library, width] = GetParam();
  build(library, width);
  for (int h : heights(LEAST, fine_step(library))) {
    const QSize size(width, h);
    MainWindow& w = start_at(size);
    ASSERT_EQ(w.size(), size) << "the screen holds the window";
    expect_settled(&w, "started at " + at(size));
    window.reset();
  }
}

TEST_P(LayoutSweep, TheBoardTakesEveryHeightAndEveryWayOutAndBack) {
  const auto [library, width] = GetParam();
  build(library, width);
  const std::vector<Page> ways = pages();
  MainWindow& w = open();
  w.resize(width, LEAST);
  w.show();
  settle(w);
  std::size_t step = 0;
  for (int h : there_and_back(heights(LEAST, fine_step(library)))) {
    w.resize(width, h);
    settle(w);
    expect_settled(&w, "the board resized to " + at(w.size()));
    // Out to each page in turn, and back by All tasks.
    const Page& page = ways[1 + step % (ways.size() - 1)];
    page.open(w);
    settle(w);
    expect_settled(&w, page.name + " from the board at " + at(w.size()));
    if (step % COMPARE_EVERY == 0) expect_as_fresh(w, page, page.name + " from the board at " + at(w.size()));
    ways.front().open(w);
    settle(w);
    expect_settled(&w, "the board from " + page.name + " at " + at(w.size()));
    if (step % COMPARE_EVERY == COMPARE_EVERY / 2)
      expect_as_fresh(w, ways.front(), "the board from " + page.name + " at " + at(w.size()));
    ++step;
  }
}

TEST_P(LayoutSweep, EveryPageTakesEveryHeight) {
  const auto [library, width] = GetParam();
  build(library, width);
  const std::vector<Page> ways = pages();
  const std::vector<int> walk = there_and_back(heights(LEAST, page_step(library)));
  for (std::size_t p = 1; p < ways.size(); ++p) {
    const Page& page = ways[p];
    MainWindow& w = open();
    w.resize(width, LEAST);
    w.show();
    settle(w);
    page.open(w);
    settle(w);
    for (std::size_t i = 0; i < walk.size(); ++i) {
      w.resize(width, walk[i]);
      settle(w);
      expect_settled(&w, page.name + " resized to " + at(w.size()));
      // At the top of the walk and at its end.
      if (walk[i] == walk[walk.size() / 2] && (i == walk.size() / 2 || i + 1 == walk.size()))
        expect_as_fresh(w, page, page.name + " resized to " + at(w.size()));
    }
    window.reset();
  }
}

// The board's two other layouts: lists that fit their cards in a grid, and lists one under the
// other in a page that scrolls.
TEST_P(LayoutSweep, TheBoardInItsOtherLayoutsTakesEveryHeight) {
  const auto [library, width] = GetParam();
  build(library, width);
  const std::vector<Page> ways = pages();
  const std::vector<int> walk = there_and_back(heights(LEAST, page_step(library)));
  for (const char* layout : {"adaptive", "list"}) {
    store->set_meta(std::string(prefs::BOARD_LAYOUT_KEY), layout);
    MainWindow& w = open();
    w.resize(width, LEAST);
    w.show();
    settle(w);
    ASSERT_EQ(w.board()->layout_mode(), layout);
    for (std::size_t i = 0; i < walk.size(); ++i) {
      w.resize(width, walk[i]);
      settle(w);
      const std::string where = std::string("the board in its ") + layout + " layout at " + at(w.size());
      expect_settled(&w, where);
      // Out to a list's page and back, in turn.
      const Page& page = ways[1 + i % (ways.size() - 1)];
      page.open(w);
      settle(w);
      ways.front().open(w);
      settle(w);
      expect_settled(&w, where + ", back from " + page.name);
      if (i == walk.size() / 2 || i + 1 == walk.size()) expect_as_fresh(w, ways.front(), where);
    }
    window.reset();
  }
}

TEST_P(LayoutSweep, AListsOwnWindowTakesEveryHeight) {
  const auto [library, main_width] = GetParam();
  build(library, main_width);
  // The least width a list window allows stands for the main window's least.
  const int width = main_width == 1040 ? genre_window::MIN_WIDTH : main_width;
  const std::string list = fullest_list();
  genre_window::GenreWindow& w = open_list(list);
  w.resize(width, genre_window::MIN_HEIGHT);
  w.show();
  QCoreApplication::processEvents();
  const std::vector<int> walk = there_and_back(heights(genre_window::MIN_HEIGHT, fine_step(library)));
  for (std::size_t i = 0; i < walk.size(); ++i) {
    w.resize(width, walk[i]);
    for (int n = 0; n < 3; ++n) QCoreApplication::processEvents();
    expect_settled(&w, "the list's window resized to " + at(w.size()));
    if (i == walk.size() / 2 || i + 1 == walk.size()) {
      genre_window::GenreWindow& fresh = open_list(list);
      fresh.resize(w.size());
      fresh.show();
      for (int n = 0; n < 3; ++n) QCoreApplication::processEvents();
      expect_settled(&fresh, "a fresh list window at " + at(w.size()));
      window_testing::expect_same(layout_sweep::shown_at_rest(&w, w.overview()),
                                  layout_sweep::shown_at_rest(&fresh, fresh.overview()));
      fresh.close();
      run_deletions();
    }
  }
}

std::vector<Case> cases() {
  std::vector<Case> out;
  for (Library library : {Library::Empty, Library::Small, Library::AtTheEdge, Library::Large})
    for (int width : {1040, 1126, 1366}) out.push_back({library, width});
  return out;
}

INSTANTIATE_TEST_SUITE_P(Sizes, LayoutSweep, ::testing::ValuesIn(cases()), [](const auto& info) {
  return std::string(layout_sweep::name_of(info.param.library)) + "At" + std::to_string(info.param.width);
});

}  // namespace
