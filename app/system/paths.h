// Where the application keeps its data: the data folder, the libraries in it, the file that
// names the library opening next, and the resources that ship with the program. Nothing is
// cached and nothing is logged: every call looks at the disk again, from any thread.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace paths {

inline constexpr std::string_view MAIN_LIBRARY = "main";
inline constexpr std::string_view ACTIVE_FILE = "active_library";
inline constexpr std::string_view LEGACY_APP_NAME = "Velora";
inline constexpr std::string_view LIBRARY_FILE = "velora.db";
inline constexpr std::string_view ACCOUNTS_DIR = "accounts";
// Windows' "no package identity", kept for the store-package test there.
inline constexpr long APPMODEL_ERROR_NO_PACKAGE = 15700;

// Creates the folder and any missing parent with mode 0700; an existing folder is fine, any
// other thing at a path throws std::filesystem::filesystem_error.
void make_private_dirs(const std::filesystem::path& dir);

// A packaged build (the ORVANE_FROZEN build option).
bool is_frozen();
// Only a Windows store package answers true.
bool is_store_package();
// The installed share/orvane/resources beside the program when it exists, else the source
// tree's app/resources.
std::filesystem::path resource_dir();
// A resource by name: in the installed resources when there are any; else the first that
// exists of the program's own folder, the build tree that made the program (what the build
// writes: the certificate list, the icon) and the source tree's resources; else the last.
std::filesystem::path resource_path(std::string_view name);

// $XDG_DATA_HOME when it is absolute, else .local/share under the home folder. Joined as
// text and never resolved: the single-instance socket name hashes this text.
std::filesystem::path data_root();
// "Orvane" under the data root, or the legacy "Velora" when nothing at all is at the "Orvane"
// path and "Velora" is a folder. Created (missing parents too, mode 0700) on every call;
// failures throw std::filesystem::filesystem_error.
std::filesystem::path support_dir();
// The library file to open now.
std::filesystem::path database_path();

// 1 to 64 ASCII letters, digits or hyphens.
bool is_account_id(std::string_view text);
// accounts/<id>/velora.db in the data folder; neither the folder nor the file is made.
// Throws orvane_core::ValueError "not an account id" before any path is built.
std::filesystem::path account_library(std::string_view user_id);
// "main" or an account id whose folder exists. Never fails: an unreadable, missing or
// unusable file answers "main".
std::string active_library();
// Records the library for the next start, replacing active_library in one rename.
void set_active_library(std::string_view name);
// The account a library file belongs to (sync_user_id, else sync_signed_in_user_id), read
// read-only with the system SQLite; none for anything that is not a readable library.
std::optional<std::string> library_owner(const std::filesystem::path& path);
// "main" when the first library belongs to the account, else the account id itself.
std::string library_for(std::string_view user_id);

}  // namespace paths
