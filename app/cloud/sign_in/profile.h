// The display name of the signed-in person and the account it belongs to, kept in the
// library's meta table so the greeting shows offline. The server's name always wins; the
// network side belongs to the cloud controller, which calls these.
#pragma once

#include <QString>

#include <string>
#include <string_view>

#include "cloud/limits.h"
#include "seam/store.h"

namespace profile {

inline constexpr std::string_view NAME_KEY = "profile_name";             // the name shown
inline constexpr std::string_view PENDING_KEY = "profile_name_pending";  // typed here, not yet on the server
inline constexpr std::string_view OWNER_KEY = "profile_user_id";         // the account both belong to
// The longest name in code points: the limit the account pages share (POSIX takes NAME_MAX).
inline constexpr int NAME_LIMIT = cloud::limits::NAME;

// The typed text as a name: white space collapsed to single spaces, 1..NAME_LIMIT code points; the
// empty text when it holds a hidden formatting character, a control other than tab and line
// breaks, a lone surrogate, or is empty or too long (never shortened).
QString clean_name(const QString& text);

// The stored values, "" when absent or empty. A failing store reaches the caller.
std::string name(store::Store& store);
std::string pending(store::Store& store);
std::string owner(store::Store& store);
// True when neither a name nor a pending name is kept.
bool needs_name(store::Store& store);

// A name typed here: pending first, then shown. `value` is stored unchanged.
void set_pending(store::Store& store, const std::string& value);
// The server's name: shown, and nothing is pending any more.
void apply_server_name(store::Store& store, const std::string& value);
// Records `user_id` as the owner. A name kept for another account is forgotten, and then the
// answer is true; a name kept before any owner was recorded becomes this account's.
bool claim(store::Store& store, const std::string& user_id);
// Forgets the name, the pending name and the owner (the account was deleted).
void clear(store::Store& store);

}  // namespace profile
