// The write side of the imports controller for one import at a time: its settings, its removal,
// the decisions about its items and the suggestions of existing tasks. Each is one core command;
// an item decision about a held import is refused before anything is sent.
#include "core/base/text_trim.h"
#include "imports/imports_controller.h"
#include "seam/aware_time.h"

namespace imports {

// Names one item by its import id and item key. With timed, the current time and the time zone
// fields go along too; unlink, ignore and unignore send neither.
Json ImportsController::_item_args(const std::string& feed_id, const std::string& key, bool timed) const {
  Json args{{"id", feed_id}, {"key", key}};
  if (timed) {
    args["now"] = _now();
    args.update(_tz());
  }
  return args;
}

// Only asks, so unlike the decisions below it does not call _require_active. The pairs keep the
// order of the core's answer, and an answer that is not an array gives an empty list.
std::vector<std::pair<models::Task, double>> ImportsController::suggest(const std::string& feed_id,
                                                                       const std::string& key) {
  const Json answer = store._quiet("feeds.suggest", _item_args(feed_id, key, true));
  std::vector<std::pair<models::Task, double>> out;
  if (!answer.is_array()) return out;
  out.reserve(answer.size());
  for (const Json& entry : answer) {
    const auto score = entry.find("score");
    // A missing or non-numeric score becomes 0.0, so the task stays in the list instead of being
    // dropped.
    const double value = score != entry.end() && score->is_number() ? score->get<double>() : 0.0;
    out.emplace_back(corebridge::task_from_dict(entry.at("task")), value);
  }
  return out;
}

void ImportsController::rename(const std::string& feed_id, const std::string& name) {
  store._call("feeds.update", Json{{"id", feed_id}, {"name", std::string(orvane::text_trim_unicode(name))}});
}

// No genre and an empty genre id are both sent as an empty string, so the field is present in
// every call.
void ImportsController::set_target(const std::string& feed_id, const std::optional<std::string>& genre_id) {
  store._call("feeds.update", Json{{"id", feed_id}, {"target_genre_id", genre_id.value_or("")}});
}

void ImportsController::set_include_events(const std::string& feed_id, bool on) {
  store._call("feeds.update", Json{{"id", feed_id}, {"include_events", on}});
}

void ImportsController::remove(const std::string& feed_id) { store._call("feeds.remove", Json{{"id", feed_id}}); }

// An option left unset is left out of the command. An empty genre id also counts as unset here,
// whereas set_target sends it on.
Json ImportsController::link_new(const std::string& feed_id, const std::string& key, const NewLink& options) {
  _require_active(feed_id);
  Json args = _item_args(feed_id, key, true);
  if (options.title) args["title"] = *options.title;
  if (options.genre_id && !options.genre_id->empty()) args["genre_id"] = *options.genre_id;
  if (options.minutes) args["minutes"] = *options.minutes;
  // Three cases: a due that keeps sends no key, a chosen time goes as ISO text, and a due changed
  // to nothing goes as an empty string. Dropping the empty string would make the last case look
  // like the first.
  if (!options.due.keeps()) args["due"] = options.due.value() ? timefmt::to_iso(*options.due.value()) : "";
  return store._call("feeds.link_new", args);
}

Json ImportsController::link_existing(const std::string& feed_id, const std::string& key, const std::string& task_id) {
  _require_active(feed_id);
  Json args{{"id", feed_id}, {"key", key}, {"task_id", task_id}, {"now", _now()}};
  args.update(_tz());
  return store._call("feeds.link_existing", args);
}

void ImportsController::unlink(const std::string& feed_id, const std::string& key) {
  _require_active(feed_id);
  store._call("feeds.unlink", _item_args(feed_id, key, false));
}

void ImportsController::ignore(const std::string& feed_id, const std::string& key) {
  _require_active(feed_id);
  store._call("feeds.ignore", _item_args(feed_id, key, false));
}

void ImportsController::unignore(const std::string& feed_id, const std::string& key) {
  _require_active(feed_id);
  store._call("feeds.unignore", _item_args(feed_id, key, false));
}

// Takes one named field for one item. use_feed_values is the counterpart for many items, with the
// field fixed to due.
void ImportsController::use_feed_value(const std::string& feed_id, const std::string& key, const std::string& field) {
  _require_active(feed_id);
  Json args{{"id", feed_id}, {"key", key}, {"field", field}, {"now", _now()}};
  args.update(_tz());
  store._call("feeds.use_feed_value", args);
}

}  // namespace imports
