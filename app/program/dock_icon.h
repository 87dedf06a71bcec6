// The icons the running program shows: the 512 px icon with live rings (the Dock's on macOS;
// here the window icon of X11 taskbars and the tray icon), and the multi-size window icon.
#pragma once

#include <QIcon>
#include <QImage>

#include <array>
#include <filesystem>
#include <optional>

namespace app {

inline constexpr std::array<int, 10> ICON_SIZES = {16, 20, 24, 32, 40, 48, 64, 96, 128, 256};
inline constexpr int SMALL_ICON = 48;
inline constexpr int DOCK_ICON = 512;

using Rings = std::optional<std::array<double, 3>>;

// To the hundredth the way the rings were always compared: the decimal text of the stored
// double decides, so a tie goes to the even hundredth (0.125 → 0.12, 0.375 → 0.38).
double round_hundredth(double value);
Rings rounded_rings(const Rings& rings);

// One 512 px padded pixmap; the artwork's fills when `rings` is absent.
QIcon _dock_icon(const Rings& rings = std::nullopt);
// 16–48 px painted bold at their size; larger sizes halved down from `image`.
QIcon _icon_sizes(const QImage& image);
// _icon_sizes of the image at `path`, or a plain 256 px tile-coloured square.
QIcon _load_icon_from(const std::filesystem::path& path);
// The same over the resource "icon.png".
QIcon _load_icon();

// Where the icon with live rings goes.
class AppIconSurface {
 public:
  virtual ~AppIconSurface() = default;
  virtual void set_icon(const QIcon& icon) = 0;
};

}  // namespace app
