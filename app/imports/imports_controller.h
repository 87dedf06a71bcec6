// The imports page's one link to the library and the network: the records a download and a
// Verify dates run work with, the zone and source names of the page, and the controller that
// lists imports with the account's limit and wraps the core's feed commands. It owns no feed
// logic: the core parses, stores and reconciles. A calendar's address is a credential: nothing
// here logs, shows or prints it.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "imports/feed_fetch.h"
#include "rules/timefmt.h"
#include "seam/models.h"
#include "seam/store.h"
#include "system/worker_threads.h"

namespace imports {

using Json = corebridge::Json;

// How many calendar imports an account keeps unless the controller is told another number.
inline constexpr int MAX_IMPORTS = 2;
// The domain under which the Canvas service hosts schools' sites.
inline constexpr std::string_view CANVAS_DOMAIN = "instructure.com";
// A held import's text when the core gave it no reason of its own.
inline constexpr std::string_view HELD_FALLBACK =
    "This calendar is paused on this computer. Remove a calendar to use it.";
// A held import's reason in a copy without an account service, which has no account to name:
// "Orvane can keep up to 2 calendars, so this one is paused. Remove a calendar to use it."
std::string local_held_reason(int limit);

// The zone name Qt gives for this computer: its identifier read as UTF-8 (bad bytes become
// U+FFFD), trimmed; none when nothing is left.
std::optional<std::string> device_zone_from(const QByteArray& id);
std::optional<std::string> device_zone();
// The `now` of feed commands: the local time with its offset, ISO text.
std::string _now();
// How the page names where an import's items come from, inside a sentence and at its start:
// "Canvas" for the Canvas service's hosts, "the calendar" otherwise. `feed` may be none.
std::pair<std::string, std::string> source_names(const Json* feed);
// A member of a core answer's map as text: a string as it is, another value as JSON writes it,
// none or absent as "".
std::string text_member(const Json& map, const char* key);
// How messages and reports name an import: its name, else its host, else "Calendar".
std::string display_name(const Json& feed);
// The one log line of an unexpected failure, naming only the type of the one being handled.
void log_failure();

// One download: made on the UI thread, read by its worker, handed back with the result.
struct Job {
  std::string kind;  // "add", "sync" or "change_url"
  std::optional<std::string> feed_id;
  std::string url;  // a credential: never printed
  std::optional<std::string> etag;
  std::optional<std::string> last_modified;
  bool cancelled = false;

  // Every field but the address.
  std::string describe() const;
};

// What a Verify dates run found, for its review sheet.
struct VerifyReport {
  int checked = 0;
  int linked = 0;
  std::vector<Json> moved;
  std::vector<Json> to_move;
  std::vector<Json> missing;
  std::vector<Json> failed;

  // Only what needs the person's eye: the counts alone are not news.
  bool nothing() const { return moved.empty() && to_move.empty() && missing.empty() && failed.empty(); }
};

// One Verify dates run while it is under way.
struct Verify {
  std::vector<std::pair<std::string, std::string>> order;  // (import id, name), as started
  std::set<std::string> pending;
  std::map<std::string, Json> views;
  std::map<std::string, std::string> errors;
  VerifyReport report;
};

// Carries a finished download from its worker to the UI thread, queued.
class Relay : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

 signals:
  // The job, then its result or its error text: exactly one of the two.
  void fetched(std::shared_ptr<imports::Job> job, std::optional<feed_fetch::FetchResult> result,
               std::optional<QString> error);
};

// The download function a worker calls: the address and the last good download's validators.
using FetchFn = std::function<feed_fetch::FetchResult(const std::string& url, const std::optional<std::string>& etag,
                                                      const std::optional<std::string>& last_modified)>;
// The zone name the commands carry, asked anew for every command; none sends no zone.
using ZoneFn = std::function<std::optional<std::string>()>;

// feed_fetch::fetch_feed with those validators: the controller's download unless told otherwise.
feed_fetch::FetchResult default_fetch(const std::string& url, const std::optional<std::string>& etag,
                                      const std::optional<std::string>& last_modified);

// Asked before a download's thread starts; throwing std::system_error refuses the thread, as a
// system out of threads would.
using ThreadGate = std::function<void()>;

struct ControllerOptions {
  FetchFn fetch = default_fetch;
  ThreadGate thread_gate;
  int max_imports = MAX_IMPORTS;
  ZoneFn zone = device_zone;
  QObject* parent = nullptr;
};

// What link_new sends beyond the item: each left out when none (an empty list id too). The due
// date kept sends none (the task takes the item's, and follows it), cleared sends "", set sends
// that date-time.
struct NewLink {
  std::optional<std::string> title;
  std::optional<std::string> genre_id;
  std::optional<std::int64_t> minutes;
  store_core::DueEdit due;
};

class ImportsController : public QObject {
  Q_OBJECT

 public:
  // Sends nothing, starts nothing and emits nothing; leaves the limit on the store.
  explicit ImportsController(store::Store& store, ControllerOptions options = {});
  // A download still running delivers nothing to a controller that is gone.
  ~ImportsController() override;

  store::Store& store;
  // True while downloaded results are being applied; the page holds its renders back.
  bool applying = false;

  // ---- the read side and the account's limit ----
  int max_imports() const { return _max_imports; }
  void set_max_imports(int limit);
  // {"tz": name}, or an empty object when the zone function gives none.
  Json _tz() const;
  // The imports in their order, held ones among them, as the core lists them.
  std::vector<Json> feeds();
  std::optional<Json> feed(const std::string& feed_id);
  // One import's page data as the core gives it, its items cut to the members the page reads.
  Json view(const std::string& feed_id);
  bool busy(const std::string& feed_id) const { return _busy.count(feed_id) > 0; }
  bool adding() const { return _busy.count("") > 0; }
  bool verifying() const { return _verify.has_value(); }
  // Held imports count: another fits only below the limit.
  bool can_add();
  static std::optional<std::string> _held_text(const Json& feed);
  std::optional<std::string> _held(const std::string& feed_id);
  // A ValueError with the held text, before anything of a decision is sent.
  void _require_active(const std::string& feed_id);

