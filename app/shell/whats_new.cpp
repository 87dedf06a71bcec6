#include "shell/whats_new.h"

namespace release_notes {

std::optional<DueNotes> due_notes(store::Store&) { return std::nullopt; }

}  // namespace release_notes
