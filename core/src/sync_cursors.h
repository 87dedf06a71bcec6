// The pull cursors kept in meta "sync_cursors", and their JSON text in the application's style.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <vector>

#include "result.h"
#include "sql.h"

namespace orvane {

// A value tree that keeps object member order and may hold non-finite doubles.
using JsonTree = nlohmann::ordered_json;
using CursorList = std::vector<std::pair<std::string, JsonTree>>;

// The stored cursors in text order; anything unreadable gives an empty list.
// Only a database error is reported.
Result<CursorList> sync_load_cursors(Connection& conn);
// The application's JSON dump style: ", " and ": " separators, \u escapes above U+007E,
// bare NaN / Infinity / -Infinity.
std::string sync_json_text(const JsonTree& value);
std::string sync_json_text(const CursorList& cursors);  // written as one object

}  // namespace orvane
