// Whose library this is: the linked account, or the account that signed in on it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/base/result.h"
#include "core/base/sql.h"

namespace orvane {

// The linked account; else none for a pristine starter library; else the signed-in account.
Result<std::optional<std::string>> sync_library_owner(Connection& conn);
// Records the signed-in account; an empty id is refused.
Status sync_check_user_id(Connection& conn, std::string_view user_id);

}  // namespace orvane
