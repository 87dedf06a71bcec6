// A reader that keeps every list and task (the window) takes in what changed rather than
// reading everything after each change: the whole listing once, with the change log's number it
// was read at and each task's place in the listing's order, then the rows written after a number.
#pragma once

#include <cstdint>

#include "core/base/command_spec.h"

namespace orvane {

// "listing.keyed" {"above"}: {"at", "genres", "places", "tasks"}, read in one transaction at the
// change log's number "at"; with "above" (the number of the listing the reader held), a mark is
// logged first where the log stands at or below it, so every reading a reader takes is named by a
// number of its own (a file put back, a log that started again).
// "changes.since" {"after", "leave_merges"}: {"at", "whole", "genres", "gone", "places", "tasks"}:
// the lists when any changed (else null), the live tasks written after "after" in the listing's
// order with their places, and the ids of those no longer live; "whole" true (and nothing else)
// when the log no longer reaches back that far or holds too much: the reader then reads the
// whole listing again. A reader that says "leave_merges" leaves the rows of a long write (a
// sync's merge) out while one is under way in this process and until the object that ran it
// goes or writes again, with the lists it added or revived, and reads nothing past a long
// write's end meanwhile ("merges_left" says when rows were left); its first reading after reads
// on from where it began leaving them (unless its number is past that write's end already), so
// the long write's rows and everything written beside them come in then, however it ended.
// "places" is null when the rows' keys need SQLite's own ordering. Both write "tasks" last, so a
// reader can find the large array at the end of the text.
CommandTable listing_changes_command_table();

// Whether a reader behind by this many logged rows reads the whole listing rather than the
// change: a write that logs more (a first sync's merge) is best handed over as a whole listing.
bool changes_read_whole(std::uint64_t rows_behind);

}  // namespace orvane
