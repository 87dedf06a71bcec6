#include "shell/backup.h"

#include "shell/file_io.h"
#include "shell/limited_json.h"
#include "system/identity.h"

namespace backup {

namespace {

Json version_args() {
  return Json{{"now", corebridge::now_arg()}, {"app_version", std::string(identity::VERSION)}};
}

template <std::size_t N>
Json pick(const Json& src, const std::array<std::string_view, N>& keys) {
  Json out = Json::object();
  for (std::string_view key : keys) {
    const auto found = src.find(std::string(key));
    if (found != src.end()) out[std::string(key)] = *found;
  }
  return out;
}

const Json& required(const Json& src, const char* key) {
  const auto found = src.find(key);
  if (found == src.end()) throw orvane_core::KeyError(ORVANE_ERR_KEY, key);
  return *found;
}

// Null, false, zero and the empty text, array and object.
bool false_like(const Json& value) {
  if (value.is_null()) return true;
  if (value.is_boolean()) return !value.get<bool>();
  if (value.is_number()) return value.get<double>() == 0.0;
  // The library's empty() answers false for every text, "" among them.
  if (value.is_string()) return value.get_ref<const std::string&>().empty();
  if (value.is_array() || value.is_object()) return value.empty();
  return false;
}

// The member as an array; absent or false-like is empty; nothing when it is something else.
const Json* array_or_empty(const Json& owner, const char* key) {
  static const Json empty = Json::array();
  const auto found = owner.find(key);
  if (found == owner.end() || false_like(*found)) return &empty;
  return found->is_array() ? &*found : nullptr;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool valid_utf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    const unsigned char c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    int more = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) more = 1;
    else if (c >= 0xE0 && c <= 0xEF) {
      more = 2;
      if (c == 0xE0) low = 0xA0;
      if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      more = 3;
      if (c == 0xF0) low = 0x90;
      if (c == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (end - p <= more) return false;
    if (p[1] < low || p[1] > high) return false;
    for (int i = 2; i <= more; ++i)
      if (p[i] < 0x80 || p[i] > 0xBF) return false;
    p += more + 1;
  }
  return true;
}

}  // namespace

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
  const std::string text = kind == "markdown" ? export_markdown(store) : export_json_text(store);
  file_io::write_replacing(path, text);
  return path;
}

std::string default_export_name(std::string_view kind) {
  return corebridge::call_pure("backup.default_export_name", Json{{"kind", std::string(kind)}, {"now", corebridge::now_arg()}})
      .get<std::string>();
}

Json load_backup(const std::filesystem::path& path, std::size_t max_bytes) {
  const std::string raw = file_io::read_limited(path, max_bytes);
  if (raw.size() > max_bytes) throw orvane_core::ValueError(ORVANE_ERR_VALUE, std::string(TOO_LARGE));
  if (!valid_utf8(raw)) throw orvane_core::ValueError(ORVANE_ERR_VALUE, std::string(NOT_UTF8));
  // The mark stays the first character of the text, which no JSON begins with; nlohmann's reader
  // would skip it.
  if (raw.starts_with("\xEF\xBB\xBF")) throw limited_json::ParseError(std::string(BYTE_ORDER_MARK));
  Json data = limited_json::parse<Json>(raw, MAX_DEPTH);
  // Written once as text rather than copied into an argument object: a backup can be 200 MB.
  corebridge::call_pure_text("backup.validate", "{\"data\": " + corebridge::json_dumps_safe(data) + "}");
  return data;
}

Counts check_lists(const Json& data) {
  const auto bad = [] { return orvane_core::ValueError(ORVANE_ERR_VALUE, std::string(BAD_SHAPE)); };
  if (!data.is_object()) throw bad();
  const Json* lists = array_or_empty(data, "lists");
  if (!lists) throw bad();
  Counts counts;
  for (const Json& entry : *lists) {
    if (!entry.is_object()) throw bad();
    const Json* tasks = array_or_empty(entry, "tasks");
    if (!tasks) throw bad();
    ++counts.lists;
    counts.tasks += static_cast<std::int64_t>(tasks->size());
  }
  return counts;
}

ImportResult import_backup(store::Store& store, Json data, std::string_view mode) {
  if (mode != "replace" && mode != "merge")
    throw orvane_core::ValueError(ORVANE_ERR_VALUE, "mode must be replace or merge");
  Json answer;
  store.undo_group("Import backup", [&] {
    Json args = Json::object();
    args["data"] = std::move(data);
    args["mode"] = std::string(mode);
    args["now"] = corebridge::now_arg();
    // The store fires the signals the core reported, in order, while the group is open.
    answer = store._call("backup.import", args);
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
