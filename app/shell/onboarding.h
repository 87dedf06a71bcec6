// Whether the set-up sheet is due for a library: decided once, when the library is first
// opened, and kept in its meta table under a key that never syncs.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "seam/store.h"

namespace onboarding {

inline constexpr std::string_view KEY = "onboarding_done";
inline constexpr std::string_view DONE = "1";
inline constexpr std::string_view DUE = "0";

// What the flag needs of a library; the Store's own form is below.
struct Library {
  std::function<std::optional<std::string>(const std::string& key)> get_meta;
  std::function<void(const std::string& key, const std::string& value)> set_meta;
  std::function<bool()> is_pristine_starter;
};
Library library_of(store::Store& store);

// Decides an undecided flag ("0" for a pristine starter library, "1" otherwise; a failing
// check counts as in use) and answers whether onboarding is due. Meta errors reach the caller.
bool note_library_opened(const Library& library);
bool note_library_opened(store::Store& store);
// True exactly for a stored "0"; false when the read fails.
bool due(const Library& library);
bool due(store::Store& store);
void mark_done(const Library& library);
void mark_done(store::Store& store);

}  // namespace onboarding
