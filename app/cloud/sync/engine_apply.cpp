// Apply: the last phase. The arguments of the one core command that merges the exchange's
// outcome are written as text, the command runs on a core object of its own, and the undo
// history and the store's signals follow on the main thread.
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <utility>

#include "cloud/sync/engine.h"

namespace cloud::engine {

namespace {

// What the core reads of a pulled preference.
constexpr std::string_view PREF_MEMBERS[] = {"key", "value", "updated_at", "deleted_at"};

// A value as it crosses to the core: an integer beyond signed 64 bits as its "$bigint" object.
void put(std::string& out, const Json& value) {
  if (value.is_structured()) {
    out += corebridge::json_dumps_safe(value);
  } else if (value.is_number_unsigned() &&
             value.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    corebridge::append_json(out, corebridge::json_int(value.get<std::uint64_t>()));
  } else {
    corebridge::append_json(out, value);
  }
}

void put_key(std::string& out, std::string_view key) {
  corebridge::append_json_string(out, key);
  out += ": ";
}

// A member's key after the first member.
void put_next_key(std::string& out, std::string_view key) {
  out += ", ";
  put_key(out, key);
}

// The comma before every item of a list or object but the first.
void separate(std::string& out, bool& first) {
  if (!first) out += ", ";
  first = false;
}

// The object cut to `keep`; nothing is written when one of those members holds text the core
// cannot store (a value that cannot be stored would fail the whole merge, and every later one).
bool put_cut(std::string& out, const Json& row, std::span<const std::string_view> keep) {
  const std::size_t start = out.size();
  out += '{';
  bool first = true;
  for (std::string_view name : keep) {
    const auto it = row.find(name);
    if (it == row.end()) continue;
    if (!_encodable(*it)) {
      out.resize(start);
      return false;
    }
    separate(out, first);
    put_key(out, name);
    put(out, *it);
  }
  out += '}';
  return true;
}

// The list, each object cut to `keep` (none: every item as it is); an item that is not an
// object crosses as it is.
void put_list(std::string& out, const std::vector<Json>& items, std::span<const std::string_view> keep = {}) {
  out += '[';
  bool first = true;
  for (const Json& item : items) {
    const std::size_t before = out.size();
    if (!first) out += ", ";
    if (!keep.empty() && item.is_object()) {
      if (!put_cut(out, item, keep)) {
        out.resize(before);
        continue;
      }
    } else {
      put(out, item);
    }
    first = false;
  }
  out += ']';
}

void put_tables(std::string& out, const TableLists& lists, bool cut) {
  out += '{';
  bool first = true;
  for (const auto& [table, list] : lists) {
    separate(out, first);
    put_key(out, table);
    put_list(out, list, cut ? columns_of(table) : std::span<const std::string_view>());
  }
  out += '}';
}

std::int64_t count_of(const Json& answer, const char* key) {
  const auto it = answer.find(key);
  if (it == answer.end() || !it->is_number_integer())
    throw orvane_core::TypeError(ORVANE_ERR_TYPE, std::string("sync.apply answered no whole \"") + key + "\"");
  return it->get<std::int64_t>();
}

bool listing_whole(const std::string& answer) {
  const Json read = corebridge::json_loads(answer);
  const auto it = read.is_object() ? read.find("listing_whole") : read.end();
  // An answer that does not say is read whole, as before the core said.
  return !read.is_object() || it == read.end() || corebridge::_truthy(*it);
}

}  // namespace

std::string _apply_args_text(const Outbox& outbox, const Inbox& inbox) {
  std::string out = "{\"outbox\": {";
  put_key(out, "user_id");
  corebridge::append_json_string(out, outbox.user_id);
  put_next_key(out, "rows");
  put_tables(out, outbox.rows, false);
  put_next_key(out, "prefs");
  put_list(out, outbox.prefs);
  put_next_key(out, "sent");
  put_tables(out, outbox.sent, false);
  put_next_key(out, "sent_prefs");
  put_list(out, outbox.sent_prefs);
  put_next_key(out, "pristine_starter");
  out += outbox.pristine_starter ? "true" : "false";

  out += "}, \"inbox\": {";
  put_key(out, "rows");
  put_tables(out, inbox.rows, true);
  put_next_key(out, "prefs");
  put_list(out, inbox.prefs, PREF_MEMBERS);
  put_next_key(out, "cursors");
  out += '[';
  bool first = true;
  for (const auto& [table, cursor] : inbox.cursors) {
    separate(out, first);
    out += '[';
    corebridge::append_json_string(out, table);
    out += ", ";
    corebridge::append_json_string(out, cursor);
    out += ']';
  }
  out += ']';
  put_next_key(out, "discard_starter");
  out += inbox.discard_starter ? "true}}" : "false}}";
  return out;
}

Merged _merge(const std::string& library, std::string_view args_text, bool listing,
              const store::Store::ListingWork& work) {
  orvane_core::LibraryCore core = corebridge::attach(library);
  return _merge(core, args_text, listing, work);
}

Merged _merge(orvane_core::LibraryCore& core, std::string_view args_text, bool listing,
              const store::Store::ListingWork& work) {
  orvane_core::CallResult answer = core.call("sync.apply", args_text);
  Merged out{std::move(answer.result), std::move(answer.events), std::nullopt};
  const bool pulled = std::find(out.events.begin(), out.events.end(), "changed") != out.events.end();
  if (!pulled) return out;
  // The log a large pull grew is folded back and cut here, not by the next write on the main
  // thread; one that cannot finish (a reader elsewhere) leaves that to the next write, as before.
  try {
    core.checkpoint();
  } catch (const orvane_core::CoreException&) {
  }
  // A merge of a few rows reaches the window as any change does, through the change log; one of
  // many is read here rather than by the window's refresh on the main thread.
  if (!listing || !listing_whole(out.result)) return out;
  // Its answer's text is let go before the view's work runs over the tasks.
  out.listing = Merged::Listing{
      store_listing::read_whole_listing([&core](std::string_view method, std::string_view args) {
        return std::move(core.call_text(method, args).result);
      }),
      {}};
  // The merge stands whatever the view's work does: without its answer the view works it out
  // itself. What it answers shares the listing's tasks rather than copying them.
  if (work) {
    try {
      out.listing->worked = work(out.listing->listing.genres, out.listing->listing.all());
    } catch (...) {
    }
  }
  return out;
}

SyncResult _finish_apply(store::Store& store, Merged merged) {
  // However this ends, the merge's worker has closed its object before anything reads after it.
  struct LetGoAtEnd {
    const MergeHold* hold;
    ~LetGoAtEnd() {
      if (hold) hold->let_go();
    }
  } const let_go_at_end{merged.hold.get()};
  const Json answer = corebridge::json_loads(merged.result);
  if (!answer.is_object())
    throw orvane_core::TypeError(ORVANE_ERR_TYPE, "sync.apply answered something other than an object");

  SyncResult result;
  result.pushed = count_of(answer, "pushed");
  result.pulled = count_of(answer, "pulled");
  QStringList keys;
  if (const auto it = answer.find("changed_prefs"); it != answer.end() && it->is_array()) {
    for (const Json& key : *it) {
      if (!key.is_string()) continue;
      result.changed_prefs.push_back(key.get<std::string>());
      keys.push_back(QString::fromStdString(result.changed_prefs.back()));
    }
  }
  if (const auto it = answer.find("clear_undo"); it != answer.end() && corebridge::_truthy(*it)) store.clear_undo();
  // The starter lists a first merge replaced go in the same turn as its rows come to the window,
  // so the window offers them until then, and they take edits until then.
  if (const auto it = answer.find("starter_lists_pending"); it != answer.end() && corebridge::_truthy(*it)) {
    if (store.discard_merged_starter_lists() &&
        std::find(merged.events.begin(), merged.events.end(), "changed") == merged.events.end())
      merged.events.insert(merged.events.end(), {"genres_changed", "tasks_changed", "changed"});
  }
  // Whatever was written after the worker's reading is read on top of it, once the worker's
  // object no longer leaves the merge's rows out.
  if (merged.hold) merged.hold->let_go();
  if (merged.listing) store._prime_listing(std::move(merged.listing->listing), std::move(merged.listing->worked));
  store._land_long_write(std::move(merged.events), keys);
  return result;
}

SyncResult apply(store::Store& store, const Outbox& outbox, const Inbox& inbox) {
  if (!_core_handle(store)) throw std::runtime_error("sync needs the core library");
  const std::string args = _apply_args_text(outbox, inbox);
  // The merge waits for the locks of the store's own connections.
  store._flush_app_transaction();
  return _finish_apply(store, _merge(store.path().string(), args));
}

SyncResult sync_now(store::Store& store, Transport& transport, const std::string& user_id) {
  Outbox outbox = collect(store, user_id);
  const Cursors cursors = _load_cursors(store);
  const Inbox inbox = exchange(transport, outbox, cursors);
  return apply(store, outbox, inbox);
}

}  // namespace cloud::engine
