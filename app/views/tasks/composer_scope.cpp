/*
 * Starts with a constant source and lets one call swap in a live prefs lookup.
 */
#include "views/tasks/composer_scope.h"

#include "system/prefs.h"

namespace composer {

int _thirty() { return 30; }

std::function<int()> default_minutes_source = _thirty;

void install_default_minutes() {
  default_minutes_source = [] { return prefs::current_default_minutes(); };
}

}  // namespace composer
