#include "shell/paths.h"

#include <cstdlib>

namespace paths {

namespace fs = std::filesystem;

fs::path support_dir() {
  fs::path base;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg) {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    base = fs::path(home && *home ? home : ".") / ".local" / "share";
  }
  fs::path dir = base / "Orvane";
  std::error_code ec;
  if (!fs::exists(dir, ec)) {
    fs::create_directories(dir);
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace);
  }
  return dir;
}

fs::path database_path() { return support_dir() / "velora.db"; }

}  // namespace paths
