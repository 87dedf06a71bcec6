#include "imports/page_data_reader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "core/base/json_fast_read.h"
#include "seam/corebridge_json_fast.h"

namespace imports {

namespace {

using corebridge::Json;
using simdjson::dom::element;
using simdjson::dom::element_type;

// What a section's item keeps: the members its row, the Link sheet and the page's decisions
// read, and of its task and linking import only what the row shows.
constexpr std::array<std::string_view, 13> ITEM_KEYS{"key",   "summary", "title",   "course",  "kind",
                                                     "due",   "state",   "task",    "moved_due", "renamed",
                                                     "description_changed", "missing", "linked_by"};
constexpr std::array<std::string_view, 4> TASK_KEYS{"id", "title", "due_at", "completed"};
constexpr std::array<std::string_view, 2> LINKED_BY_KEYS{"id", "name"};
constexpr std::array<std::string_view, 4> SECTIONS{"new", "linked", "elsewhere", "ignored"};

// The members kept of an item's member `key` when it is an object; none: kept whole.
std::optional<std::span<const std::string_view>> inner_keys(std::string_view key) {
  if (key == "task") return std::span<const std::string_view>(TASK_KEYS);
  if (key == "linked_by") return std::span<const std::string_view>(LINKED_BY_KEYS);
  return std::nullopt;
}

bool kept(std::span<const std::string_view> keys, std::string_view key) {
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// An item's null and false members are left out: the page reads a missing member as either.
bool empty_value(const Json& v) { return v.is_null() || (v.is_boolean() && !v.get<bool>()); }
bool empty_value(element e) {
  return e.type() == element_type::NULL_VALUE || (e.type() == element_type::BOOL && !e.get_bool().value_unsafe());
}

// ---- the careful path: the whole tree read, then cut ---------------------------------------

Json cut_object(Json& whole, std::span<const std::string_view> keys) {
  if (!whole.is_object()) return std::move(whole);
  Json out = Json::object();
  for (auto& [key, value] : whole.items()) {
    if (!kept(keys, key) || empty_value(value)) continue;
    const auto inner = inner_keys(key);
    out[key] = inner ? cut_object(value, *inner) : std::move(value);
  }
  return out;
}

Json cut_page(Json whole) {
  if (!whole.is_object()) return whole;
  for (std::string_view section : SECTIONS) {
    const auto it = whole.find(std::string(section));
    if (it == whole.end() || !it->is_array()) continue;
    for (Json& item : *it) item = cut_object(item, ITEM_KEYS);
  }
  return whole;
}

// ---- the fast path: only the kept members built --------------------------------------------

class Builder {
 public:
  explicit Builder(orvane::FastDocument& doc) : doc_(doc) {}

  // False when the careful reader must decide.
  bool page(element root, Json& out) {
    if (root.type() != element_type::OBJECT) return false;
    out = Json::object();
    const simdjson::dom::object members = root.get_object().value_unsafe();
    for (auto field : members) {
      // A repeated key keeps its first place and its last value, as the careful reader does.
      Json& value = out[std::string(field.key)];
      if (kept(SECTIONS, field.key) && field.value.type() == element_type::ARRAY) {
        value = Json::array();
        auto& items = *value.get_ptr<Json::array_t*>();
        simdjson::dom::array list = field.value.get_array().value_unsafe();
        items.reserve(list.size());
        for (element item : list)
          if (!object(item, ITEM_KEYS, items.emplace_back())) return false;
      } else if (!whole(field.value, value)) {
        return false;
      }
    }
    return true;
  }

 private:
  bool object(element e, std::span<const std::string_view> keys, Json& out) {
    if (e.type() != element_type::OBJECT) return whole(e, out);
    out = Json::object();
    const simdjson::dom::object members = e.get_object().value_unsafe();
    for (auto field : members) {
      if (!kept(keys, field.key) || empty_value(field.value)) continue;
      Json& value = out[std::string(field.key)];
      const auto inner = inner_keys(field.key);
      if (!(inner ? object(field.value, *inner, value) : whole(field.value, value))) return false;
    }
    return true;
  }

  // A kept value as the careful reader gives it: texts, numbers and the like built here, the
  // rare array or object (the page's own small members) read again from its text.
  bool whole(element e, Json& out) {
    switch (e.type()) {
      case element_type::STRING: out = std::string(e.get_string().value_unsafe()); return true;
      case element_type::BOOL: out = e.get_bool().value_unsafe(); return true;
      case element_type::NULL_VALUE: out = nullptr; return true;
      case element_type::INT64: {
        const std::int64_t i = e.get_int64().value_unsafe();
        if (i == 0 && doc_.has_minus_zero()) return false;  // the careful reader keeps "-0" signed
        // Whole numbers without a sign read as unsigned, as everywhere else.
        if (i >= 0) out = static_cast<std::uint64_t>(i);
        else out = i;
        return true;
      }
      case element_type::UINT64: out = e.get_uint64().value_unsafe(); return true;
      case element_type::DOUBLE: out = e.get_double().value_unsafe(); return true;
      case element_type::ARRAY:
      case element_type::OBJECT: {
        std::optional<Json> read = corebridge::json_loads_fast(simdjson::minify(e));
        if (!read) return false;
        out = std::move(*read);
        return true;
      }
    }
    return false;
  }

  orvane::FastDocument& doc_;
};

}  // namespace

Json read_page_data(std::string_view text) {
  thread_local orvane::FastDocument doc;
  Json out;
  if (doc.parse(text) && Builder(doc).page(doc.root(), out)) return out;
  return cut_page(corebridge::json_loads(text));
}

}  // namespace imports
