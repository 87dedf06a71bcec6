// The main road of calendar imports: adding a calendar, syncing an import again and giving it a
// new address, each refused at once with the sentence to show or started as a download, and what
// an arrived download does on the UI thread.
#include "core/base/text_trim.h"
#include "core/base/text_words.h"
#include "core/binding/library_core.hpp"
#include "imports/imports_controller.h"

namespace imports {

namespace {

// The one way out for every refusal in these flows. Thrown from add or change_url it reaches their
// caller; thrown inside _apply it is caught by _on_fetched, which hands the sentence to _failed as
// the job's error.
[[noreturn]] void refuse(const std::string& sentence) { throw orvane_core::ValueError(ORVANE_ERR_VALUE, sentence); }

// A missing, null or non-string member gives nullopt; an empty string is still returned as a
// value.
std::optional<std::string> optional_text(const Json& map, const char* key) {
  const auto it = map.find(key);
  if (it == map.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

constexpr const char* NOTHING_SENT = "The calendar answered without sending anything. Try again.";
constexpr const char* DOWNLOAD_FAILED = "The download failed. Try again.";

}  // namespace

Json ImportsController::normalize(const std::string& url) {
  Json answer = corebridge::call_pure("feeds.normalize_url",
                                      Json{{"url", std::string(orvane::text_trim_unicode(url))}});
  try {
    // The https check throws its own error type, which is turned into a ValueError here so that
    // callers meet the same type as for other refusals.
    feed_fetch::check_https(text_member(answer, "url"));
  } catch (const feed_fetch::FeedFetchError& e) {
    refuse(e.what());
  }
  return answer;
}

// Says whether the address shares its host, ignoring case, with the host or source of an import
// that is not held. It only lets add go past the limit to the download; whether a link was really
// replaced is read later from the answer of feeds.add.
bool ImportsController::_may_be_reset_link(const Json& normalized) {
  const std::string host = orvane::text_lower_unicode(text_member(normalized, "host"));
  for (const Json& f : feeds()) {
    if (f.is_object() && corebridge::_truthy(f.value("held", Json(false)))) continue;
    if (orvane::text_lower_unicode(text_member(f, "host")) == host ||
        orvane::text_lower_unicode(text_member(f, "source")) == host) {
      return true;
    }
  }
  return false;
}

// An add job has no import id, so it is filed under the empty key in _jobs. A second one would
// overwrite the first there, hence the check before anything else.
void ImportsController::add(const std::string& url) {
  if (adding()) refuse("A calendar is already being added. Try again in a moment.");
  const Json normalized = normalize(url);
  const std::string id = text_member(normalized, "id");
  // An id that is already present is refused here only if its import is held. Otherwise the add
  // goes on, and _apply reports an answer marked as already added.
  for (const Json& f : feeds()) {
    if (text_member(f, "id") != id) continue;
    if (const std::optional<std::string> held = _held_text(f); held && !held->empty()) refuse(*held);
  }
  if (!can_add() && !_may_be_reset_link(normalized)) {
    refuse("You can add up to " + std::to_string(_max_imports) + " calendar" + (_max_imports == 1 ? "" : "s") + ".");
  }
  auto job = std::make_shared<Job>(Job{"add", std::nullopt, text_member(normalized, "url")});
  // When _start returns false it has already released the job, so nothing stays busy behind this
  // refusal.
  if (!_start(job)) refuse(DOWNLOAD_FAILED);
}

// False covers both a refusal and a thread that could not start; verify calls _start_sync itself
// because it reports the two differently.
bool ImportsController::sync(const std::string& feed_id) { return _start_sync(feed_id) == SyncStart::started; }

ImportsController::SyncStart ImportsController::_start_sync(const std::string& feed_id) {
  if (busy(feed_id)) return SyncStart::refused;
  const std::optional<Json> found = feed(feed_id);
  // Any held text stops a sync, even an empty one, because no sentence is shown from here.
  if (!found || text_member(*found, "url").empty() || _held_text(*found)) return SyncStart::refused;
  const Json fetch = found->value("fetch", Json::object());
  auto job = std::make_shared<Job>(Job{"sync", feed_id, text_member(*found, "url")});
  // Conditional only while the core still holds what those validators describe.
  if (fetch.is_object() && corebridge::_truthy(fetch.value("has_download", Json(false)))) {
    job->etag = optional_text(fetch, "etag");
    job->last_modified = optional_text(fetch, "last_modified");
  }
  return _start(job) ? SyncStart::started : SyncStart::failed;
}

// The stored address stays as it is for now: the new one travels in the job and is saved by _apply
// once the download has parsed. No etag or last_modified is set, since the stored ones belong to
// the old address.
void ImportsController::change_url(const std::string& feed_id, const std::string& url) {
  if (busy(feed_id)) refuse("This calendar is syncing. Try again in a moment.");
  if (const std::optional<std::string> held = _held(feed_id); held && !held->empty()) refuse(*held);
  const Json normalized = normalize(url);
  auto job = std::make_shared<Job>(Job{"change_url", feed_id, text_member(normalized, "url")});
  if (!_start(job)) refuse(DOWNLOAD_FAILED);
}

// Reports failure by throwing: _on_fetched shows the text of a ValueError and a general sentence
// for anything else. The add and change_url branches must return, or they would fall into the
// plain sync at the end.
void ImportsController::_apply(const std::shared_ptr<Job>& job, const feed_fetch::FetchResult& result) {
  const std::string id = job->feed_id.value_or("");
  if (job->kind == "add") {
    if (result.not_modified()) refuse(NOTHING_SENT);
    Json args{{"url", job->url}, {"max_feeds", _max_imports}};
    args.update(_feed_args(result));
    const Json answer = store._call("feeds.add", args);
    // Reached only once feeds.add has returned; if it throws, _failed emits add_finished with the
    // error instead.
    emit add_finished(std::nullopt);
    const Json added = answer.is_object() && answer.contains("feed") && answer["feed"].is_object() ? answer["feed"]
                                                                                                   : Json::object();
    const std::string name = display_name(added);
    const QString added_id = QString::fromStdString(text_member(added, "id"));
    // A replaced link is tested before an already added one, so it wins if both are set. With
    // neither set, no message or reveal is sent.
    if (corebridge::_truthy(answer.value("replaced", Json(false)))) {
      emit message(QString::fromStdString("Updated the link of " + name));
      emit reveal(added_id);
    } else if (corebridge::_truthy(answer.value("already", Json(false)))) {
      emit message(QString::fromStdString(name + " is already added"));
      emit reveal(added_id);
    }
    return;
  }
  if (job->kind == "change_url") {
    // Must come before the arguments are read: _feed_args leaves out ics_base64 for a not-modified
    // result, and indexing a const Json needs the key to exist.
    if (result.not_modified()) refuse(NOTHING_SENT);
    const Json args = _feed_args(result);
    Json parse{{"ics_base64", args["ics_base64"]}, {"now", args["now"]}};
    parse.update(_tz());
    // Not a calendar: the job ends here, before the address changes.
    corebridge::call_pure("feeds.parse", parse);
    store._call("feeds.update", Json{{"id", id}, {"url", job->url}});
    // Uses the result already in hand, so the new address is not downloaded twice.
    _sync_text(id, result);
    // Released before the signal so that its listeners find the import no longer busy. The later
    // _release in _finish then finds this job gone and does nothing.
    _release(job);
    emit url_finished(QString::fromStdString(id), std::nullopt);
    return;
  }
  // A not-modified result is accepted for a sync: _feed_args sends the not_modified flag in place
  // of the calendar's bytes.
  _sync_text(id, result);
}

void ImportsController::_sync_text(const std::string& feed_id, const feed_fetch::FetchResult& result) {
  Json args{{"id", feed_id}};
  args.update(_feed_args(result));
  // Verify dates keeps the whole page data; a plain sync reads only what its notice says, not
  // the thousands of items of the answer.
  static constexpr std::string_view kNoticed[] = {"updated", "feed"};
  const bool verifying = _verify_waits_for(feed_id);
  const Json answer = verifying ? store._call("feeds.sync", args) : store._call_members("feeds.sync", args, kNoticed);
  if (verifying && _verify_waits_for(feed_id)) {
    // Kept for _finish_verify, which reads it into the report, so no separate message is shown for
    // this import.
    _verify->views[feed_id] = answer;
    return;
  }
  const auto updated = answer.is_object() ? answer.find("updated") : answer.end();
  // A missing or non-integer count is taken as 0, which ends without a message. A count of 1 reads
  // "1 linked task", 3 reads "3 linked tasks".
  const long long n = answer.is_object() && updated != answer.end() && updated->is_number_integer()
                          ? updated->get<long long>()
                          : 0;
  if (n == 0) return;
  // A non-zero count can only come from an object answer, which this lookup by key relies on.
  // Without a feed, source_names gets a null pointer.
  const Json* fed = answer.contains("feed") ? &answer["feed"] : nullptr;
  emit message(QString::fromStdString(source_names(fed).second + " changed " + std::to_string(n) + " linked task" +
                                      (n == 1 ? "" : "s")));
}


}  // namespace imports
