/*
 * Answers the library-level commands by exact name from a constant table, working on meta through
 * lib.conn. The device id also lives in meta and is made on first request. The test command has a
 * dispatcher of its own, which replaces lib.id_queue.
 */
#include "lib_commands.h"

#include "args.h"
#include "meta.h"
#include "schema.h"

namespace orvane {

namespace {

Result<Reply> cmd_get_meta(Library& lib, const Json& args) {
  ORV_ASSIGN(std::string key, args_str(args, "key"));
  ORV_ASSIGN(auto value, meta_get(lib.conn, key));
  // A stored value wins over 'default', and with neither the answer is null.
  if (value) return Reply(Json(*value));
  const Json* fallback = json_get_member(args, "default");
  return Reply(fallback ? *fallback : Json());
}

Result<Reply> cmd_set_meta(Library& lib, const Json& args) {
  ORV_ASSIGN(std::string key, args_str(args, "key"));
  // A missing 'value' is not refused here but reaches meta_set as an empty optional.
  ORV_TRY(meta_set(lib.conn, key, args_opt_str(args, "value")));
  return Reply();
}

Result<Reply> cmd_device_id(Library& lib, const Json&) {
  ORV_ASSIGN(std::string id, db_device_id(lib));
  return Reply(Json(id));
}

Result<Reply> cmd_schema_version(Library&, const Json&) { return Reply(Json(kSchemaVersion)); }

using Handler = Result<Reply> (*)(Library&, const Json&);
struct Command {
  std::string_view name;
  Handler handler;
};

constexpr Command kLibraryCommands[] = {
    {"device_id", cmd_device_id},
    {"schema_version", cmd_schema_version},
    {"get_meta", cmd_get_meta},
    {"set_meta", cmd_set_meta},
};

}  // namespace

Result<std::string> db_device_id(Library& lib) {
  ORV_ASSIGN(auto stored, meta_get(lib.conn, "device_id"));
  // An empty stored id counts as missing and is replaced.
  if (stored && !stored->empty()) return *stored;
  std::string id = uuid_v4_random();
  // The new id is returned only after it has been written; a failed write gives an error instead
  // of an id that the next call would not repeat.
  ORV_TRY(meta_set(lib.conn, "device_id", id));
  return id;
}

TableOutcome lib_library_dispatch(Library& lib, std::string_view method, const Json& args) {
  for (const auto& c : kLibraryCommands)
    if (c.name == method) return c.handler(lib, args);
  return std::nullopt;
}

TableOutcome lib_test_dispatch(Library& lib, std::string_view method, const Json& args) {
  if (method != "test.set_ids") return std::nullopt;
  std::deque<std::string> ids;
  if (const Json* list = json_get_present(args, "ids"); list && list->is_array())
    for (const auto& e : *list)
      if (e.is_string()) ids.push_back(e.get<std::string>());
  // The whole queue is replaced, so unused ids are dropped, and a missing or non-array 'ids'
  // empties it. Elements that are not strings are skipped: ["a", 1, "b"] queues "a" and "b".
  lib.id_queue = std::move(ids);
  return Result<Reply>(Reply());
}

}  // namespace orvane
