// What's new after an update: whether it is due on the open library and with which notes, and
// the mark that it was seen. No widget needed: the application object and the gate ask here.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "seam/store.h"
#include "updates/release_notes.h"

namespace release_notes {

struct DueNotes {
  std::vector<ReleaseNote> releases;     // newest first, never empty
  std::optional<std::string> last_seen;  // as stored; nothing when none was recorded
  bool operator==(const DueNotes& other) const = default;
};

// When true, due_notes decides on a headless platform too (tests); false by default.
bool& show_offscreen();

// The releases to show on `store`, or nothing when What's new is not due: never on a headless
// platform (the store is not read then), nor while onboarding is due.
std::optional<DueNotes> due_notes(store::Store& store);
// Records the running version as seen on `store` (a plain meta write, no signal): the one
// writer of SEEN_KEY.
void mark_seen(store::Store& store);

}  // namespace release_notes
