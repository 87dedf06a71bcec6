// List rows: the starter lists every new library gets, and the insert-or-revive of one list.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "result.h"
#include "sql.h"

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

std::string db_starter_list_id(std::string_view key);
std::vector<std::string> db_starter_list_ids();
Status store_insert_genre_row(Connection& conn, std::string_view id, std::string_view name,
                              std::string_view color, std::int64_t sort_order);
Status db_create_starter_lists(Connection& conn);
Status db_ensure_lists(Connection& conn);

}  // namespace orvane
