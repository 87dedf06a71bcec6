// Collect: the first phase, one core command that gathers what the library has not sent.
#include <stdexcept>
#include <string>
#include <utility>

#include "cloud/sync/engine.h"

namespace cloud::engine {

namespace {

[[noreturn]] void bad_answer(const std::string& what) {
  throw orvane_core::TypeError(ORVANE_ERR_TYPE, "sync.collect answered " + what);
}

// The reference points into `answer`, so that collect can move the member out of it. A missing
// member is a KeyError, apart from the TypeError for a wrong shape.
Json& member(Json& answer, const char* key) {
  auto it = answer.find(key);
  if (it == answer.end())
    throw orvane_core::KeyError(ORVANE_ERR_KEY, std::string("sync.collect answered no \"") + key + "\"");
  return *it;
}

std::vector<Json> take_list(Json& value, const std::string& what) {
  if (!value.is_array()) bad_answer(what + " that is not a list");
  // The check above keeps get_ptr from giving null. The move empties the array inside the answer,
  // so a list can be taken only once.
  return std::move(*value.get_ptr<Json::array_t*>());
}

// The lists of one member per table, moved out of the answer in the core's order.
TableLists take_tables(Json& value, const char* key) {
  if (!value.is_object()) bad_answer(std::string("\"") + key + "\" that is not an object");
  TableLists out;
  // Room for every table first: a list that grows copies the rows of each table it holds, its
  // keys being const.
  out.reserve(value.size());
  for (auto& [table, list] : *value.get_ptr<Json::object_t*>())
    out.emplace(table, take_list(list, std::string("\"") + key + "\" of " + table));
  return out;
}

}  // namespace

Outbox collect(store::Store& store, const std::string& user_id) {
  corebridge::CoreHandle* core = _core_handle(store);
  if (!core) throw std::runtime_error("sync needs the core library");
  return _collect_core(store, *core, user_id);
}

Outbox _collect_core(store::Store& store, corebridge::CoreHandle& core, const std::string& user_id) {
  Json args = Json::object();
  args["user_id"] = user_id;
  // `tables` refers into `args` and is done with before "max_feeds" is added, since an object that
  // grows may move its members.
  Json& tables = args["tables"] = Json::array();
  for (std::string_view table : TABLES) tables.push_back(table);
  if (const auto limit = store.import_limit()) args["max_feeds"] = *limit;

  Json answer;
  try {
    answer = _sync_command(store, core, "sync.collect", args);
  } catch (const orvane_core::CoreException& e) {
    // This is a view of the exception's own text, so the part after the prefix is copied into the
    // new exception before this one goes.
    const std::string_view message = e.what();
    if (message.starts_with(MISMATCH_PREFIX))
      throw AccountMismatch(std::string(message.substr(MISMATCH_PREFIX.size())));
    throw;
  }
  if (!answer.is_object()) bad_answer("something other than an object");

  // Unlike the members read below, this one may be missing. It is only reported: the rows that
  // were collected still go out.
  if (auto held = answer.find("held_back"); held != answer.end() && corebridge::_truthy(*held)) {
    const std::string count = held->is_number_integer() ? std::to_string(corebridge::_to_int(*held)) : held->dump();
    log().warning("sync: " + count + " row(s) held back for exceeding the server's limits");
  }

  // Each piece is moved out of the answer. A missing member throws, so the caller gets a filled
  // outbox or none.
  Outbox out;
  Json& id = member(answer, "user_id");
  if (!id.is_string()) bad_answer("a \"user_id\" that is not text");
  out.user_id = std::move(id.get_ref<std::string&>());
  out.rows = take_tables(member(answer, "rows"), "rows");
  out.prefs = take_list(member(answer, "prefs"), "\"prefs\"");
  out.sent = take_tables(member(answer, "sent"), "sent");
  out.sent_prefs = take_list(member(answer, "sent_prefs"), "\"sent_prefs\"");
  out.pristine_starter = corebridge::_truthy(member(answer, "pristine_starter"));
  return out;
}

// Looks through the value at every depth: one string that cannot be encoded, as the second item of
// {"a": [1, "bad"]} might be, refuses the whole value. Numbers, booleans and null pass.
bool _encodable(const Json& value) {
  switch (value.type()) {
    case Json::value_t::string: return corebridge::text_encodable(value.get_ref<const std::string&>());
    case Json::value_t::array:
      for (const Json& item : value)
        if (!_encodable(item)) return false;
      return true;
    case Json::value_t::object:
      // The pairs are read from the underlying object because plain iteration over a Json gives
      // the values alone, and the keys need the check too.
      for (const auto& [key, item] : value.get_ref<const Json::object_t&>())
        if (!corebridge::text_encodable(key) || !_encodable(item)) return false;
      return true;
    default: return true;
  }
}

Json _wire(const Json& value) { return corebridge::_json_safe(value); }

}  // namespace cloud::engine
