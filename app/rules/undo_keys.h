// How the undo keys are written for people: "⌘Z" on a Mac, "Ctrl+Z" elsewhere.
#pragma once

#include <string>

namespace undo_keys {

// The native text of Ctrl+Z.
std::string undo_keys();

}  // namespace undo_keys
