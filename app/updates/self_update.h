// The in-place update's first half on a packaged Mac build: the bundle the process runs from,
// whether an update may replace it, and the checks of the announced version and of the bundle
// an archive unpacked to. On Linux no executable lies in a bundle, so nothing installs in place.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "updates/update_info.h"

namespace diagnostics {
class Logger;
}

namespace self_update {

// The in-place update's logger, "velora.self_update".
const diagnostics::Logger& log();

// Its text is a whole sentence shown to the user unchanged.
class UpdateError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The most bytes one download may deliver.
inline constexpr std::uint64_t MAX_DOWNLOAD_BYTES = 209715200;  // 200 MiB

// A version made only of [0-9A-Za-z.+_-], 1 to 64 of them, with no "..": it names the archive
// inside the work folder and must not be able to leave it.
bool plain_version(std::string_view version);
// "Orvane-<version>-mac.zip".
std::string archive_name(std::string_view version);

// The bundle of an executable at `executable`, which is taken as it is: its folder's parent is
// named exactly "Contents" and the one above ends exactly in ".app".
std::optional<std::filesystem::path> bundle_of(const std::filesystem::path& executable);
// The bundle this process runs from: nothing when not a packaged build. `executable` (this
// process's own when empty) is made absolute with its links followed first.
std::optional<std::filesystem::path> running_bundle(const std::filesystem::path& executable = {});

// A usable zipped Mac bundle in `info`, and a bundle (the running one when none) whose parent
// this process may write into.
bool can_install(const updates::UpdateInfo& info, const std::optional<std::filesystem::path>& bundle = std::nullopt);

// The one "*.app" folder directly inside `unpacked` that holds Contents/MacOS; UpdateError
// "The update isn't a complete Orvane app." otherwise.
std::filesystem::path find_bundle(const std::filesystem::path& unpacked);

// The maker's developer team, a build setting (ORVANE_TEAM_ID).
const std::string& team_id();
// "=anchor apple generic and identifier \"<bundle id>\" and certificate leaf[subject.OU] =
// \"<team>\"": the leading "=" makes it requirement text, not a file name.
std::string requirement();

// Runs a program (its name first) without a shell, stdin on /dev/null and its output dropped;
// answers its exit status. A program that cannot be started raises std::system_error.
using Runner = std::function<int(const std::vector<std::string>& argv)>;
int run_program(const std::vector<std::string>& argv);
// "/usr/bin/codesign" and "/usr/bin/ditto" on macOS; elsewhere the names on PATH, which only
// the tests' stand-ins answer.
const std::string& codesign_program();
const std::string& ditto_program();

// The bundle's signature meets requirement(), and its Info.plist names this app and `version`
// exactly. UpdateError otherwise: not signed by us (warned), not a complete app (an unreadable,
// oversized or invalid Info.plist, a value that is no string), not the announced version (warned).
void verify(const std::filesystem::path& app, std::string_view version, const Runner& run = run_program);

}  // namespace self_update
