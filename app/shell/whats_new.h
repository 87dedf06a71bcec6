// What's new: the meta key that records the version whose notes count as seen, and what is
// due on a library. No release notes ship yet, so nothing is ever due.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "seam/store.h"

namespace release_notes {

inline constexpr std::string_view SEEN_KEY = "whats_new_seen";

struct Release {
  std::string version;
  std::vector<std::string> notes;
};

struct DueNotes {
  std::vector<Release> releases;         // newest first
  std::optional<std::string> last_seen;  // nothing when none was recorded
};

// The releases newer than the one seen on `store`, or nothing when What's new is not due.
std::optional<DueNotes> due_notes(store::Store& store);
// Records the running version as seen on `store` (a plain meta write, no signal): the one
// writer of SEEN_KEY.
void mark_seen(store::Store& store);

}  // namespace release_notes
