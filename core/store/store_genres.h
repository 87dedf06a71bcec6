// Lists: the starter lists every new library gets, the list rows and records, soft deletion,
// and the list commands of the store.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/json_io.h"
#include "core/store/library.h"
#include "core/base/reply.h"
#include "core/base/result.h"
#include "core/base/sql.h"

namespace orvane {

inline constexpr std::string_view kStarterListNamespace = "6f1c2b0e-4d3a-5c7e-9a11-4b1a5d0c2e77";

struct StarterList {
  std::string_view key;
  std::string_view name;
  std::string_view color;
};
// Ids follow the key, not the shown name, so every library makes the same two rows.
inline constexpr StarterList kStarterLists[] = {
    {"Personal", "Personal", "#FFB74D"},
    {"Work", "School", "#4A9FFF"},
};

// The failure of an edit of a list that is not there (any more).
inline constexpr std::string_view kListGoneMessage = "That list no longer exists";

// Set by a first sync that will drop the starter lists at its end, until it has.
inline constexpr std::string_view kStarterDiscardKey = "sync_discard_starter";

std::string db_starter_list_id(std::string_view key);
std::vector<std::string> db_starter_list_ids();
Status store_insert_genre_row(Connection& conn, std::string_view id, std::string_view name, std::string_view color,
                              std::int64_t sort_order);
Status db_create_starter_lists(Connection& conn);
Status db_ensure_lists(Connection& conn);
// Every live list, as the listing of lists answers them.
Result<Json> store_genres_listing(Connection& conn);

// Soft-deletes the live rows of genres, tasks or strikes that meet a fixed condition with one
// parameter; any other table is refused. The condition is always a literal of the caller.
Status store_soft_delete_where(Connection& conn, std::string_view table, std::string_view condition,
                               const SqlValue& parameter);
Status store_renumber_genres(Connection& conn, const std::vector<std::string>& ids);
// The "ids" argument: absent or null is empty; otherwise a list of texts.
Result<std::vector<std::string>> args_id_list(const Json& args);

Result<Reply> cmd_genres(Library& lib, const Json& args);
Result<Reply> cmd_genre(Library& lib, const Json& args);
Result<Reply> cmd_add_genre(Library& lib, const Json& args);
Result<Reply> cmd_update_genre(Library& lib, const Json& args);
Result<Reply> cmd_delete_genre(Library& lib, const Json& args);
Result<Reply> cmd_reorder_genres(Library& lib, const Json& args);
Result<Reply> cmd_set_genre_window(Library& lib, const Json& args);
Result<Reply> cmd_upsert_genre(Library& lib, const Json& args);
Result<Reply> cmd_tombstone_everything(Library& lib, const Json& args);

}  // namespace orvane
