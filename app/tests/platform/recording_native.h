// The Windows frame's Win32 calls as a test sees them: recorded in order, answered as it sets.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win_frame.h"

namespace win_frame_testing {

// Records the frame's calls in order and answers as a test sets.
class RecordingNative : public win_frame::Native {
 public:
  std::intptr_t style(std::intptr_t hwnd) override {
    calls.push_back("style " + std::to_string(hwnd));
    return current_style;
  }
  // Only the call is noted; current_style stays as it was, so a second install still reads the old
  // style unless the test changes the field itself.
  void set_style(std::intptr_t hwnd, std::intptr_t style) override {
    calls.push_back("set_style " + std::to_string(hwnd) + " " + std::to_string(style));
  }
  bool extend_frame(std::intptr_t hwnd, const win_frame::Margins& m) override {
    // Returning before the record keeps refused calls out of the list, so a test without dwm sees
    // neither "extend" nor "corners".
    if (!dwm) return false;
    calls.push_back("extend " + std::to_string(hwnd) + " " + std::to_string(m.left) + "," + std::to_string(m.right) +
                    "," + std::to_string(m.top) + "," + std::to_string(m.bottom));
    return true;
  }
  bool set_corner_preference(std::intptr_t hwnd, int preference) override {
    if (!dwm) return false;
    calls.push_back("corners " + std::to_string(hwnd) + " " + std::to_string(preference));
    return true;
  }
  void frame_changed(std::intptr_t hwnd) override { calls.push_back("frame_changed " + std::to_string(hwnd)); }
  // This query, client_origin and dpi leave no entry in calls, so expected lists need not mention
  // them.
  win_frame::Rect window_rect(std::intptr_t) override { return rect; }
  win_frame::Point client_origin(std::intptr_t) override { return origin; }
  bool zoomed(std::intptr_t hwnd) override {
    calls.push_back("zoomed " + std::to_string(hwnd));
    return is_zoomed;
  }
  int dpi(std::intptr_t) override { return 144; }
  int size_metric(int index, int dpi) override {
    calls.push_back("metric " + std::to_string(index) + " " + std::to_string(dpi));
    // Three different answers make a mixed-up index visible: with the padding the frame is 6 + 3 =
    // 9 across and 7 + 3 = 10 down.
    return index == win_frame::SM_CXSIZEFRAME ? 6 : index == win_frame::SM_CYSIZEFRAME ? 7 : 3;
  }
  void post_system_command(std::intptr_t, int command) override { calls.push_back("command " + std::to_string(command)); }

  // None of the five frame bits is set in this value, so a first install has to write the style.
  std::intptr_t current_style = 0x10000000;
  bool dwm = true;
  bool is_zoomed = false;
  win_frame::Rect rect{0, 0, 1000, 800};
  win_frame::Point origin{0, 0};
  // The list grows until the test clears it.
  std::vector<std::string> calls;
};

}  // namespace win_frame_testing
