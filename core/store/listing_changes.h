// A reader that keeps every list and task (the window) takes in what changed rather than
// reading everything after each change: the whole listing once, with the change log's number it
// was read at and each task's place in the listing's order, then the rows written after a number.
#pragma once

#include <cstdint>

#include "core/base/command_spec.h"

namespace orvane {

// "listing.keyed": {"at", "genres", "places", "tasks"}, read in one transaction at the change
// log's number "at".
// "changes.since" {"after", "leave_merges"}: {"at", "whole", "genres", "gone", "places", "tasks"}:
// the lists when any changed (else null), the live tasks written after "after" in the listing's
// order with their places, and the ids of those no longer live; "whole" true (and nothing else)
// when the log no longer reaches back that far or holds too much: the reader then reads the
// whole listing again. With "leave_merges", the rows of long writes (a sync's merge) are left
// out, with the lists they added or revived since the reader began leaving them, and
// "merges_left" says when some were: the reader takes them in by reading again without it from
// where it began. "places" is null when the rows' keys need SQLite's own ordering. Both write
// "tasks" last, so a reader can find the large array at the end of the text. A reader leaving
// long writes out reads nothing past one's end: the listing read after it is named above.
// "changes.mark" {"above"}: {"at"}: logs a mark numbered past "above" and the newest row, for a
// reader whose listing changed while the log stood (read again from further back, or another
// file at the path): it names the listing by that number.
CommandTable listing_changes_command_table();

// Whether a reader behind by this many logged rows reads the whole listing rather than the
// change: a write that logs more (a first sync's merge) is best handed over as a whole listing.
bool changes_read_whole(std::uint64_t rows_behind);

}  // namespace orvane
