/*
 * Lets a window that paints its own title bar keep the system's frame behaviour. install() puts
 * the frame styles on the native handle, after which native_event() answers the size and hit-test
 * messages and leaves the others to the default handling. WinFrame gathers the widget state for
 * each message and passes it to the free functions, which keep no state and reach the system
 * through Native. Hit-testing mixes physical screen pixels with device-independent sizes, so
 * distances are divided by the pixel ratio before they are compared.
 */
#include "platform/win_frame.h"

#include <QWidget>

#include "platform/display.h"

namespace win_frame {

#if defined(Q_OS_WIN)
// In win_frame_win32.cpp, the one file that calls Win32.
Native& win32_native();
#endif

namespace {

constexpr std::intptr_t FRAME_BITS = WS_CAPTION | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_SYSMENU;

// Where there is no Win32: every request does nothing and every question answers zero.
class NoNative : public Native {
 public:
  std::intptr_t style(std::intptr_t) override { return 0; }
  void set_style(std::intptr_t, std::intptr_t) override {}
  bool extend_frame(std::intptr_t, const Margins&) override { return false; }
  bool set_corner_preference(std::intptr_t, int) override { return false; }
  void frame_changed(std::intptr_t) override {}
  Rect window_rect(std::intptr_t) override { return {}; }
  Point client_origin(std::intptr_t) override { return {}; }
  bool zoomed(std::intptr_t) override { return false; }
  // Zero sends frame_thickness to DEFAULT_DPI.
  int dpi(std::intptr_t) override { return 0; }
  int size_metric(int, int) override { return 0; }
  void post_system_command(std::intptr_t, int) override {}
};

// The cast through 16 bits brings the sign back: 0xFFF6 is 65526 unsigned and becomes -10.
std::int32_t signed_word(std::int64_t bits) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(bits & 0xFFFF)); }

}  // namespace

Native& native() {
#if defined(Q_OS_WIN)
  return win32_native();
#else
  static NoNative none;
  return none;
#endif
}

bool available() {
#if defined(Q_OS_WIN)
  return display::interactive();
#else
  return false;
#endif
}

void square_system_corners(QWidget* widget) {
  if (!available() || !widget) return;
  native().set_corner_preference(static_cast<std::intptr_t>(widget->winId()), DWMWCP_DONOTROUND);
}

// For 0x0014FFF6 the low word gives x = -10 and the high word y = 20. The mask in signed_word
// drops whatever the shift brings in from above.
Point decode_point(std::int64_t lparam) { return {signed_word(lparam), signed_word(lparam >> 16)}; }

std::intptr_t wanted_style(std::intptr_t style) { return style | FRAME_BITS; }

std::pair<int, int> frame_thickness(int dpi, const std::function<int(int, int)>& metric) {
  const int at = dpi == 0 ? DEFAULT_DPI : dpi;
  // Win32 has a single padded-border metric, so it is added on both axes: a sizing border of 4 and
  // padding of 4 give 8.
  const int pad = metric(SM_CXPADDEDBORDER, at);
  return {metric(SM_CXSIZEFRAME, at) + pad, metric(SM_CYSIZEFRAME, at) + pad};
}

// Windows places a maximised window so that its frame hangs over the monitor's edges; without the
// inset the content there would be cut off. With a thickness of (8, 8), (-8, -8, 1928, 1048)
// becomes (0, 0, 1920, 1040).
void maximised_inset(Rect& client, std::pair<int, int> thickness) {
  client.left += thickness.first;
  client.top += thickness.second;
  client.right -= thickness.first;
  client.bottom -= thickness.second;
}

