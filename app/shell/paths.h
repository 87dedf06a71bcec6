// Where the application keeps its data.
#pragma once

#include <filesystem>

namespace paths {

// $XDG_DATA_HOME/Orvane, else ~/.local/share/Orvane; created (mode 0700) when missing.
std::filesystem::path support_dir();
// The library file to open now: "velora.db" in the data folder.
std::filesystem::path database_path();

}  // namespace paths
