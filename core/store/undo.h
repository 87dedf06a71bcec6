// Undo and redo: recording labelled steps over lists, tasks, strikes and links, and writing
// them back through ordinary statements so the change-tracking triggers see every restore.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "core/base/json_io.h"
#include "core/store/library.h"
#include "core/base/reply.h"
#include "core/base/result.h"
#include "core/store/undo_state.h"

namespace orvane {

bool sqlvalue_equal(const SqlValue& a, const SqlValue& b);
// The same test against a value where SQLite holds it (a column of a stepped statement), so a
// row is compared without being copied out.
bool sqlvalue_equal_stored(const SqlValue& a, sqlite3_value* b);

// Opens a step (or only deepens an open group). Changes are watched on the library's
// connection from here on.
Status undo_step_begin(Library& lib, std::string label);
// Closes one level; at the outermost level answers the step made of the rows that differ
// since the step opened, or nothing when none differ. The step is not pushed.
Result<std::optional<UndoStep>> undo_step_finish(Library& lib);
// Drops the open step and the group depth (a failed command frame).
void undo_step_discard(Library& lib);
// Pushes a recorded step: at most 100 are kept, and the redo stack is emptied.
void undo_push_step(UndoState& state, UndoStep step);
// Watches the library's current connection while a step is open (after a reopen, too).
void undo_track_connection(Library& lib);
// Before the file is handed over inside an open group: keeps every row as it is now, since the
// watch cannot see what another connection writes. Nothing when no group is open or the
// connection holds no library tables (already released).
void undo_note_hand_over(Library& lib);
void undo_clear_stacks(UndoState& state);

using UndoTables = std::array<UndoTable, 4>;
// The current state of every row the step touches.
Result<UndoTables> undo_capture_inverse(Connection& conn, const UndoTables& step);
// Rows a merge wrote after a step began, which writing the step back leaves as pulled: the
// other device's newer edit must not be reverted to what this one had before.
struct PulledSince {
  const FileTurns* turns = nullptr;
  std::uint64_t turn = 0;
  bool holds(std::string_view table, const std::string& id) const {
    return turns && turns->pulled_in(table, id) > turn;
  }
};
Status undo_apply_step(Connection& conn, const UndoTables& step, const PulledSince& pulled = {});

Result<Reply> store_undo(Library& lib);
Result<Reply> store_redo(Library& lib);

}  // namespace orvane
