// Building a Json value through the calls of JsonTextWriter, so one record writer serves both
// a result written straight to text and a value that goes into a larger tree.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/json_io.h"

namespace orvane {

class JsonTreeWriter {
 public:
  Json take() { return std::move(root_); }

  void begin_object() { open(Json::object()); }
  void end_object() { open_.pop_back(); }
  void begin_array() { open(Json::array()); }
  void end_array() { open_.pop_back(); }
  void reserve(std::size_t) {}

  void key(std::string_view k) { key_.assign(k); }
  void value(std::string_view s) { put(Json(std::string(s))); }
  void value(const char* s) { value(std::string_view(s)); }
  void value(bool b) { put(Json(b)); }
  void value(std::int64_t i) { put(Json(i)); }
  void value(std::uint64_t u) { put(Json(u)); }
  void null() { put(Json()); }

 private:
  // The place of the new value: the root, the end of the open array, or the pending key of the
  // open object. Only the innermost open container changes, so the pointers held stay valid.
  Json* put(Json v) {
    if (open_.empty()) {
      root_ = std::move(v);
      return &root_;
    }
    Json& top = *open_.back();
    if (top.is_array()) {
      auto& items = *top.get_ptr<Json::array_t*>();
      items.push_back(std::move(v));
      return &items.back();
    }
    auto& members = *top.get_ptr<Json::object_t*>();
    return &members.insert_or_assign(key_, std::move(v)).first->second;
  }
  void open(Json container) { open_.push_back(put(std::move(container))); }

  Json root_;
  std::vector<Json*> open_;
  std::string key_;
};

}  // namespace orvane
