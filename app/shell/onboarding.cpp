#include "shell/onboarding.h"

#include "system/diagnostics.h"

namespace onboarding {

namespace {
const std::string key_text(KEY);
}

Library library_of(store::Store& store) {
  return Library{[&store](const std::string& key) { return store.get_meta(key); },
                 [&store](const std::string& key, const std::string& value) { store.set_meta(key, value); },
                 [&store] { return store.is_pristine_starter(); }};
}

bool note_library_opened(const Library& library) {
  const std::optional<std::string> stored = library.get_meta(key_text);
  if (stored && (*stored == DONE || *stored == DUE)) return *stored == DUE;
  bool is_new = false;
  try {
    is_new = library.is_pristine_starter();
  } catch (...) {
    // A library that cannot say it is new is taken as one in use: nobody is asked twice.
    is_new = false;
  }
  library.set_meta(key_text, std::string(is_new ? DUE : DONE));
  diagnostics::logger("velora.onboarding")
      .info(std::string("onboarding: library is ") + (is_new ? "new, onboarding due" : "already in use"));
  return is_new;
}

bool note_library_opened(store::Store& store) { return note_library_opened(library_of(store)); }

bool due(const Library& library) {
  try {
    const std::optional<std::string> stored = library.get_meta(key_text);
    return stored && *stored == DUE;
  } catch (...) {
    return false;
  }
}

bool due(store::Store& store) { return due(library_of(store)); }

void mark_done(const Library& library) { library.set_meta(key_text, std::string(DONE)); }

void mark_done(store::Store& store) { mark_done(library_of(store)); }

}  // namespace onboarding
