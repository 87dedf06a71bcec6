/*
 * Finds the app bundle that is running, decides whether an update can be put in its place, and
 * checks an unpacked update before use. can_install() falls back on running_bundle(), which
 * resolves the executable's path and leaves its shape to bundle_of(). find_bundle() yields the one
 * app of an unpacked folder, the kind of path verify() takes. verify() works through the Runner it
 * is given, then reads Info.plist itself. An unacceptable update throws UpdateError, while a
 * program that run_program() can't start or wait for throws std::system_error.
 */
#include "updates/self_update.h"

#include <fcntl.h>
#include <plist/plist.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <memory>
#include <system_error>
#include <vector>

#include "system/diagnostics.h"
#include "system/identity.h"
#include "system/paths.h"

#ifndef ORVANE_TEAM_ID
#define ORVANE_TEAM_ID "ORVANETEAM"
#endif

extern char** environ;

namespace self_update {

namespace fs = std::filesystem;

const diagnostics::Logger& log() {
  static const diagnostics::Logger logger("velora.self_update");
  return logger;
}

// archive_name() puts its argument into a file name as it stands; this admits no slash and no
// "..". "1.4.1-android" passes, while "", "1/2" and "1..2" don't.
bool plain_version(std::string_view version) {
  if (version.empty() || version.size() > 64 || version.find("..") != std::string_view::npos) return false;
  return std::all_of(version.begin(), version.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '.' || c == '+' ||
           c == '_' || c == '-';
  });
}

std::string archive_name(std::string_view version) { return "Orvane-" + std::string(version) + "-mac.zip"; }

// For X.app/Contents/MacOS/X the three parents are MacOS, Contents and X.app, and the last is
// returned. The path is only taken apart, so the disk isn't touched.
std::optional<fs::path> bundle_of(const fs::path& executable) {
  const fs::path folder = executable.parent_path();
  const fs::path contents = folder.parent_path();
  const fs::path bundle = contents.parent_path();
  // Three real ancestors: a path that runs out of them repeats its root.
  if (folder == executable || contents == folder || bundle == contents) return std::nullopt;
  if (contents.filename() != "Contents" || bundle.extension() != ".app") return std::nullopt;
  return bundle;
}

std::optional<fs::path> running_bundle(const fs::path& executable) {
  if (!paths::is_frozen()) return std::nullopt;
  std::error_code ec;
  // canonical() follows links, so a link to the executable leads to the bundle it really lies in;
  // a path that doesn't exist gives none.
  const fs::path resolved = fs::canonical(executable.empty() ? fs::path("/proc/self/exe") : executable, ec);
  if (ec) return std::nullopt;
  return bundle_of(resolved);
}

bool can_install(const updates::UpdateInfo& info, const std::optional<fs::path>& bundle) {
  const std::optional<fs::path> app = bundle ? bundle : running_bundle();
  if (!app || !updates::usable_mac_zip(info)) return false;
  // Replacing a bundle changes the entries of the folder that holds it, so the parent is asked for
  // write access, not the bundle.
  return ::access(app->parent_path().c_str(), W_OK) == 0;
}

