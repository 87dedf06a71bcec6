// The test backend's REST side of sync, as the hosted PostgREST serves it: upserts into the
// account's sync tables (each followed by the realtime ping naming the pushing device), pages
// of rows after a change stamp, the rows of one stamp ordered by their key, and the lists probe.
// Every request runs as its bearer's account under row-level security.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "request_log.h"

namespace test_backend {

class Gateway;

namespace sync_service {

struct Reply {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

// The answer to a request on a sync table; none for any other request.
std::optional<Reply> route(Gateway& gateway, const Request& request);

}  // namespace sync_service

}  // namespace test_backend
