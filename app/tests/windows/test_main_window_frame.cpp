// The window with its own bar and native frame, as Windows has them, built here by the switch:
// the menus in the bar's menu bar, the bar as the menu widget and its height for sheets, the
// frame installed on every show, the bar restyled with the theme. Without the switch, nothing.
// With either frame a sheet opens below the window's bars.
#include <QDialog>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QTest>

#include "look/theme.h"
#include "tests/platform/recording_native.h"
#include "tests/windows/window_test_support.h"
#include "widgets/sheet.h"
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

TEST_F(OwnFrame, ASheetOpensBelowTheBarsAtEveryWidthKeepingItsLeastHeight) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  for (const bool own_bar : {false, true}) {
    for (const int width : {1040, 1126, 1600}) {
      SCOPED_TRACE(QStringLiteral("%1 px, %2").arg(width).arg(own_bar ? "own bar" : "Qt's frame").toStdString());
      MainWindow& w = own_bar ? open_framed() : open();
      w.setGeometry(area.left(), area.top(), width, 760);
      w.show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
      const QWidget* bars = w.menuWidget();
      ASSERT_TRUE(bars && bars->isVisible());
      const int bars_bottom = bars->mapToGlobal(QPoint(0, bars->height())).y();

      {
        // Taller than the room under the bars: it gives up height down to 10 px above the window's
        // bottom edge, but never below its least.
        QDialog sheet(&w);
        sheet::as_sheet(&sheet);
        sheet.setMinimumHeight(200);
        sheet.resize(560, area.height() + 400);
        sheet.show();
        QCoreApplication::processEvents();
        EXPECT_GE(sheet.geometry().top(), bars_bottom);
        EXPECT_EQ(sheet.geometry().bottom(), w.geometry().bottom() - 10);
        EXPECT_GE(sheet.height(), 200);
        const QRect menus = w.menuBar()->actionGeometry(w.menuBar()->actions().constLast());
        EXPECT_FALSE(sheet.geometry().intersects(QRect(w.menuBar()->mapToGlobal(menus.topLeft()), menus.size())))
            << "the last menu stays in reach";
      }
      window.reset();
    }
  }
}

}  // namespace
