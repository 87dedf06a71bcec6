// The application's copy of the starter lists a new library begins with. Their ids come from
// fixed keys, not names, so fresh installs that sign in to one account make the same rows and
// sync merges them. The core creates the rows from its own copy; the two must agree.
#pragma once

#include <array>
#include <set>
#include <string>
#include <string_view>

namespace seed_data {

struct StarterList {
  std::string_view key;  // what the id is made from; "School" keeps the key of its old name
  std::string_view name;
  std::string_view colour;
};

// In the order the core creates them (sort orders 0 and 1).
inline constexpr std::array<StarterList, 2> STARTER_LISTS = {{
    {"Personal", "Personal", "#FFB74D"},
    {"Work", "School", "#4A9FFF"},
}};

// The namespace of every starter list id: public and the same for all installs.
inline constexpr std::string_view NAMESPACE = "6f1c2b0e-4d3a-5c7e-9a11-4b1a5d0c2e77";

// The "data_pack" meta value of a library whose data is the user's own.
inline constexpr std::string_view USER_PACK = "user_v1";

// The version 5 UUID of "starter-list:" + `key` (unchanged) in NAMESPACE, lower case, no braces.
// Any key is accepted.
std::string starter_id(std::string_view key);

// The ids of both starter lists, made from their keys.
const std::set<std::string>& starter_ids();

}  // namespace seed_data