fs::path find_bundle(const fs::path& unpacked) {
  std::vector<fs::path> apps;
  std::error_code ec;
  for (fs::directory_iterator it(unpacked, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().extension() == ".app") apps.push_back(it->path());
  std::sort(apps.begin(), apps.end());
  // The order of the tests matters: apps[0] is reached only when the listing succeeded and found
  // exactly one app. symlink_status() doesn't follow a link, so a MacOS entry that is itself a
  // link is refused.
  if (ec || apps.size() != 1 || !fs::is_directory(fs::symlink_status(apps[0] / "Contents" / "MacOS", ec)))
    throw UpdateError("The update isn't a complete Orvane app.");
  return apps[0];
}

namespace {

// Info.plist is read this far and no further.
constexpr std::size_t MAX_PLIST_BYTES = 1 << 20;

[[noreturn]] void incomplete() { throw UpdateError("The update isn't a complete Orvane app."); }

struct PlistFree {
  void operator()(plist_t p) const { plist_free(p); }
};

// The string under `key`; none when missing; a value of another kind is no complete app.
std::optional<std::string> string_value(plist_t dict, const char* key) {
  plist_t item = plist_dict_get_item(dict, key);
  if (!item) return std::nullopt;
  if (plist_get_node_type(item) != PLIST_STRING) incomplete();
  std::uint64_t length = 0;
  // The text belongs to the plist node, so it is copied out before verify() frees the tree.
  const char* text = plist_get_string_ptr(item, &length);
  if (!text) incomplete();
  return std::string(text, static_cast<std::size_t>(length));
}

}  // namespace

const std::string& team_id() {
  static const std::string team = ORVANE_TEAM_ID;
  return team;
}

// The leading "=" tells codesign that the requirement itself follows, not the name of a file
// holding it. All three conditions must hold: Apple's anchor, the bundle id and the team in the
// leaf certificate.
std::string requirement() {
  return "=anchor apple generic and identifier \"" + std::string(identity::BUNDLE_ID) +
         "\" and certificate leaf[subject.OU] = \"" + team_id() + "\"";
}

// A path with a slash isn't looked up in PATH by posix_spawnp(); the bare name used elsewhere is.
const std::string& codesign_program() {
#ifdef __APPLE__
  static const std::string program = "/usr/bin/codesign";
#else
  static const std::string program = "codesign";
#endif
  return program;
}

const std::string& ditto_program() {
#ifdef __APPLE__
  static const std::string program = "/usr/bin/ditto";
#else
  static const std::string program = "ditto";
#endif
  return program;
}

// Waits for the program and returns its exit code, or 128 plus the signal that ended it: SIGKILL,
// 9, gives 137, so a killed program isn't taken for a success.
int run_program(const std::vector<std::string>& argv) {
  if (argv.empty()) throw std::system_error(EINVAL, std::generic_category(), "no program");
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  // The actions run in the order added, so descriptor 1 already points to /dev/null when 2 is made
  // a copy of it.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0].c_str(), &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp() returns the error number itself, so errno isn't read here.
  if (spawned != 0) throw std::system_error(spawned, std::generic_category(), argv[0]);
  int status = 0;
  // A signal can interrupt the wait; it is taken up again so that the child is still reaped.
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) throw std::system_error(errno, std::generic_category(), argv[0]);
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

// The signature is checked before Info.plist is opened, so an app that fails it has no plist
// parsed. Keep that order.
void verify(const fs::path& app, std::string_view version, const Runner& run) {
  const int status = run({codesign_program(), "--verify", "--deep", "--strict", "-R" + requirement(), app.string()});
  if (status != 0) {
    log().warning("update rejected: signature check failed");
    throw UpdateError("The update isn't signed by Orvane, so it wasn't installed.");
  }
  std::ifstream in(app / "Contents" / "Info.plist", std::ios::binary);
  if (!in) incomplete();
  // The extra byte reveals a file over the cap: 1048576 bytes pass, while a longer file fills the
  // buffer and is refused. A shorter file sets the fail bit on read(), which is why only bad() is
  // tested.
  std::string bytes(MAX_PLIST_BYTES + 1, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (in.bad() || in.gcount() <= 0 || static_cast<std::size_t>(in.gcount()) > MAX_PLIST_BYTES) incomplete();
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  plist_t raw = nullptr;
  plist_from_memory(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &raw);
  // Takes ownership before the checks, so the tree is freed when one of them throws; bytes that
  // don't parse leave raw null.
  const std::unique_ptr<void, PlistFree> root(raw);
  if (!raw || plist_get_node_type(raw) != PLIST_DICT) incomplete();
  const std::optional<std::string> id = string_value(raw, "CFBundleIdentifier");
  const std::optional<std::string> shown = string_value(raw, "CFBundleShortVersionString");
  // A missing key is an empty optional, which equals no string, so it is rejected like a wrong
  // value. The version must match as exact text.
  if (id != std::string(identity::BUNDLE_ID) || shown != std::string(version)) {
    log().warning("update rejected: bundle id or version doesn't match the feed");
    throw UpdateError("The update isn't the version that was announced, so it wasn't installed.");
  }
}

}  // namespace self_update
