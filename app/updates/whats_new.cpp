/*
 * Works out whether release notes are owed to a library and collects them, passing a row of gates
 * that each end in nothing; marking the running version as seen changes what the next call finds.
 */
#include "updates/whats_new.h"

#include <exception>

#include "platform/display.h"
#include "shell/onboarding.h"
#include "system/identity.h"

namespace release_notes {

bool& show_offscreen() {
  static bool show = false;
  return show;
}

std::optional<DueNotes> due_notes(store::Store& store) {
  if (!show_offscreen() && !display::interactive()) return std::nullopt;
  std::optional<std::string> seen = store.get_meta(std::string(SEEN_KEY));
  bool fresh = false;
  try {
    fresh = store.is_pristine_starter();
  } catch (const std::exception&) {
    fresh = false;  // an unreadable library counts as one in use
  }
  if (!card_due(seen, fresh)) return std::nullopt;
  if (onboarding::due(store)) return std::nullopt;
  std::vector<ReleaseNote> notes = notes_since(seen);
  if (notes.empty()) return std::nullopt;
  // `seen` is moved only here, after card_due and notes_since have both read it.
  return DueNotes{std::move(notes), std::move(seen)};
}

void mark_seen(store::Store& store) { store.set_meta(std::string(SEEN_KEY), std::string(identity::VERSION)); }

}  // namespace release_notes
