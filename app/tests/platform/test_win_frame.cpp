// The Windows frame's rules, tested here through a recorder of its Win32 calls: the constants,
// the cursor of a hit-test message, the frame thickness, the hit test, what install asks of the
// system and the answers to the two frame messages. Never available on this system.
#include <gtest/gtest.h>

#include <QMenu>
#include <QWidget>

#include <string>
#include <vector>

#include "platform/win_frame.h"
#include "tests/platform/recording_native.h"

namespace {

namespace wf = win_frame;

// Asking a widget for its window id would create the native window and set WA_WState_Created. The
// unset attribute shows that the call returns before doing so.
TEST(WinFrame, UnavailableHereAndTheCornerCallChangesNothing) {
  EXPECT_FALSE(wf::available());
  QMenu menu;
  const Qt::WindowFlags flags = menu.windowFlags();
  wf::square_system_corners(&menu);
  EXPECT_EQ(menu.windowFlags(), flags);
  EXPECT_FALSE(menu.testAttribute(Qt::WA_WState_Created));
}

TEST(WinFrame, TheConstantsAreWindowsOwn) {
  EXPECT_EQ(wf::SWP_FLAGS, 55u);
  EXPECT_EQ(wf::WS_CAPTION, 12582912);
  EXPECT_EQ(wf::WS_THICKFRAME, 262144);
  EXPECT_EQ(wf::WS_MINIMIZEBOX, 131072);
  EXPECT_EQ(wf::WS_MAXIMIZEBOX, 65536);
  EXPECT_EQ(wf::WS_SYSMENU, 524288);
  EXPECT_EQ(wf::GWL_STYLE, -16);
  // The five bits do not overlap, so their sum equals the combined mask.
  EXPECT_EQ(wf::wanted_style(0), 12582912 + 262144 + 131072 + 65536 + 524288);
  EXPECT_EQ(wf::wanted_style(0x1), wf::wanted_style(0) | 0x1) << "no bit is cleared";
  EXPECT_EQ(wf::BAR_HEIGHT, 34);
  EXPECT_EQ(wf::BUTTON_WIDTH, 46);
  EXPECT_EQ(wf::RESIZE_EDGE, 6);
}

// The low word is x and the next one y, each read as a signed 16-bit number: 0xFFF6 is 65526, less
// 65536 gives -10. Monitors left of or above the primary one have such coordinates. In the last
// case the bits above the lower 32 are ignored.
TEST(WinFrame, TheCursorsWordsAreSigned) {
  struct Case {
    std::int64_t lparam;
    wf::Point point;
  };
  for (const Case& c : {Case{0x0000FFF6, {-10, 0}}, Case{0xFFF60000, {0, -10}}, Case{0x80008000, {-32768, -32768}},
                        Case{0x00140064, {100, 20}}, Case{0x7FFF'0000'0014'0064LL, {100, 20}}}) {
    SCOPED_TRACE(c.lparam);
    EXPECT_EQ(wf::decode_point(c.lparam), c.point);
  }
}

TEST(WinFrame, TheFrameIsTheSizingBorderPlusThePaddingAtTheWindowsDpi) {
  std::vector<std::pair<int, int>> asked;
  // The answers 4, 5 and 2 make the thickness 4 + 2 = 6 across and 5 + 2 = 7 down. The pairs noted
  // in asked show which DPI each query was made for.
  const auto metric = [&](int index, int dpi) {
    asked.emplace_back(index, dpi);
    return index == wf::SM_CXSIZEFRAME ? 4 : index == wf::SM_CYSIZEFRAME ? 5 : 2;
  };
  EXPECT_EQ(wf::frame_thickness(0, metric), std::make_pair(6, 7));
  for (const auto& [index, dpi] : asked) EXPECT_EQ(dpi, 96) << "a DPI of 0 reads as 96";
  asked.clear();
  wf::frame_thickness(144, metric);
  EXPECT_EQ(asked.at(0).second, 144);
  wf::Rect client{0, 0, 1000, 800};
  // The rectangle is changed in place, each side moving inwards: the right edge goes to 1000 - 6 =
  // 994 and the bottom to 800 - 7 = 793.
  wf::maximised_inset(client, {6, 7});
  EXPECT_EQ(client, (wf::Rect{6, 7, 994, 793}));
}

// Points and rectangles are in physical pixels, while the edge band and the caption are measured
// in logical ones after division by the ratio. The band is 6 wide: 8 / 1.5 = 5.33 falls inside and
// 9 / 1.5 = 6.0 outside. On the right it begins at 1000 - 6 = 994, that value included, so 1491 /
// 1.5 hits and 1490 / 1.5 = 993.3 misses.
TEST(WinFrame, TheHitTestTable) {
  const wf::Rect window{100, 200, 1600, 1400};  // 1000 x 800 at ratio 1.5
  const wf::Point origin{100, 200};
  // A caption 34 px high from the window's top, except a button at x >= 900.
  std::vector<QPoint> asked;
  // Noting each point lets the checks after the table see which coordinates the caption was asked
  // with, and whether it was asked at all.
  const auto caption = [&](QPoint p) {
    asked.push_back(p);
    return p.y() < 34 && p.x() < 900;
  };
  struct Case {
    const char* name;
    wf::Point point;
    double ratio;
    bool edges;
    bool bar;
    int code;
  };
  // The button row lies at 1400 / 1.5 = 933.3, past the caption's limit of 900, so it counts as
  // client area. With edges false the corner point falls through to the caption, as a maximised
  // window has no resize band.
  const Case cases[] = {
      {"8 physical px from the left", {108, 700}, 1.5, true, true, wf::HTLEFT},
      {"9 physical px from the left: exactly 6.0", {109, 700}, 1.5, true, true, wf::HTCLIENT},
      {"lx 994.0", {100 + 1491, 700}, 1.5, true, true, wf::HTRIGHT},
      {"lx 993.3", {100 + 1490, 700}, 1.5, true, true, wf::HTCLIENT},
      {"top band", {700, 205}, 1.5, true, true, wf::HTTOP},
      {"bottom band", {700, 1395}, 1.5, true, true, wf::HTBOTTOM},
      {"the corner beats the sides", {101, 201}, 1.5, true, true, wf::HTTOPLEFT},
      {"top right", {1599, 201}, 1.5, true, true, wf::HTTOPRIGHT},
      {"bottom left", {101, 1399}, 1.5, true, true, wf::HTBOTTOMLEFT},
      {"bottom right", {1599, 1399}, 1.5, true, true, wf::HTBOTTOMRIGHT},
      {"maximised: no edge, the caption", {101, 201}, 1.5, false, true, wf::HTCAPTION},
      {"on the caption", {700, 230}, 1.5, true, true, wf::HTCAPTION},
      {"on a button", {100 + 1400, 230}, 1.5, true, true, wf::HTCLIENT},
      {"below the bar", {700, 300}, 1.5, true, true, wf::HTCLIENT},
      {"the bar hidden", {700, 230}, 1.5, true, false, wf::HTCLIENT},
      {"a ratio of 0 reads as 1", {104, 700}, 0.0, true, true, wf::HTLEFT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(wf::hit_test(c.point, window, origin, c.ratio, c.edges, c.bar, caption), c.code);
  }
  // Narrower than two bands: left wins over right, top over bottom.
  EXPECT_EQ(wf::hit_test({105, 205}, {100, 200, 110, 210}, {100, 200}, 1.0, true, true, caption), wf::HTTOPLEFT);
  // Maximised, the caption counts from the client origin, not the window's corner.
  asked.clear();
  // The window starts at -8, -8 but its client area at 0, 0. Counting from the window's corner
  // would ask for 115, 223 instead.
  wf::hit_test({107, 215}, {-8, -8, 1928, 1048}, {0, 0}, 1.0, false, true, caption);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], QPoint(107, 215));
  asked.clear();
  // 10 / 1.5 = 6.67 is just past the edge band, so the caption gets asked, with x cut to 6; 15 /
  // 1.5 gives exactly 10.
  wf::hit_test({110, 215}, {100, 200, 1600, 1400}, {100, 200}, 1.5, true, true, caption);
  EXPECT_EQ(asked.at(0), QPoint(6, 10)) << "truncated toward zero";
}

using win_frame_testing::RecordingNative;

// The order matters on Windows: a changed style shows in the frame only once the window is told to
// recompute it, so frame_changed has to come last.
TEST(WinFrame, InstallAsksForTheStyleTheFrameTheCornersAndARecomputeInOrder) {
  RecordingNative calls;
  wf::install_frame(calls, 0);
  EXPECT_TRUE(calls.calls.empty()) << "no native window yet";

  wf::install_frame(calls, 42);
  const std::string wanted = std::to_string(wf::wanted_style(0x10000000));
  EXPECT_EQ(calls.calls, (std::vector<std::string>{"style 42", "set_style 42 " + wanted, "extend 42 0,0,1,0",
                                                   "corners 42 2", "frame_changed 42"}));
  calls.calls.clear();
  // The recorder does not take over the style written earlier, so the finished style is set by
  // hand to play a second install.
  calls.current_style = wf::wanted_style(0x10000000);
  wf::install_frame(calls, 42);
  EXPECT_EQ(calls.calls, (std::vector<std::string>{"style 42", "extend 42 0,0,1,0", "corners 42 2", "frame_changed 42"}))
      << "all five bits set: no style write";
  calls.calls.clear();
  // The style write and the recompute do not depend on dwm and must still happen.
  calls.current_style = 0;
  calls.dwm = false;
  wf::install_frame(calls, 42);
  EXPECT_EQ(calls.calls, (std::vector<std::string>{"style 42", "set_style 42 " + std::to_string(wf::wanted_style(0)),
                                                   "frame_changed 42"}))
      << "without the window manager's library: no extension and no corners";
}

TEST(WinFrame, TheTwoFrameMessagesAreAnsweredAndNoOther) {
  RecordingNative calls;
  const auto caption = [](QPoint p) { return p.y() < 34; };
  wf::NcCalcSizeParams params{};
  params.rgrc[0] = {10, 20, 1010, 820};
  // Every message goes to window 7 at ratio 1.0 with edges and bar on, so only the id and the two
  // parameters vary between checks.
  const auto message = [&](unsigned id, std::uintptr_t wparam, std::intptr_t lparam) {
    return wf::frame_event(calls, {7, id, wparam, lparam}, 1.0, true, true, caption);
  };
  // As on Windows, lparam carries the address of the parameters, and the handler writes its result
  // into rgrc[0]. The checks therefore read params after each call, and params must outlive them
  // all.
  const auto lparam = reinterpret_cast<std::intptr_t>(&params);

  // With wparam 0 the message is left unanswered and the rectangle untouched, before any question
  // about the window.
  EXPECT_EQ(message(wf::WM_NCCALCSIZE, 0, lparam), (wf::Answer{false, 0}));
  EXPECT_TRUE(calls.calls.empty());
  EXPECT_EQ(params.rgrc[0], (wf::Rect{10, 20, 1010, 820}));

  EXPECT_EQ(message(wf::WM_NCCALCSIZE, 1, lparam), (wf::Answer{true, 0}));
  EXPECT_EQ(params.rgrc[0], (wf::Rect{10, 20, 1010, 820})) << "not zoomed: the whole window is client area";

  calls.is_zoomed = true;
  calls.calls.clear();
  EXPECT_EQ(message(wf::WM_NCCALCSIZE, 1, lparam), (wf::Answer{true, 0}));
  // The insets come from the recorder's metrics, 6 + 3 and 7 + 3, and start from the rectangle the
  // call before left unchanged.
  EXPECT_EQ(params.rgrc[0], (wf::Rect{10 + 9, 20 + 10, 1010 - 9, 820 - 10})) << "in by the size frame plus padding";
  EXPECT_EQ(calls.calls.front(), "zoomed 7") << "the message's own window";
  EXPECT_EQ(calls.calls.at(1), "metric 92 144");

  calls.calls.clear();
  // The high word is y: 0x00C8 is 200, below the caption, and 0x000A is 10, on it. In the third
  // message x is 2, inside the left band. The recorder still reports a zoomed window here, yet the
  // band answers, since the edges argument alone decides that.
  EXPECT_EQ(message(wf::WM_NCHITTEST, 0, 0x00C80064), (wf::Answer{true, wf::HTCLIENT}));
  EXPECT_EQ(message(wf::WM_NCHITTEST, 0, 0x000A0064), (wf::Answer{true, wf::HTCAPTION}));
  EXPECT_EQ(message(wf::WM_NCHITTEST, 0, 0x00C80002), (wf::Answer{true, wf::HTLEFT}));
  for (const unsigned other : {0x0001u, 0x000Fu, wf::WM_SYSCOMMAND, 0x0200u}) {
    SCOPED_TRACE(other);
    EXPECT_EQ(message(other, 1, lparam), (wf::Answer{false, 0}));
  }
  // The list was last cleared before the hit tests, so this also shows that they never ask whether
  // the window is zoomed.
  EXPECT_TRUE(calls.calls.empty()) << "other messages make no call";
}

TEST(WinFrame, TheWindowsFrameAsksTheBarInItsOwnCoordinates) {
  QWidget window;
  window.resize(1000, 800);
  QWidget bar(&window);
  bar.setGeometry(0, 0, 1000, wf::BAR_HEIGHT);
  // The window has to be shown for the bar to count as visible, as a child of a hidden window does
  // not.
  window.show();
  RecordingNative calls;
  std::vector<QPoint> asked;
  // The function claims every point as caption, so a different answer can only come from the bar's
  // state. The recorder replaces the real system calls, and being declared first, it and asked
  // outlive the frame.
  wf::WinFrame frame(&window, &bar, [&](QPoint p) {
    asked.push_back(p);
    return true;
  }, &calls);
  const auto hit = [&](std::intptr_t lparam) { return frame.native_event({1, wf::WM_NCHITTEST, 0, lparam}); };
  bar.move(0, 0);
  EXPECT_EQ(hit(0x000A0064), (wf::Answer{true, wf::HTCAPTION}));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], QPoint(100, 10));
  bar.hide();
  EXPECT_EQ(hit(0x000A0064), (wf::Answer{true, wf::HTCLIENT}));
  EXPECT_EQ(asked.size(), 1u) << "a hidden bar is not asked";
}

}  // namespace
