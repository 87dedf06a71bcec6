#include "shell/safety.h"

#include "rules/timefmt.h"
#include "seam/corebridge.h"
#include "seam/corebridge_json.h"
#include "system/paths.h"

namespace safety {

namespace {

using corebridge::Json;

std::optional<std::filesystem::path> path_or_none(const Json& value) {
  if (!value.is_string()) return std::nullopt;
  const std::string text = value.get<std::string>();
  if (text.empty()) return std::nullopt;
  return std::filesystem::path(text);
}

std::string now_text() { return timefmt::to_iso(timefmt::now_local()); }

}  // namespace

bool is_healthy(const std::filesystem::path& path) {
  const Json answer = corebridge::call_pure("safety.is_healthy", Json{{"path", path.string()}});
  return answer.is_boolean() && answer.get<bool>();
}

std::filesystem::path snapshot_dir(const std::filesystem::path& db_path) { return db_path.parent_path() / "backups"; }

std::vector<std::filesystem::path> snapshots(const std::filesystem::path& db_path) {
  const Json answer = corebridge::call_pure("safety.snapshots", Json{{"path", db_path.string()}});
  std::vector<std::filesystem::path> out;
  if (!answer.is_array()) return out;
  for (const Json& item : answer)
    if (auto p = path_or_none(item)) out.push_back(*p);
  return out;
}

Recovery recover(const std::filesystem::path& db_path) {
  // The core recovers only a library file with its backups folder beside it; a library that
  // never had a snapshot has none yet.
  paths::make_private_dirs(snapshot_dir(db_path));
  const Json answer = corebridge::call_pure("safety.recover", Json{{"path", db_path.string()}, {"now", now_text()}});
  Recovery out;
  if (!answer.is_object()) return out;
  if (auto it = answer.find("set_aside"); it != answer.end()) out.set_aside = path_or_none(*it);
  if (auto it = answer.find("restored_from"); it != answer.end()) out.restored_from = path_or_none(*it);
  return out;
}

std::optional<std::filesystem::path> daily_snapshot(const std::filesystem::path& library,
                                                    const timefmt::AwareDateTime& now, int keep) {
  // A connection of this thread's own: the copy only reads the library, and nothing that shows
  // it needs to hear of it.
  orvane_core::LibraryCore core = corebridge::attach(library.string());
  const orvane_core::CallResult answer =
      core.call("safety.daily_snapshot", Json{{"now", timefmt::to_iso(now)}, {"keep", keep}}.dump());
  return path_or_none(corebridge::json_loads(answer.result));
}

}  // namespace safety
