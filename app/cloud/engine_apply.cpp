// Apply: the last phase, one core command that merges the exchange's outcome, then the undo
// history and the store's signals.
#include <QStringList>

#include <stdexcept>
#include <utility>

#include "cloud/engine.h"

namespace cloud::engine {

namespace {

// What the core reads of a pulled preference.
constexpr std::string_view PREF_MEMBERS[] = {"key", "value", "updated_at", "deleted_at"};

// The object cut to `keep`, or none when one of those members holds text the core cannot store.
std::optional<Json> cut(const Json& row, std::span<const std::string_view> keep) {
  // A member missing from the row stays missing and is not written as null. With PREF_MEMBERS,
  // {"key": "a", "value": "x", "extra": 1} becomes {"key": "a", "value": "x"}.
  Json out = Json::object();
  for (std::string_view name : keep) {
    const auto it = row.find(name);
    if (it == row.end()) continue;
    // Checked only for kept members: unstorable text in a member that is cut anyway does not cost
    // the row.
    if (!_encodable(*it)) return std::nullopt;
    out[std::string(name)] = *it;
  }
  return out;
}

// Starts from an explicit array, so an empty list is sent as [] and not as null.
Json pairs(const std::vector<Json>& entries) {
  Json out = Json::array();
  for (const Json& entry : entries) out.push_back(entry);
  return out;
}

Json table_lists(const TableLists& lists) {
  Json out = Json::object();
  for (const auto& [table, list] : lists) out[table] = pairs(list);
  return out;
}

// A count has to be a whole number: 3 passes, while 3.0, "3" or a missing key throws with the
// key's name in the message.
std::int64_t count_of(const Json& answer, const char* key) {
  const auto it = answer.find(key);
  if (it == answer.end() || !it->is_number_integer())
    throw orvane_core::TypeError(ORVANE_ERR_TYPE, std::string("sync.apply answered no whole \"") + key + "\"");
  return it->get<std::int64_t>();
}

}  // namespace

// Keeps the rows' order, but the result can be shorter than the input, since a row that cut
// refuses is left out. An entry that is no object passes through as it is.
std::vector<Json> _carried(const std::string& table, const std::vector<Json>& rows) {
  const std::span<const std::string_view> keep = columns_of(table);
  std::vector<Json> out;
  out.reserve(rows.size());
  for (const Json& row : rows) {
    if (!row.is_object()) {
      out.push_back(row);
      continue;
    }
    if (std::optional<Json> kept = cut(row, keep)) out.push_back(std::move(*kept));
  }
  return out;
}

Json _apply_args(const Outbox& outbox, const Inbox& inbox) {
  Json out = Json::object();
  out["user_id"] = outbox.user_id;
  out["rows"] = table_lists(outbox.rows);
  out["prefs"] = pairs(outbox.prefs);
  out["sent"] = table_lists(outbox.sent);
  out["sent_prefs"] = pairs(outbox.sent_prefs);
  out["pristine_starter"] = outbox.pristine_starter;

  // Each reference into `in` is finished with before the next member is added, because adding one
  // can move those already there.
  Json in = Json::object();
  Json& rows = in["rows"] = Json::object();
  for (const auto& [table, list] : inbox.rows)
    rows[table] = columns_of(table).empty() ? pairs(list) : Json(_carried(table, list));
  // A value that cannot be stored would fail the whole merge, and every later one with it.
  Json& prefs = in["prefs"] = Json::array();
  for (const Json& pref : inbox.prefs) {
    if (!pref.is_object()) {
      prefs.push_back(pref);
    } else if (std::optional<Json> kept = cut(pref, PREF_MEMBERS)) {
      prefs.push_back(std::move(*kept));
    }
  }
  Json& cursors = in["cursors"] = Json::array();
  // Each cursor travels as a two-element array, [table, cursor].
  for (const auto& [table, cursor] : inbox.cursors) cursors.push_back(Json::array({table, cursor}));
  in["discard_starter"] = inbox.discard_starter;

  Json args = Json::object();
  args["outbox"] = std::move(out);
  args["inbox"] = std::move(in);
  return args;
}

SyncResult apply(store::Store& store, const Outbox& outbox, const Inbox& inbox) {
  corebridge::CoreHandle* core = _core_handle(store);
  if (!core) throw std::runtime_error("sync needs the core library");
  return _apply_core(store, *core, outbox, inbox);
}

// The answer's shape and both counts are checked before the undo history or a signal is touched,
// so a malformed answer throws with neither done.
SyncResult _apply_core(store::Store& store, corebridge::CoreHandle& core, const Outbox& outbox, const Inbox& inbox) {
  const Json answer = _sync_command(store, core, "sync.apply", _wire(_apply_args(outbox, inbox)));
  // clear_undo is a command of its own and replaces them.
  const std::vector<std::string> events = core.last_events;
  if (!answer.is_object())
    throw orvane_core::TypeError(ORVANE_ERR_TYPE, "sync.apply answered something other than an object");

  SyncResult result;
  result.pushed = count_of(answer, "pushed");
  result.pulled = count_of(answer, "pulled");
  // The same keys as result.changed_prefs, in the form the preferences_changed signal takes.
  QStringList keys;
  if (const auto it = answer.find("changed_prefs"); it != answer.end() && it->is_array()) {
    for (const Json& key : *it) {
      if (!key.is_string()) continue;
      result.changed_prefs.push_back(key.get<std::string>());
      keys.push_back(QString::fromStdString(result.changed_prefs.back()));
    }
  }
  // Comes before the signals, so a listener that looks at the undo history finds it already
  // cleared.
  if (const auto it = answer.find("clear_undo"); it != answer.end() && corebridge::_truthy(*it)) store.clear_undo();
  for (const std::string& name : events) {
    if (name == "preferences_changed") emit store.preferences_changed(keys);
    else store._emit({name});
  }
  return result;
}

// Runs every phase on the calling thread and returns after the signals have fired. A throw from
// collect or exchange leaves before anything is merged.
SyncResult sync_now(store::Store& store, Transport& transport, const std::string& user_id) {
  Outbox outbox = collect(store, user_id);
  const Cursors cursors = _load_cursors(store);
  const Inbox inbox = exchange(transport, outbox, cursors);
  return apply(store, outbox, inbox);
}

}  // namespace cloud::engine
