/*
 * Reports nothing as due without reading the store, while marking still writes the running
 * version.
 */
#include "shell/whats_new.h"

#include "system/identity.h"

namespace release_notes {

std::optional<DueNotes> due_notes(store::Store&) { return std::nullopt; }

void mark_seen(store::Store& store) { store.set_meta(std::string(SEEN_KEY), std::string(identity::VERSION)); }

}  // namespace release_notes
