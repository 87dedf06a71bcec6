// What the quick-add composer declares at its own level: the source of a new task's default
// effort. It gives 30 minutes until the application object installs the library's reader,
// once, after its Store is open and before any window is built.
#pragma once

#include <functional>

namespace composer {

// Always 30: the effort of a composer that runs before anything is installed.
int _thirty();

// Called when a composer is built, opens with an empty title, and collapses.
extern std::function<int()> default_minutes_source;

// Makes the hook read the library's "default_minutes" afresh at every call.
void install_default_minutes();

}  // namespace composer