int hit_test(Point point, Rect window_rect, Point client_origin, double ratio, bool edges_allowed, bool bar_visible,
             const std::function<bool(QPoint)>& caption) {
  if (ratio == 0.0) ratio = 1.0;
  if (edges_allowed) {
    // At ratio 1.5 with the window's left at 100, x = 108 gives 5.33 and is on the left edge,
    // while x = 109 gives exactly 6 and is not.
    const double lx = (point.x - window_rect.left) / ratio;
    const double ly = (point.y - window_rect.top) / ratio;
    const double w = (window_rect.right - window_rect.left) / ratio;
    const double h = (window_rect.bottom - window_rect.top) / ratio;
    const bool left = lx < RESIZE_EDGE;
    const bool right = lx >= w - RESIZE_EDGE;
    const bool top = ly < RESIZE_EDGE;
    const bool bottom = ly >= h - RESIZE_EDGE;
    // Corners come before sides, because a corner point sets two flags and a side test would claim
    // it first.
    if (top && left) return HTTOPLEFT;
    if (top && right) return HTTOPRIGHT;
    if (bottom && left) return HTBOTTOMLEFT;
    if (bottom && right) return HTBOTTOMRIGHT;
    if (left) return HTLEFT;
    if (right) return HTRIGHT;
    if (top) return HTTOP;
    if (bottom) return HTBOTTOM;
  }
  // Reached only when no edge matched, so the topmost strip of the bar resizes the window instead
  // of dragging it.
  if (bar_visible && caption) {
    const double cx = (point.x - client_origin.x) / ratio;
    const double cy = (point.y - client_origin.y) / ratio;
    if (caption(QPoint(static_cast<int>(cx), static_cast<int>(cy)))) return HTCAPTION;
  }
  return HTCLIENT;
}

void install_frame(Native& calls, std::intptr_t hwnd) {
  if (hwnd == 0) return;
  const std::intptr_t style = calls.style(hwnd);
  const std::intptr_t wanted = wanted_style(style);
  // Written only when a bit is missing, so repeated shows don't set the same style again.
  if (wanted != style) calls.set_style(hwnd, wanted);
  if (calls.extend_frame(hwnd, Margins{0, 0, 1, 0})) calls.set_corner_preference(hwnd, DWMWCP_ROUND);
  // Last, because Windows keeps using its cached frame after a style change until SetWindowPos
  // reports the frame as changed.
  calls.frame_changed(hwnd);
}

Answer frame_event(Native& calls, const Message& message, double ratio, bool edges_allowed, bool bar_visible,
                   const std::function<bool(QPoint)>& caption) {
  if (message.message == WM_NCCALCSIZE) {
    if (message.wparam == 0) return {false, 0};
    if (calls.zoomed(message.hwnd) && message.lparam != 0) {
      // Windows hands the record at lParam for a non-zero wParam; it is edited in place.
      auto* params = reinterpret_cast<NcCalcSizeParams*>(message.lparam);
      const int dpi = calls.dpi(message.hwnd);
      // rgrc[0] arrives as the proposed window rectangle and is read back as the client rectangle.
      maximised_inset(params->rgrc[0],
                      frame_thickness(dpi, [&calls](int index, int at) { return calls.size_metric(index, at); }));
    }
    // Handled with the rectangle otherwise untouched, the client area covers the whole window,
    // which leaves no room for the system's title bar.
    return {true, 0};
  }
  if (message.message == WM_NCHITTEST) {
    return {true, hit_test(decode_point(message.lparam), calls.window_rect(message.hwnd),
                           calls.client_origin(message.hwnd), ratio, edges_allowed, bar_visible, caption)};
  }
  return {false, 0};
}

// The widgets and `calls` are borrowed and must outlive this object; a null `calls` selects
// native().
WinFrame::WinFrame(QWidget* window, QWidget* bar, std::function<bool(QPoint)> caption, Native* calls)
    : window_(window), bar_(bar), caption_(std::move(caption)), calls_(calls ? calls : &native()) {}

void WinFrame::install() { install_frame(*calls_, static_cast<std::intptr_t>(window_->winId())); }

Answer WinFrame::native_event(const Message& message) {
  const bool edges = !window_->isMaximized() && !window_->isFullScreen();
  const bool bar_visible = bar_ && bar_->isVisible();
  // mapFrom needs window_ to be an ancestor of bar_. A null bar_ makes bar_visible false, so
  // hit_test doesn't call the lambda then.
  return frame_event(*calls_, message, window_->devicePixelRatioF(), edges, bar_visible,
                     [this](QPoint window_point) { return caption_ && caption_(bar_->mapFrom(window_, window_point)); });
}

}  // namespace win_frame
