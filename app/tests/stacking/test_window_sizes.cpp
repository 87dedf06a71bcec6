// The window's layout at laptop sizes under a real window manager, which sizes the window in
// steps of its own: a list's page then All tasks, and the board made taller a few pixels at a
// time, over a small library, at the sizes a person met them at and round each column's edge.
#include <gtest/gtest.h>

#include <QTest>

#include <string>
#include <vector>

#include "tests/sizes/layout_sweep_support.h"
#include "tests/stacking/screen_input.h"

namespace {

using layout_sweep::Library;
using main_window::MainWindow;

class WindowSizes : public layout_sweep::SweepFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(stacking::x().ok()) << "no X display";
    ASSERT_TRUE(stacking::wait_for_window_manager()) << "no window manager took the screen";
    SweepFixture::SetUp();
    build(Library::Small, 0);
  }

 public:
  // Asks the window manager for the size and waits until the window has it.
  void size_to(MainWindow& w, QSize size) {
    w.resize(size);
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.size() == size; }, 3000))
        << "the window manager gave " << w.width() << "x" << w.height();
    settle(w);
  }
  MainWindow& shown_at(QSize size) {
    MainWindow& w = open();
    w.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
    size_to(w, size);
    return w;
  }
};

std::string at(QSize size) { return std::to_string(size.width()) + "x" + std::to_string(size.height()); }

// From every list at the sizes named, from one list after another round each column's edge, the
// window sized while the list's page showed.
TEST_F(WindowSizes, AListsPageThenAllTasksAtLaptopSizes) {
  const auto genres = store->genres();
  std::size_t turn = 0;
  for (const QSize named : {QSize(1126, 760), QSize(1366, 768)}) {
    std::vector<QSize> sizes{named};
    for (int edge : column_edges(named.width()))
      for (int h = edge; h <= edge + 16; h += 4) sizes.emplace_back(named.width(), h);
    MainWindow& w = shown_at(named);
    for (const QSize size : sizes) {
      const bool every_list = size == named;
      for (std::size_t i = 0; i < (every_list ? genres.size() : 1); ++i) {
        const auto& genre = genres[every_list ? i : turn++ % genres.size()];
        w._on_rail_genre(genre.id);
        size_to(w, size);
        w._on_rail_genre(std::nullopt);
        settle(w);
        expect_settled(&w, "All tasks from " + genre.name + " at " + at(size));
      }
      if (every_list) expect_as_fresh(w, pages().front(), "All tasks at " + at(w.size()));
    }
    window.reset();
  }
}

TEST_F(WindowSizes, TheBoardMadeTallerInSmallSteps) {
  for (const int width : {1126, 1366}) {
    const std::vector<int> edges = column_edges(width);
    ASSERT_FALSE(edges.empty());
    MainWindow& w = shown_at(QSize(width, 700));
    for (int h = 700; h <= edges.back() + 12; h += 4) {
      size_to(w, QSize(width, h));
      expect_settled(&w, "the board at " + at(w.size()));
    }
    window.reset();
  }
}

}  // namespace
