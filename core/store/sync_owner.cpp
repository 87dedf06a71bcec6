/*
 * Works out the owning account id from two meta keys and stores one of them; an empty stored value
 * counts as absent.
 */
#include "core/store/sync_owner.h"

#include "core/store/lib_commands.h"
#include "core/store/meta.h"

namespace orvane {

Result<std::optional<std::string>> sync_library_owner(Connection& conn) {
  ORV_ASSIGN(auto linked, meta_get(conn, "sync_user_id"));
  if (linked && !linked->empty()) return linked;
  ORV_ASSIGN(bool pristine, db_is_pristine_starter(conn));
  // Tested before the signed-in id, so a pristine starter has no owner even when someone signed
  // in.
  if (pristine) return std::optional<std::string>();
  ORV_ASSIGN(auto signed_in, meta_get(conn, "sync_signed_in_user_id"));
  if (signed_in && !signed_in->empty()) return signed_in;
  return std::optional<std::string>();
}

Status sync_check_user_id(Connection& conn, std::string_view user_id) {
  if (user_id.empty()) return core_error_bad_arguments("user_id must not be empty");
  return meta_set(conn, "sync_signed_in_user_id", std::string(user_id));
}

}  // namespace orvane
