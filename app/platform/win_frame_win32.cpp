// The frame's Win32 calls: the only file that calls Windows, built for Windows alone and
// without a Qt header (handles arrive as integers). user32 is linked; "dwmapi.dll" is loaded at
// each use, and a missing library or function skips its group.
#if defined(_WIN32)

#include "platform/win_frame.h"

#include <cstddef>

// After the frame's header: its macros take the names of the frame's own constants.
#define NOMINMAX
#ifndef _WIN32_WINNT
#define _WIN32_WINNT 0x0A00  // GetDpiForWindow and GetSystemMetricsForDpi: Windows 10
#endif
#include <windows.h>
#include <uxtheme.h>  // MARGINS

namespace win_frame {

static_assert(sizeof(Margins) == sizeof(MARGINS));
static_assert(offsetof(Margins, top) == offsetof(MARGINS, cyTopHeight));
static_assert(sizeof(Rect) == sizeof(RECT));
static_assert(sizeof(NcCalcSizeParams) == sizeof(NCCALCSIZE_PARAMS));
static_assert(offsetof(NcCalcSizeParams, lppos) == offsetof(NCCALCSIZE_PARAMS, lppos));
static_assert(SWP_FLAGS == (SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED));
static_assert(WM_NCCALCSIZE == 0x83 && WM_NCHITTEST == 0x84);

namespace {

HWND handle(std::intptr_t hwnd) { return reinterpret_cast<HWND>(hwnd); }

// A function of "dwmapi.dll", loaded for this one use; none when the library or the function
// is missing.
template <typename F>
bool with_dwm(const char* name, F&& call) {
  HMODULE library = ::LoadLibraryW(L"dwmapi.dll");
  if (!library) return false;
  FARPROC found = ::GetProcAddress(library, name);
  if (found) call(found);
  ::FreeLibrary(library);
  return found != nullptr;
}

class Win32Native : public Native {
 public:
  std::intptr_t style(std::intptr_t hwnd) override { return ::GetWindowLongPtrW(handle(hwnd), GWL_STYLE); }
  void set_style(std::intptr_t hwnd, std::intptr_t style) override {
    ::SetWindowLongPtrW(handle(hwnd), GWL_STYLE, static_cast<LONG_PTR>(style));
  }
  bool extend_frame(std::intptr_t hwnd, const Margins& margins) override {
    return with_dwm("DwmExtendFrameIntoClientArea", [&](FARPROC f) {
      using Fn = HRESULT(WINAPI*)(HWND, const MARGINS*);
      MARGINS m{margins.left, margins.right, margins.top, margins.bottom};
      reinterpret_cast<Fn>(reinterpret_cast<void*>(f))(handle(hwnd), &m);
    });
  }
  bool set_corner_preference(std::intptr_t hwnd, int preference) override {
    return with_dwm("DwmSetWindowAttribute", [&](FARPROC f) {
      using Fn = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);
      const std::int32_t value = preference;
      reinterpret_cast<Fn>(reinterpret_cast<void*>(f))(handle(hwnd), DWMWA_WINDOW_CORNER_PREFERENCE, &value,
                                                       sizeof value);
    });
  }
  void frame_changed(std::intptr_t hwnd) override {
    ::SetWindowPos(handle(hwnd), nullptr, 0, 0, 0, 0, SWP_FLAGS);
  }
  Rect window_rect(std::intptr_t hwnd) override {
    RECT r{};
    ::GetWindowRect(handle(hwnd), &r);
    return {r.left, r.top, r.right, r.bottom};
  }
  Point client_origin(std::intptr_t hwnd) override {
    POINT p{0, 0};
    ::ClientToScreen(handle(hwnd), &p);
    return {p.x, p.y};
  }
  bool zoomed(std::intptr_t hwnd) override { return ::IsZoomed(handle(hwnd)) != 0; }
  int dpi(std::intptr_t hwnd) override { return static_cast<int>(::GetDpiForWindow(handle(hwnd))); }
  int size_metric(int index, int dpi) override { return ::GetSystemMetricsForDpi(index, static_cast<UINT>(dpi)); }
  void post_system_command(std::intptr_t hwnd, int command) override {
    ::PostMessageW(handle(hwnd), WM_SYSCOMMAND, static_cast<WPARAM>(command), 0);
  }
};

}  // namespace

Native& win32_native() {
  static Win32Native calls;
  return calls;
}

}  // namespace win_frame

#endif
