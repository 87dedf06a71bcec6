// Ids: random UUIDs (version 4, tests can queue the next ones) and name-based ones (version 5).
#pragma once

#include <deque>
#include <string>
#include <string_view>

namespace orvane {

std::string uuid_v4_text(std::deque<std::string>& id_queue);
std::string uuid_v4_random();
std::string uuid_v5_text(std::string_view namespace_uuid, std::string_view name);

}  // namespace orvane
