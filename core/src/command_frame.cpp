/*
 * Takes a method name and JSON argument text through a size check, parsing, table lookup and
 * writing of the result. lib_call works on a library and hands back events with the text;
 * lib_call_pure reaches only the pure tables. In both, a step that fails ends the call with its
 * error.
 */
#include "command_frame.h"

#include "analytics_from_text.h"
#include "backup_commands.h"
#include "feeds_dispatch.h"
#include "lib_commands.h"
#include "pure_dispatch.h"
#include "safety_commands.h"
#include "store_dispatch.h"
#include "sync_commands.h"

namespace orvane {

Result<Reply> lib_call_dispatch(Library& lib, std::string_view method, const Json& args) {
  using Table = TableOutcome (*)(Library&, std::string_view, const Json&);
  // The order is the search order: the first table that knows the name answers.
  static constexpr Table kTables[] = {lib_library_dispatch, store_dispatch,          sync_dispatch,
                                      backup_dispatch,      safety_library_dispatch, feeds_dispatch};
  for (Table table : kTables)
    if (auto outcome = table(lib, method, args)) return std::move(*outcome);
  // The outcome has two layers: an empty optional means the name is unknown here, while a filled
  // one may still hold an error, which must be returned rather than passed over for the next
  // table.
  if (auto pure = lib_call_pure_dispatch(method, args)) {
    if (!pure->ok()) return std::move(*pure).error();
    return Reply(std::move(*pure).value());
  }
  if (auto outcome = lib_test_dispatch(lib, method, args)) return std::move(*outcome);
  return core_error_unknown_method(std::string(method));
}

Result<CallOutput> lib_call(Library& lib, std::string_view method, std::string_view args_json) {
  // Runs before the parse, so a text it refuses costs no Json tree.
  ORV_TRY(backup_args_size_check(method, args_json.size()));
  ORV_ASSIGN(Json args, json_read_args(args_json));
  ORV_ASSIGN(Reply reply, lib_call_dispatch(lib, method, args));
  CallOutput out;
  // Text already in the reply goes out as it is; the value is written as JSON only without it.
  out.result = reply.text ? std::move(*reply.text) : json_write(reply.value);
  out.events = std::move(reply.events);
  return out;
}

Result<std::string> lib_call_pure(std::string_view method, std::string_view args_json) {
  ORV_TRY(backup_args_size_check(method, args_json.size()));
  // The task-list commands skip the Json tree of their tasks when the text allows.
  if (auto fast = analytics_text_from_text(method, args_json)) return std::move(*fast);
  ORV_ASSIGN(Json args, json_read_args(args_json));
  auto outcome = lib_call_pure_dispatch(method, args);
  if (!outcome) return core_error_unknown_method(std::string(method));
  if (!outcome->ok()) return std::move(*outcome).error();
  return json_write(outcome->value());
}

}  // namespace orvane
