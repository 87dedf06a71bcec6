// The window with its own bar and native frame, as Windows has them, built here by the switch:
// the menus in the bar's menu bar, the bar as the menu widget and its height for sheets, the
// frame installed on every show, the bar restyled with the theme. Without the switch, nothing.
#include <QMenuBar>

#include "look/theme.h"
#include "tests/platform/recording_native.h"
#include "tests/windows/window_test_support.h"
#include "widgets/win_title_bar.h"

namespace {

using main_window::MainWindow;
using window_testing::WindowFixture;

class OwnFrame : public WindowFixture {
 protected:
  MainWindow& open_framed() {
    window = std::make_unique<MainWindow>(
        *store, nullptr,
        main_window::MainWindowOptions{.parts = parts_.get(), .own_title_bar = true, .frame_calls = &calls});
    return *window;
  }
  win_frame_testing::RecordingNative calls;
};

TEST_F(OwnFrame, WithoutTheSwitchTheWindowKeepsQtsFrameAndMenuBar) {
  MainWindow& w = open();
  EXPECT_EQ(w.title_bar(), nullptr);
  EXPECT_FALSE(w.windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_EQ(w.menuBar(), w.QMainWindow::menuBar());
  EXPECT_EQ(w.title_bar_height(), 0);
}

TEST_F(OwnFrame, TheMenusLiveInTheBarWhichIsTheMenuWidget) {
  MainWindow& w = open_framed();
  ASSERT_NE(w.title_bar(), nullptr);
  EXPECT_TRUE(w.windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_EQ(w.menuWidget(), w.title_bar());
  EXPECT_EQ(w.menuBar(), w.title_bar()->menu_bar);
  EXPECT_EQ(w.menuBar()->actions().size(), 6) << "the window's six menus";
  EXPECT_EQ(w.title_bar_height(), 0) << "not shown yet";
  EXPECT_TRUE(calls.calls.empty()) << "nothing native before the first show";
  w.show();
  EXPECT_EQ(w.title_bar_height(), win_frame::BAR_HEIGHT);
  EXPECT_EQ(w.property("title_bar_height").toInt(), 34) << "what a sheet reads to sit below the bar";
  const auto installs = [&] { return std::count(calls.calls.begin(), calls.calls.end(), "frame_changed " + std::to_string(w.winId())); };
  EXPECT_EQ(installs(), 1);
  w.hide();
  w.show();
  EXPECT_EQ(installs(), 2) << "on every show";
}

TEST_F(OwnFrame, AThemeChangeRestylesTheBar) {
  MainWindow& w = open_framed();
  w.apply_theme_id("ember", false);
  EXPECT_EQ(w.title_bar()->styleSheet(), win_title_bar::bar_sheet(*theme::find_theme(QStringLiteral("ember"))));
  w.apply_theme_id("moonlight", false);
  EXPECT_EQ(w.title_bar()->styleSheet(), win_title_bar::bar_sheet(*theme::find_theme(QStringLiteral("moonlight"))));
}

}  // namespace
