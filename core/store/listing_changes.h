// A reader that keeps every list and task (the window) takes in what changed rather than
// reading everything after each change: the whole listing once, with the journal's number it was
// read at and each task's place in the listing's order, then the rows written after a number.
#pragma once

#include "core/base/command_spec.h"

namespace orvane {

// "listing.keyed": {"at", "genres", "places", "tasks"}, read in one transaction at the number
// "at" of the file's journal (no writer of this process commits between the two).
// "changes.since" {"after"}: {"at", "whole", "genres", "gone", "places", "tasks"}: the lists when
// any changed (else null), the live tasks written after "after" in the listing's order with their
// places, and the ids of those no longer live; "whole" true (and nothing else) when the journal
// does not reach back that far, holds too much, or a writer it cannot see (another program)
// changed the file: the reader then reads the whole listing again. "places" is null when the
// rows' keys need SQLite's own ordering. Both write "tasks" last, so a reader can find the
// large array at the end of the text.
CommandTable listing_changes_command_table();

}  // namespace orvane
