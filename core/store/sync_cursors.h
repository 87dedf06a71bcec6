// The pull cursors kept in meta "sync_cursors", and their JSON text in the application's style.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <vector>

#include "core/base/json_io.h"
#include "core/base/result.h"
#include "core/base/sql.h"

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

// The new cursors an inbox brings: an object's members in name order, or [table, cursor] pairs
// in their own order (a repeated name keeps its first place and its last value).
Result<CursorList> sync_inbox_cursors(const Json& inbox);
// Each new cursor replaces the stored one of its name in place, or is appended.
void sync_merge_cursors(CursorList& stored, CursorList incoming);
// A command-protocol value as a cursor value.
JsonTree json_value_tree(const Json& value);

}  // namespace orvane