  // ---- settings, removal, item decisions and suggestions ----
  // Existing tasks for the item, best first, each with its score.
  std::vector<std::pair<models::Task, double>> suggest(const std::string& feed_id, const std::string& key);
  void rename(const std::string& feed_id, const std::string& name);
  void set_target(const std::string& feed_id, const std::optional<std::string>& genre_id);
  void set_include_events(const std::string& feed_id, bool on);
  void remove(const std::string& feed_id);
  Json link_new(const std::string& feed_id, const std::string& key, const NewLink& options = {});
  Json link_existing(const std::string& feed_id, const std::string& key, const std::string& task_id);
  void unlink(const std::string& feed_id, const std::string& key);
  void ignore(const std::string& feed_id, const std::string& key);
  void unignore(const std::string& feed_id, const std::string& key);
  // `field`: "due", "title" or "description".
  void use_feed_value(const std::string& feed_id, const std::string& key, const std::string& field);

  // ---- downloads: adding, syncing, a new address ----
  // The address as the core normalizes it ("url", "host", "id"), or a ValueError with the
  // sentence to show.
  static Json normalize(const std::string& url);
  // Starts an Add, or refuses at once with a ValueError: while one runs, for an unusable
  // address, for a held import's address, and at the limit unless it may be a reset link.
  void add(const std::string& url);
  // Starts a Sync; false for an import downloading, unknown, without an address, or held.
  bool sync(const std::string& feed_id);
  // Starts a download from the new address; the import takes it only when it is a calendar.
  void change_url(const std::string& feed_id, const std::string& url);
  // ---- Verify dates ----
  // No run under way and at least one import that is not held.
  bool can_verify();
  // Syncs every active import and delivers one report through verify_finished once each has
  // answered; false, with nothing done, when can_verify() is false.
  bool verify();
  // Moves the chosen tasks, as (import id, item key), to their calendar dates in one undo step;
  // the core's map of `moved` and `skipped`.
  Json use_feed_values(const std::vector<std::pair<std::string, std::string>>& moves);

  // Gives up a running Add (none) or Change URL; its result is dropped when it arrives.
  void cancel(const std::optional<std::string>& feed_id = std::nullopt);
  // Waits at most `timeout` seconds for every worker to end; true when none is left.
  bool wait_for_downloads(double timeout = 5.0);
  // What carries a download to the core: now, the zone, the validators, then the body as
  // base64 or "not_modified".
  Json _feed_args(const feed_fetch::FetchResult& result) const;

 signals:
  void changed();
  void busy_changed();
  // None when the Add worked, else the sentence to show.
  void add_finished(std::optional<QString> error);
  void url_finished(QString feed_id, std::optional<QString> error);
  void message(QString text);
  void reveal(QString feed_id);
  void verify_finished(imports::VerifyReport report);

 protected:
  // An item decision's arguments: the import, the item and, when asked, the time and zone.
  Json _item_args(const std::string& feed_id, const std::string& key, bool timed) const;

  // What a worker shares with the controller: while `alive`, it may deliver; `done` once over.
  struct Gate {
    std::mutex mutex;
    std::condition_variable ended;
    bool alive = true;
    bool done = false;
  };
  // False when its thread could not start; nothing of the job then stays busy.
  bool _start(const std::shared_ptr<Job>& job);
  void _on_fetched(std::shared_ptr<Job> job, std::optional<feed_fetch::FetchResult> result,
                   std::optional<QString> error);
  void _failed(const std::shared_ptr<Job>& job, const QString& error);
  void _finish(const std::shared_ptr<Job>& job);
  // Only while this very job is still the one under its key.
  void _release(const std::shared_ptr<Job>& job);
  void _prune_threads();
  bool _may_be_reset_link(const Json& normalized);
  void _apply(const std::shared_ptr<Job>& job, const feed_fetch::FetchResult& result);
  void _sync_text(const std::string& feed_id, const feed_fetch::FetchResult& result);
  bool _verify_waits_for(const std::string& feed_id) const;
  // Ends the run under way, if any, and delivers its report.
  void _finish_verify();
  // Drops the import from the run's wait; the run ends, now or on the next turn, once none is left.
  void _verify_done_with(const std::string& feed_id, bool deferred);
  enum class SyncStart { started, refused, failed };
  // What sync() does, telling a refusal apart from a thread that would not start.
  SyncStart _start_sync(const std::string& feed_id);

  int _max_imports = MAX_IMPORTS;
  FetchFn _fetch;
  ThreadGate _thread_gate;
  // The downloads' threads: told to stop and waited for when the controller goes.
  workers::ThreadGroup _workers;
  ZoneFn _zone;
  // The key of each running download: the import's id, or "" for an Add.
  std::set<std::string> _busy;
  int _finishing = 0;
  std::map<std::string, std::shared_ptr<Job>> _jobs;
  std::vector<std::shared_ptr<Gate>> _threads;
  Relay* _relay = nullptr;
  std::optional<Verify> _verify;
};

}  // namespace imports

Q_DECLARE_METATYPE(std::shared_ptr<imports::Job>)
Q_DECLARE_METATYPE(std::optional<feed_fetch::FetchResult>)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(imports::VerifyReport)
