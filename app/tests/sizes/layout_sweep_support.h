// The ground of the window-size tests: the libraries (empty, a small one as a new user makes it,
// one whose list sits exactly at the height where its column starts to scroll, a large one), the
// window's pages and the ways to them, and the checks that a layout has settled: no widget's
// resize handled from inside its own, every card list idle with its strip, its bar and its
// column agreeing, and a page showing what a window opened fresh on it at that size shows.
#pragma once

#include <QEvent>
#include <QObject>
#include <QSize>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/windows/genre_window_test_support.h"

namespace layout_sweep {

enum class Library { Empty, Small, AtTheEdge, Large };
const char* name_of(Library library);

// Delivers every widget's resize itself, so that it knows when one is handled inside another of
// the same widget: a layout that answers its own resize and never settles.
class ResizeNesting : public QObject {
 public:
  ResizeNesting();
  ~ResizeNesting() override;
  // The widgets (class and object name) whose resize nested since the last call.
  std::set<std::string> take_nested();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::map<QObject*, int> depth_;
  std::set<std::string> nested_;
  QEvent* delivering_ = nullptr;
};

// A place in the window a person reaches from the sidebar or the menu.
struct Page {
  std::string name;
  std::function<void(main_window::MainWindow&)> open;
};

class SweepFixture : public window_testing::ListWindowFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

 public:
  // Makes the library; the small one and the one at the edge are measured at `width`, and the
  // heights where their columns sit at the edge are kept.
  void build(Library library, int width);
  // The board first, then each list's page, the calendar's week and month, Insights, Projects
  // and Imports.
  std::vector<Page> pages() const;
  // From the least height the window allows to 1200 in `step`, with the edge heights of the
  // library at the edge one pixel apart.
  std::vector<int> heights(int least, int step) const;
  // A main window at `size` as the program starts one: the place saved at the last quit is
  // taken back once the window shows.
  main_window::MainWindow& start_at(QSize size);
  // A main window shown at `size`, then on `page`.
  main_window::MainWindow& fresh_on(const Page& page, QSize size);
  static void settle(main_window::MainWindow& w);
  // Every check that the layout of `root` settled, each failure naming `where`.
  void expect_settled(QWidget* root, const std::string& where);
  // `w`, on `page` at its size, shows what a window opened fresh there shows.
  void expect_as_fresh(main_window::MainWindow& w, const Page& page, const std::string& where);
  // The window heights, at `width`, at which a board column's room is its cards' height to the
  // pixel: where it starts to scroll.
  std::vector<int> column_edges(int width);
  // The list whose column holds the most cards.
  std::string fullest_list() const;

  std::vector<int> edge_heights;  // where the library's columns sit at their edge

 private:
  void fill_small();
  void fill_at_the_edge(int width);
  void fill_large();

  ResizeNesting nesting_;
};

// The list views of `root` that show, each idle, its column as wide as its cards, and its bar
// shown exactly when it can scroll; a failure names `where`.
void expect_lists_settled(QWidget* root, const std::string& where);

// What `root` shows on the screen once a page that builds its rows while the window is idle has
// built them.
std::vector<std::string> shown_at_rest(QWidget* root, QWidget* header);

}  // namespace layout_sweep
