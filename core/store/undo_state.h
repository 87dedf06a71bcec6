// The undo and redo history a library keeps in memory.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/base/sql.h"

namespace orvane {

// The tables undo covers, in the order steps are written back.
inline constexpr std::array<const char*, 4> kUndoTables = {"genres", "tasks", "strikes", "feed_links"};
inline constexpr std::size_t kUndoMaxSteps = 100;

using UndoRow = std::vector<SqlValue>;

// The rows of one table that a step touches: rows to put back whole, ids to tombstone.
struct UndoTable {
  std::vector<std::string> columns;
  std::vector<UndoRow> rows;
  std::vector<std::string> removed_ids;
  bool empty() const { return rows.empty() && removed_ids.empty(); }
};

struct UndoStep {
  std::string label;
  std::array<UndoTable, 4> tables;
  // The number of the file's turn in which the step began: rows a merge wrote in a later turn
  // are left as pulled when it is written back.
  std::uint64_t from_turn = 0;
};

// The step being recorded: for every row touched since it opened, the row as it was then
// (nothing when the row did not exist). Only touched rows are kept, never whole tables.
// The undo tables' columns, in their order.
using UndoColumns = std::array<std::vector<std::string>, 4>;

struct UndoOpenStep {
  std::string label;
  // Shared with the state's copy: a step copies out only the columns of tables it touched.
  std::shared_ptr<const UndoColumns> columns;
  std::array<int, 4> id_column{};
  std::array<std::map<std::string, std::optional<UndoRow>>, 4> originals;
  // Set at the first hand-over of the file: originals then hold every row, so the close also
  // sees rows that another connection changed or added while the core held none.
  bool whole_tables = false;
  std::uint64_t from_turn = 0;
};

// Oldest first. A deque drops the oldest step at the cap without moving the hundred others.
using UndoStack = std::deque<UndoStep>;

struct UndoState {
  UndoStack undo_stack;
  UndoStack redo_stack;
  std::optional<UndoOpenStep> open;
  int depth = 0;
  // The undo tables' columns as this connection's schema has them, read on the first step
  // rather than on every command; forgotten when the connection is swapped.
  std::shared_ptr<const UndoColumns> table_columns;
  // A label the running command chose from the row it read, so the row is not read twice.
  std::optional<std::string> command_label;
};

}  // namespace orvane
