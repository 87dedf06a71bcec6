// The Windows window frame. On Windows the main window draws one bar of its own (icon, menus,
// caption buttons) and answers two native frame messages itself, so that the system keeps the
// shadow, resize edges, snapping and animations. Everything it decides is a pure rule here, run
// over `Native`, the handful of Win32 calls it makes: Windows gets the real ones, every other
// system calls that do nothing, and tests a recorder. Popups ask for square corners, since
// Windows 11 rounds them and edges them with a thin border around a panel that paints its own.
#pragma once

#include <QPoint>

#include <cstdint>
#include <functional>
#include <utility>

class QWidget;

namespace win_frame {

// ---- Sizes in device-independent pixels, and the Win32 values --------------------------

inline constexpr int BAR_HEIGHT = 34;
inline constexpr int BUTTON_WIDTH = 46;
inline constexpr int RESIZE_EDGE = 6;

inline constexpr int GWL_STYLE = -16;
inline constexpr std::int64_t WS_CAPTION = 0xC00000;
inline constexpr std::int64_t WS_THICKFRAME = 0x40000;
inline constexpr std::int64_t WS_MINIMIZEBOX = 0x20000;
inline constexpr std::int64_t WS_MAXIMIZEBOX = 0x10000;
inline constexpr std::int64_t WS_SYSMENU = 0x80000;
// No size, no move, no z-order, no activation, frame changed: recompute the frame only.
inline constexpr unsigned SWP_FLAGS = 0x37;
inline constexpr unsigned WM_NCCALCSIZE = 0x83;
inline constexpr unsigned WM_NCHITTEST = 0x84;
inline constexpr unsigned WM_SYSCOMMAND = 0x112;
inline constexpr int SC_MINIMIZE = 0xF020;
inline constexpr int SC_MAXIMIZE = 0xF030;
inline constexpr int SC_RESTORE = 0xF120;
inline constexpr int SC_CLOSE = 0xF060;
inline constexpr int HTCLIENT = 1;
inline constexpr int HTCAPTION = 2;
inline constexpr int HTLEFT = 10;
inline constexpr int HTRIGHT = 11;
inline constexpr int HTTOP = 12;
inline constexpr int HTTOPLEFT = 13;
inline constexpr int HTTOPRIGHT = 14;
inline constexpr int HTBOTTOM = 15;
inline constexpr int HTBOTTOMLEFT = 16;
inline constexpr int HTBOTTOMRIGHT = 17;
inline constexpr int SM_CXSIZEFRAME = 32;
inline constexpr int SM_CYSIZEFRAME = 33;
inline constexpr int SM_CXPADDEDBORDER = 92;
inline constexpr int DWMWA_WINDOW_CORNER_PREFERENCE = 33;
inline constexpr int DWMWCP_ROUND = 2;
inline constexpr int DWMWCP_DONOTROUND = 1;
inline constexpr int DEFAULT_DPI = 96;

// ---- Mirrors of the Win32 records (checked against the SDK's where it exists) ---------------

struct Margins {
  std::int32_t left = 0, right = 0, top = 0, bottom = 0;
};
struct Rect {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
  bool operator==(const Rect&) const = default;
};
struct Point {
  std::int32_t x = 0, y = 0;
  bool operator==(const Point&) const = default;
};
struct NcCalcSizeParams {
  Rect rgrc[3];
  void* lppos = nullptr;
};
// One native window message as the window's native event hook gets it.
struct Message {
  std::intptr_t hwnd = 0;
  unsigned message = 0;
  std::uintptr_t wparam = 0;
  std::intptr_t lparam = 0;
};
// (handled, result): (false, 0) leaves the message to the default handling.
struct Answer {
  bool handled = false;
  std::intptr_t result = 0;
  bool operator==(const Answer&) const = default;
};

// The Win32 calls the frame makes, by window handle. Results that only request something are
// not examined.
class Native {
 public:
  virtual ~Native() = default;
  virtual std::intptr_t style(std::intptr_t hwnd) = 0;
  virtual void set_style(std::intptr_t hwnd, std::intptr_t style) = 0;
  // False when the window manager's library cannot be loaded: the rest of its group is skipped.
  virtual bool extend_frame(std::intptr_t hwnd, const Margins& margins) = 0;
  virtual bool set_corner_preference(std::intptr_t hwnd, int preference) = 0;
  // SetWindowPos with SWP_FLAGS: the system recomputes the frame.
  virtual void frame_changed(std::intptr_t hwnd) = 0;
  virtual Rect window_rect(std::intptr_t hwnd) = 0;
  virtual Point client_origin(std::intptr_t hwnd) = 0;
  virtual bool zoomed(std::intptr_t hwnd) = 0;
  // 0 when the system cannot tell.
  virtual int dpi(std::intptr_t hwnd) = 0;
  virtual int size_metric(int index, int dpi) = 0;
  virtual void post_system_command(std::intptr_t hwnd, int command) = 0;
};

// Windows' own calls on Windows; calls that do nothing and answer zeros elsewhere.
Native& native();

// True only on a real Windows desktop (not the "offscreen" or "minimal" platforms).
bool available();
// Asks the desktop window manager not to round the corners of the widget's window; does
// nothing where available() is false (no native window is made for it then).
void square_system_corners(QWidget* widget);

// ---- The rules ----------------------------------------------------------------------------

// The cursor of a hit-test message: both 16-bit words signed (left of or above the primary
// monitor is negative); bits above 31 are ignored.
Point decode_point(std::int64_t lparam);
// The style with the five frame bits set; no bit is cleared.
std::intptr_t wanted_style(std::intptr_t style);
// The sizing border plus the padded border, (horizontal, vertical), in physical pixels at `dpi`
// (0 reads as 96), from `metric(index, dpi)`.
std::pair<int, int> frame_thickness(int dpi, const std::function<int(int index, int dpi)>& metric);
// A maximised window's client rectangle: each side in by the frame thickness.
void maximised_inset(Rect& client, std::pair<int, int> thickness);
// What a point on screen is: a resize edge (only when `edges_allowed`), the caption (the bar
// shows and `caption` says so for the point in the window's coordinates, truncated), or client
// area. `ratio` is the window's device pixel ratio (0 reads as 1).
int hit_test(Point point, Rect window_rect, Point client_origin, double ratio, bool edges_allowed, bool bar_visible,
             const std::function<bool(QPoint window_point)>& caption);

// Gives the native window back its frame styles, extends the frame one pixel into the top,
// asks for rounded corners and has the frame recomputed; nothing for handle 0.
void install_frame(Native& calls, std::intptr_t hwnd);
// The answer to one native message of the main window.
Answer frame_event(Native& calls, const Message& message, double ratio, bool edges_allowed, bool bar_visible,
                   const std::function<bool(QPoint window_point)>& caption);

// The native side of the main window's own bar. `caption` answers, for a point in the bar's
// coordinates, whether it lies on an empty part of the bar. Holds nothing it owns.
class WinFrame {
 public:
  WinFrame(QWidget* window, QWidget* bar, std::function<bool(QPoint bar_point)> caption, Native* calls = nullptr);
  // On every show of the window.
  void install();
  Answer native_event(const Message& message);

 private:
  QWidget* window_;
  QWidget* bar_;
  std::function<bool(QPoint)> caption_;
  Native* calls_;
};

}  // namespace win_frame
