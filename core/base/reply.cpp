/*
 * Collects a reply's events by a linear search before each append, so a repeated event keeps its
 * first place.
 */
#include "core/base/reply.h"

#include <algorithm>

namespace orvane {

void reply_emit_one(Reply& reply, std::string_view event) {
  if (std::find(reply.events.begin(), reply.events.end(), event) == reply.events.end())
    reply.events.emplace_back(event);
}

Reply& reply_emit(Reply& reply, std::initializer_list<std::string_view> events) {
  for (auto e : events) reply_emit_one(reply, e);
  return reply;
}

}  // namespace orvane
