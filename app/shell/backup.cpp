/*
 * Exports the library as JSON or Markdown, and checks and imports backup files, leaving the
 * reading and writing of the content to the core. Exports go through the store and are either
 * returned or written to a path. An import takes two steps: load_backup has the core check the
 * file and returns its counts and digest, then import_backup hands the same path, size limit and
 * digest back and runs inside one undo group. Both steps turn the core's Io errors into file
 * errors.
 */
#include "shell/backup.h"

#include "shell/file_io.h"
#include "system/identity.h"

namespace backup {

namespace {

Json version_args() {
  return Json{{"now", corebridge::now_arg()}, {"app_version", std::string(identity::VERSION)}};
}

// Copies the listed keys in the order of `keys`, whatever their order in `src`. A listed key that
// `src` lacks is skipped silently, and a key not listed is dropped.
template <std::size_t N>
Json pick(const Json& src, const std::array<std::string_view, N>& keys) {
  Json out = Json::object();
  for (std::string_view key : keys) {
    const auto found = src.find(std::string(key));
    if (found != src.end()) out[std::string(key)] = *found;
  }
  return out;
}

// The counterpart of pick for keys that must exist: a missing one raises a KeyError naming it. The
// reference points into `src`, so `src` must outlive it.
const Json& required(const Json& src, const char* key) {
  const auto found = src.find(key);
  if (found == src.end()) throw orvane_core::KeyError(ORVANE_ERR_KEY, key);
  return *found;
}

// The core's Io error is a file that cannot be read, as the application's own reader says it.
template <class F>
auto with_file_errors(F&& call) {
  try {
    return call();
  } catch (const orvane_core::RuntimeError& e) {
    // Other kinds of runtime error pass through unchanged.
    if (e.kind() != ORVANE_ERR_IO) throw;
    std::string_view text = e.what();
    // Drops the core's prefix, so "io: no such file" is reported as "no such file". The view
    // points into the exception's text, which is why the next line copies it.
    if (text.starts_with("io: ")) text.remove_prefix(4);
    throw file_io::FileError(std::string(text));
  }
}

}  // namespace

// Rebuilds the export level by level, from lists to tasks to strikes, so that each object has only
// its known keys in a fixed order. Missing lists, tasks, strikes or meta raise, while other
// missing keys are left out.
Json _ordered(const Json& data) {
  Json out = pick(data, _EXPORT_KEYS);
  Json lists = Json::array();
  for (const Json& list : required(data, "lists")) {
    Json l = pick(list, _LIST_KEYS);
    Json tasks = Json::array();
    for (const Json& task : required(list, "tasks")) {
      Json t = pick(task, _TASK_KEYS);
      Json strikes = Json::array();
      for (const Json& strike : required(task, "strikes")) strikes.push_back(pick(strike, _STRIKE_KEYS));
      // Replaces whatever pick copied under this key with the rebuilt array; the tasks, lists and
      // meta below are set the same way.
      t["strikes"] = std::move(strikes);
      tasks.push_back(std::move(t));
    }
    l["tasks"] = std::move(tasks);
    lists.push_back(std::move(l));
  }
  out["lists"] = std::move(lists);
  out["meta"] = pick(required(data, "meta"), _META_KEYS);
  return out;
}

Json export_dict(store::Store& store) { return _ordered(store._quiet("backup.export_dict", version_args())); }

std::string export_json_text(store::Store& store) {
  return store._quiet("backup.export_json_text", version_args()).get<std::string>();
}

std::string export_markdown(store::Store& store) {
  return store._quiet("backup.export_markdown", version_args()).get<std::string>();
}

std::filesystem::path write_export(store::Store& store, const std::filesystem::path& path, std::string_view kind) {
  // Any kind other than "markdown" gives JSON. The text is complete before the file is touched, so
  // a failing export leaves an existing file alone.
  const std::string text = kind == "markdown" ? export_markdown(store) : export_json_text(store);
  file_io::write_replacing(path, text);
  return path;
}

std::string default_export_name(std::string_view kind) {
  return corebridge::call_pure("backup.default_export_name", Json{{"kind", std::string(kind)}, {"now", corebridge::now_arg()}})
      .get<std::string>();
}

LoadedBackup load_backup(const std::filesystem::path& path, std::size_t max_bytes) {
  // Handed over as a path: the core reads the text once, in place, and builds no tree of it.
  const Json answer = with_file_errors([&] {
    return corebridge::call_pure("backup.check", Json{{"path", path.string()},
                                                      {"max_bytes", static_cast<std::uint64_t>(max_bytes)},
                                                      {"now", corebridge::now_arg()}});
  });
  LoadedBackup loaded;
  loaded.path = path;
  // The limit is kept with the path and digest so that the import sends the same values the check
  // used; the content itself is not held.
  loaded.max_bytes = max_bytes;
  loaded.counts.lists = answer.at("lists").get<std::int64_t>();
  loaded.counts.tasks = answer.at("tasks").get<std::int64_t>();
  loaded.digest = answer.at("digest").get<std::string>();
  return loaded;
}

ImportResult import_backup(store::Store& store, const LoadedBackup& backup, std::string_view mode) {
  // Checked before the undo group opens, so a wrong mode leaves no trace in the history.
  if (mode != "replace" && mode != "merge")
    throw orvane_core::ValueError(ORVANE_ERR_VALUE, "mode must be replace or merge");
  // Declared outside both lambdas to outlive them. A failure in the body is rethrown by
  // undo_group, so the fields below are read only after the import has answered.
  Json answer;
  with_file_errors([&] {
    store.undo_group("Import backup", [&] {
      Json args = Json::object();
      args["path"] = backup.path.string();
      args["max_bytes"] = static_cast<std::uint64_t>(backup.max_bytes);
      args["digest"] = backup.digest;
      args["mode"] = std::string(mode);
      args["now"] = corebridge::now_arg();
      // The store fires the signals the core reported, in order, while the group is open.
      answer = store._call("backup.import", args);
    });
    return 0;
  });
  ImportResult result;
  result.lists = answer.at("lists").get<std::int64_t>();
  result.tasks = answer.at("tasks").get<std::int64_t>();
  result.strikes = answer.at("strikes").get<std::int64_t>();
  result.mode = answer.at("mode").get<std::string>();
  result.skipped_tasks = answer.at("skipped_tasks").get<std::int64_t>();
  return result;
}

}  // namespace backup
