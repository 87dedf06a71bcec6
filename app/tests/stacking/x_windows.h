// What the X server itself says about the windows: their stacking order, where they stand on
// the screen, whether they are mapped, whom they are transient for, and who has the keyboard.
// Read over a connection of its own, so nothing here is Qt's idea of the windows.
#pragma once

#include <QRect>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

struct xcb_connection_t;

namespace x_windows {

using Window = std::uint32_t;

class Server {
 public:
  // The display named by DISPLAY.
  Server();
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  bool ok() const;
  QRect screen() const;
  // A window manager has taken the screen (it names its check window on the root).
  bool window_manager_running() const;

  // The root's child that holds `window`: the window manager's frame around it, or the window
  // itself when it is not managed (a popup); 0 when the window is gone.
  Window top_level(Window window) const;
  // Its place in the root's stacking order, 0 at the bottom; -1 when gone.
  int stack_index(Window window) const;
  // True when the window and all its ancestors are mapped.
  bool viewable(Window window) const;
  // Where it stands, in root coordinates, at its own size.
  std::optional<QRect> geometry(Window window) const;
  Window transient_for(Window window) const;
  // The window holding the keyboard focus.
  Window focus() const;
  // The root's children from the top down, with their names, for a failure message.
  QString describe() const;
  // A client window's two names as a window manager reads them: _NET_WM_NAME, and the older
  // WM_NAME decoded by its type (STRING is Latin-1); "?" names a type neither should have.
  QString net_wm_name(Window client) const;
  QString wm_name(Window client) const;

 private:
  std::vector<Window> root_children() const;
  Window parent_of(Window window) const;
  QString name_of(Window window) const;

  xcb_connection_t* connection_ = nullptr;
  Window root_ = 0;
  QRect screen_;
};

}  // namespace x_windows
