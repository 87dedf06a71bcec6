/*
 * Supplies the read side of the imports controller: it asks the core for the imports and one
 * import's page data, and derives names, the zone and the paused state from the answers. Nothing
 * fetched is kept here, so feed(), can_add() and _held() each go back through feeds() and see the
 * list as it is at that moment. The limit set at construction travels with each listing and is
 * also left on the store. The held check runs from _require_active() through _held() and feed() to
 * _held_text(), which alone decides whether an import is paused and with which sentence.
 */
#include "imports/imports_controller.h"

#include <QTimeZone>

#include "cloud/config.h"
#include "core/base/text_words.h"
#include "core/binding/library_core.hpp"
#include "imports/page_data_reader.h"
#include "seam/store_core.h"

namespace imports {

namespace {

// An absent value prints as a bare None, so it can't be mistaken for the quoted text 'None'.
// Quotes and backslashes get a backslash: it's becomes 'it\'s'.
std::string repr(const std::optional<std::string>& value) {
  if (!value) return "None";
  std::string out = "'";
  for (const char c : *value) {
    if (c == '\'' || c == '\\') out += '\\';
    out += c;
  }
  return out + "'";
}

}  // namespace

std::string text_member(const Json& map, const char* key) {
  if (!map.is_object()) return "";
  const auto it = map.find(key);
  if (it == map.end() || it->is_null()) return "";
  return it->is_string() ? it->get<std::string>() : it->dump();
}

// ---- module functions -----------------------------------------------------------------------

std::optional<std::string> device_zone_from(const QByteArray& id) {
  // Trimming comes before the empty test, so an identifier of spaces alone counts as no zone.
  const std::string name = QString::fromUtf8(id).trimmed().toStdString();
  if (name.empty()) return std::nullopt;
  return name;
}

std::optional<std::string> device_zone() {
  try {
    return device_zone_from(QTimeZone::systemTimeZoneId());
  } catch (const std::exception&) {
    // A failed zone lookup is treated as no zone: commands then go out without "tz" instead of
    // failing.
    return std::nullopt;
  }
}

std::string _now() { return store_core::_now(); }

std::pair<std::string, std::string> source_names(const Json* feed) {
  std::string host;
  if (feed != nullptr && feed->is_object()) {
    host = text_member(*feed, "host");
    if (host.empty()) host = text_member(*feed, "source");
  }
  host = orvane::text_lower_unicode(host);
  // The leading dot ties the match to a whole label: "school.instructure.com" is Canvas,
  // "myinstructure.com" is not.
  const std::string dotted = "." + std::string(CANVAS_DOMAIN);
  if (host == CANVAS_DOMAIN || host.ends_with(dotted)) return {"Canvas", "Canvas"};
  return {"the calendar", "The calendar"};
}

std::string display_name(const Json& feed) {
  if (!feed.is_object()) return "Calendar";
  for (const char* key : {"name", "host"}) {
    std::string text = text_member(feed, key);
    if (!text.empty()) return text;
  }
  return "Calendar";
}

std::string Job::describe() const {
  return "Job(kind=" + repr(kind) + ", feed_id=" + repr(feed_id) + ", etag=" + repr(etag) +
         ", last_modified=" + repr(last_modified) + ", cancelled=" + (cancelled ? "True" : "False") + ")";
}

feed_fetch::FetchResult default_fetch(const std::string& url, const std::optional<std::string>& etag,
                                      const std::optional<std::string>& last_modified) {
  // The timeout, byte cap and transport keep their FetchOptions defaults.
  return feed_fetch::fetch_feed(url, {.etag = etag, .last_modified = last_modified});
}

// ---- construction and the read side -----------------------------------------------------------

ImportsController::ImportsController(store::Store& store_, ControllerOptions options)
    : QObject(options.parent), store(store_) {
  set_max_imports(options.max_imports);
  _fetch = std::move(options.fetch);
  _thread_gate = std::move(options.thread_gate);
  _zone = std::move(options.zone);
  _relay = new Relay(this);
  // A queued signal stores copies of its arguments until the receiving thread handles them, which
  // Qt can do only for registered types.
  qRegisterMetaType<std::shared_ptr<Job>>();
  qRegisterMetaType<std::optional<feed_fetch::FetchResult>>();
  qRegisterMetaType<std::optional<QString>>();
  qRegisterMetaType<VerifyReport>();
  // Queued: the worker emits on its own thread, the result is handled on this one.
  connect(_relay, &Relay::fetched, this, &ImportsController::_on_fetched);
  _verify.reset();
}

void ImportsController::set_max_imports(int limit) {
  _max_imports = limit;
  // The cloud sync passes it on to the core from the store.
  store.set_import_limit(limit);
}

Json ImportsController::_tz() const {
  Json out = Json::object();
  if (!_zone) return out;
  const std::optional<std::string> name = _zone();
  if (name && !name->empty()) out["tz"] = *name;
  return out;
}

std::string local_held_reason(int limit) {
  return "Orvane can keep up to " + std::to_string(limit) + (limit == 1 ? " calendar" : " calendars") +
         ", so this one is paused. Remove a calendar to use it.";
}

std::vector<Json> ImportsController::feeds() {
  // The limit goes along with the request, and an answer that isn't a list reads as no imports.
  const Json answer = store._quiet("feeds.list", Json{{"max_feeds", _max_imports}});
  std::vector<Json> out;
  if (!answer.is_array()) return out;
  out.reserve(answer.size());
  // The core words a held import's reason for an account; a local copy has the same limit.
  const bool account = cloud::config::has_account_service();
  for (const Json& entry : answer) {
    out.push_back(entry);
    // Only the copy being returned changes, and the sentence replaces any reason the core sent.
    // Imports that aren't held are left alone.
    if (!account && _held_text(entry)) out.back()["held_reason"] = local_held_reason(_max_imports);
  }
  return out;
}

std::optional<Json> ImportsController::feed(const std::string& feed_id) {
  for (Json& entry : feeds()) {
    const auto id = entry.find("id");
    if (entry.is_object() && id != entry.end() && id->is_string() && id->get<std::string>() == feed_id) {
      // The list is this loop's own temporary, so the match can be moved out instead of copied.
      return std::move(entry);
    }
  }
  return std::nullopt;
}

Json ImportsController::view(const std::string& feed_id) {
  // In brief: the items with only what the page reads, written and read at a fraction of the cost.
  Json args{{"id", feed_id}, {"now", _now()}, {"brief", true}};
  // Without a zone this merges an empty object and "tz" stays absent.
  args.update(_tz());
  return read_page_data(store._core().call_text("feeds.items", args).view());
}

// A negative limit is raised to 0 first, since the cast would turn it into a huge number and let
// imports through. With a limit of 2, two imports already answer false, even if one is held.
bool ImportsController::can_add() { return feeds().size() < static_cast<std::size_t>(std::max(0, _max_imports)); }

std::optional<std::string> ImportsController::_held_text(const Json& feed) {
  const auto held = feed.find("held");
  if (held == feed.end() || !corebridge::_truthy(*held)) return std::nullopt;
  const auto reason = feed.find("held_reason");
  if (reason != feed.end() && reason->is_string() && !reason->get<std::string>().empty()) {
    return reason->get<std::string>();
  }
  // A held import therefore always has a non-empty text, which lets callers take none to mean not
  // held.
  return std::string(HELD_FALLBACK);
}

std::optional<std::string> ImportsController::_held(const std::string& feed_id) {
  const std::optional<Json> found = feed(feed_id);
  // An unknown id gives the same answer as an active import, so _require_active() lets it pass.
  if (!found) return std::nullopt;
  return _held_text(*found);
}

void ImportsController::_require_active(const std::string& feed_id) {
  const std::optional<std::string> held = _held(feed_id);
  if (held && !held->empty()) throw orvane_core::ValueError(ORVANE_ERR_VALUE, *held);
}

}  // namespace imports
