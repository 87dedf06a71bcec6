// The window's chrome: the first size, the top band that moves and zooms the window, the
// painted background and the dressed menus.
#include <QMenu>
#include <QMenuBar>
#include <QApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>

#include "look/theme.h"
#include "tests/windows/window_test_support.h"

namespace {

using window_testing::WindowFixture;

// The window takes ownership of the chrome, so the counts are kept through pointers into the
// fixture, where the test can read and reset them.
struct CountingChrome : main_window::WindowChrome {
  int* moves;
  int* zooms;
  CountingChrome(int* m, int* z) : moves(m), zooms(z) {}
  void start_system_move(QWindow*) override { ++*moves; }
  void zoom(QWidget*) override { ++*zooms; }
};

// The expected sizes agree with 88% of the width and 86% of the height, rounded down and held
// within 1040 to 1320 by 700 to 780. For 1440 by 875 that gives 1267 by 752; without a screen the
// upper limits apply.
TEST(DefaultSize, FitsTheScreenWithinItsLimits) {
  struct Case {
    std::optional<QSize> area;
    std::pair<int, int> expected;
  };
  const std::vector<Case> cases = {
      {QSize(1024, 743), {1040, 700}}, {QSize(1440, 875), {1267, 752}},  {QSize(1280, 775), {1126, 700}},
      {QSize(1512, 944), {1320, 780}}, {QSize(3840, 2160), {1320, 780}}, {std::nullopt, {1320, 780}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.area ? QStringLiteral("%1x%2").arg(c.area->width()).arg(c.area->height()).toStdString() : "none");
    EXPECT_EQ(main_window::default_size_for(c.area), c.expected);
  }
}

TEST(FirstSize, TheFrameIsFittedIntoTheAvailableArea) {
  const QSize minimum(1040, 700);
  // A title bar of 25 px and borders of 1 px: the frame is 2 px wider and 26 px taller.
  const auto framed = [](QPoint at, QSize client) {
    return std::pair{QRect(at, client + QSize(2, 26)), QRect(at + QPoint(1, 25), client)};
  };
  struct Case {
    const char* name;
    QRect available;
    QPoint frame_at;
    QSize client;
    QSize want_client;
    // The wanted position is that of the frame, not of the client inside it.
    QPoint want_at;
  };
  const QRect screen(0, 0, 1600, 1000);
  // A client of 1320 by 780 has a frame of 1322 by 806. On the 1600 by 1000 screen it can
  // therefore start no further right than 278 and no lower than 194. A client too tall is cut to
  // 1000 - 26 = 974.
  const std::vector<Case> cases = {
      {"fits: stays", screen, {140, 117}, {1320, 780}, {1320, 780}, {140, 117}},
      {"bottom past the screen: moved up", screen, {140, 300}, {1320, 780}, {1320, 780}, {140, 194}},
      {"right past the screen: moved left", screen, {400, 10}, {1320, 780}, {1320, 780}, {278, 10}},
      {"above the top: moved down", screen, {10, -20}, {1320, 780}, {1320, 780}, {10, 0}},
      {"taller than the room: shortened", screen, {0, 0}, {1320, 990}, {1320, 974}, {0, 0}},
      {"a bar along the top", QRect(0, 28, 1600, 972), {0, 0}, {1320, 960}, {1320, 946}, {0, 28}},
      {"the minimum wins over a small screen", QRect(0, 0, 1024, 743), {50, 50}, {1040, 700}, {1040, 700}, {0, 17}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto [frame, client] = framed(c.frame_at, c.client);
    const main_window::FrameFit got = main_window::fit_frame(frame, client, c.available, minimum);
    EXPECT_EQ(got.client, c.want_client);
    EXPECT_EQ(got.frame_top_left, c.want_at);
  }
}

class Chrome : public WindowFixture {
 protected:
  void open_shown() {
    open();
    // Replaced before the show, so that no press in these tests reaches the real window system.
    window->set_chrome(std::make_unique<CountingChrome>(&moves, &zooms));
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  int moves = 0, zooms = 0;
};

TEST_F(Chrome, AfterTheFirstShowTheFrameIsKeptOnTheScreen) {
  open();
  // Far below the screen on purpose, so the window has to be moved to pass.
  window->move(300, 5000);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  const QRect area = window->screen()->availableGeometry();
  // Offscreen the screen is narrower than the window's minimum: the frame goes to its left edge,
  // and up until its bottom is on the screen.
  const auto inside = [&] {
    const QRect f = window->frameGeometry();
    return f.left() == area.left() && f.top() >= area.top() && f.bottom() <= area.bottom();
  };
  // The position may be corrected only after the show has been worked off, so the check is
  // repeated for up to two seconds.
  EXPECT_TRUE(QTest::qWaitFor(inside, 2000)) << window->frameGeometry().x() << "," << window->frameGeometry().y();
}

TEST_F(Chrome, TheTopBandMovesAndZoomsTheWindow) {
  open_shown();
  QWidget* bare = window->rail();
  struct Case {
    const char* name;
    QEvent::Type type;
    Qt::MouseButton button;
    int y;
    int moves, zooms;
  };
  // The band covers y from 0 to 33: a press at 33 still moves the window and one at 34 does not. A
  // double-click counts as a zoom only, without a move.
  const std::vector<Case> cases = {
      {"left press in the band", QEvent::MouseButtonPress, Qt::LeftButton, 33, 1, 0},
      {"left press below it", QEvent::MouseButtonPress, Qt::LeftButton, 34, 0, 0},
      {"right press in the band", QEvent::MouseButtonPress, Qt::RightButton, 10, 0, 0},
      {"left double-click in the band", QEvent::MouseButtonDblClick, Qt::LeftButton, 5, 0, 1},
      {"a release in the band", QEvent::MouseButtonRelease, Qt::LeftButton, 5, 0, 0},
  };
  for (QWidget* watched : {bare, window->app_root(), static_cast<QWidget*>(window->overview())}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(watched->metaObject()->className()) + ": " + c.name);
      moves = zooms = 0;
      // The height is measured from the top of the window's central widget, so the point is
      // converted for each watched widget, which may itself start lower down.
      const QPoint at = watched->mapFrom(window->centralWidget(), QPoint(40, c.y));
      QMouseEvent event(c.type, at, watched->mapToGlobal(at), c.button, c.button, Qt::NoModifier);
      QApplication::sendEvent(watched, &event);
      EXPECT_EQ(moves, c.moves);
      EXPECT_EQ(zooms, c.zooms);
    }
  }
  // The system chrome itself toggles the maximized state.
  main_window::WindowChrome system;
  // A real chrome this time, called directly. The first zoom has to maximize and the second has to
  // undo it.
  system.zoom(window.get());
  EXPECT_TRUE(window->isMaximized() || window->windowState() & Qt::WindowMaximized);
  system.zoom(window.get());
  EXPECT_FALSE(window->windowState() & Qt::WindowMaximized);
}

TEST_F(Chrome, TheThemesBackgroundShowsBehindTheViewsAndMenusAreDressed) {
  open_shown();
  const QImage shot = window->grab().toImage();
  // Between the sidebar and the column beside it nothing but the window paints.
  const int x = window->rail()->geometry().right() + 6;
  const QColor seen = shot.pixelColor(x, window->height() / 2);
  // Compared by name, which holds red, green and blue but no transparency.
  EXPECT_EQ(seen.name(), QColor(theme::current_tokens().bg).name());
  EXPECT_EQ(window->title_bar_height(), 0);
  for (QAction* top : window->menuBar()->actions())
    EXPECT_TRUE(top->menu()->testAttribute(Qt::WA_TranslucentBackground)) << top->text().toStdString();
}

}  // namespace
