// How the Store reads the core's answers: records, whole numbers, labels. Null (or an empty
// object) means "nothing".
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "seam/corebridge.h"

namespace store_core::answers {

// A single-record answer: nothing for null or an empty object.
inline bool is_none(const corebridge::Json& v) { return v.is_null() || (v.is_object() && v.empty()); }

inline std::optional<models::Task> task_or_none(const corebridge::Json& v) {
  if (is_none(v)) return std::nullopt;
  return corebridge::task_from_dict(v);
}

inline std::optional<models::Genre> genre_or_none(const corebridge::Json& v) {
  if (is_none(v)) return std::nullopt;
  return corebridge::genre_from_dict(v);
}

inline std::vector<models::Task> task_list(const corebridge::Json& v) { return corebridge::task_list_from_value(v); }

// A text answer (possibly empty), or nothing for null.
inline std::optional<std::string> text_or_none(const corebridge::Json& v) {
  if (v.is_null()) return std::nullopt;
  if (!v.is_string()) throw orvane_core::TypeError(ORVANE_ERR_TYPE, "expected a text answer, got " + v.dump());
  return v.get<std::string>();
}

inline corebridge::Json text_list(const std::vector<std::string>& ids) {
  corebridge::Json out = corebridge::Json::array();
  for (const auto& id : ids) out.push_back(id);
  return out;
}

}  // namespace store_core::answers
