// The test backend's profile and terms objects over PostgREST's shape: the account's profile
// row, the newest required terms version, and the two procedures that store the name once and
// record an acceptance once, each run as the bearer's user under row-level security.
#pragma once

#include <optional>

#include "auth_service.h"
#include "request_log.h"

namespace test_backend {

class Gateway;

namespace profile_service {

// The answer to a profile or terms route; none for another request.
std::optional<auth_service::Reply> route(Gateway& gateway, const Request& request);

}  // namespace profile_service

}  // namespace test_backend
