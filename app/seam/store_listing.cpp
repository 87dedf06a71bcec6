#include "seam/store_listing.h"

#include <algorithm>
#include <atomic>
#include <set>
#include <stdexcept>
#include <unordered_set>
#include <utility>

#include "core/base/json_fast_read.h"
#include "seam/corebridge.h"

namespace store_listing {

namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;

// The versions a reader may lag behind and still learn what changed, not read everything.
constexpr std::size_t kKeptChanges = 32;

constexpr std::string_view kTasksMember = ",\"tasks\":";

// A head's parser keeps its buffers for the next answer up to this size (the changes of an edit
// or of a small merge); a whole listing's, several times its text, goes once it is read.
constexpr std::size_t kKeptHeadBytes = std::size_t{1} << 20;

[[noreturn]] void unreadable(const char* what) {
  throw orvane_core::TypeError(ORVANE_ERR_TYPE, std::string("the listing's answer ") + what);
}

// The answer's members before its last, "tasks", and that array's text.
struct Parts {
  std::string head;  // an object of the other members
  std::string_view tasks;
};

Parts split(std::string_view text) {
  // No text inside the answer holds the marker: a quote within a text is written \".
  const std::size_t at = text.find(kTasksMember);
  if (at == std::string_view::npos || text.empty() || text.back() != '}') unreadable("holds no tasks");
  Parts parts;
  parts.head = std::string(text.substr(0, at)) + "}";
  const std::size_t from = at + kTasksMember.size();
  parts.tasks = text.substr(from, text.size() - 1 - from);
  return parts;
}

std::uint64_t number_of(element e, const char* what) {
  if (e.type() == element_type::UINT64) return e.get_uint64().value_unsafe();
  if (e.type() == element_type::INT64 && e.get_int64().value_unsafe() >= 0)
    return static_cast<std::uint64_t>(e.get_int64().value_unsafe());
  unreadable(what);
}

std::vector<Place> places_of(element e, std::string& texts) {
  std::vector<Place> out;
  if (e.type() == element_type::NULL_VALUE) return out;
  if (e.type() != element_type::ARRAY) unreadable("has places that are no list");
  const simdjson::dom::array items = e.get_array().value_unsafe();
  out.reserve(items.size());
  for (element item : items) {
    if (item.type() != element_type::ARRAY) unreadable("has a place that is no pair");
    const simdjson::dom::array pair = item.get_array().value_unsafe();
    if (pair.size() != 2) unreadable("has a place that is no pair");
    Place p;
    p.rowid = static_cast<std::int64_t>(number_of(pair.at(0).value_unsafe(), "has a row id that is no number"));
    const element created = pair.at(1).value_unsafe();
    if (created.type() == element_type::STRING) {
      const std::string_view text = created.get_string().value_unsafe();
      if (texts.size() + text.size() > UINT32_MAX) unreadable("holds more than it can keep");
      p.created_null = false;
      p.created_at = static_cast<std::uint32_t>(texts.size());
      p.created_size = static_cast<std::uint32_t>(text.size());
      texts += text;
    } else if (created.type() != element_type::NULL_VALUE) {
      unreadable("has a creation time that is no text");
    }
    out.push_back(std::move(p));
  }
  return out;
}

std::vector<models::Genre> genres_of(orvane::FastDocument& doc, element e) {
  const std::optional<corebridge::Json> value = doc.to_json(e);
  if (!value) unreadable("has lists it cannot read");
  return corebridge::genre_list_from_value(*value);
}

// The places beside the tasks, each given its task's flag and position; false when there is not
// one for each.
bool complete_places(std::vector<Place>& places, const std::vector<TaskPtr>& tasks) {
  if (places.size() != tasks.size()) return false;
  for (std::size_t i = 0; i < tasks.size(); ++i) {
    places[i].completed = tasks[i]->completed;
    places[i].sort_order = tasks[i]->sort_order;
  }
  return true;
}

// Whether this is the last owner of the tasks, so they may be changed in place. The count is read
// relaxed; the fence orders this thread's writes after the reads of a worker that has just let
// its copy go (its release of the count happens before the fence).
bool sole_owner(const std::shared_ptr<const std::vector<TaskPtr>>& tasks) {
  if (tasks.use_count() != 1) return false;
  std::atomic_thread_fence(std::memory_order_acquire);
  return true;
}

bool same_place(const Place& a, const Place& b, std::string_view texts) {
  return a.completed == b.completed && a.sort_order == b.sort_order && a.created_null == b.created_null &&
         a.rowid == b.rowid &&
         texts.substr(a.created_at, a.created_size) == texts.substr(b.created_at, b.created_size);
}

// A task read again as the listing holds it, at the same place, changed nothing: a reading that
// goes back over rows it took in already (after a merge it left out) names no change for it.
void drop_unchanged(const Listing& listing, std::vector<TaskPtr>& written, std::vector<Place>& places) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < written.size(); ++i) {
    const auto held = listing.index.find(written[i]->id);
    if (held != listing.index.end() && *held->second.task == *written[i] &&
        same_place(held->second.place, places[i], listing.created_texts))
      continue;
    if (kept != i) {
      written[kept] = std::move(written[i]);
      places[kept] = places[i];
    }
    ++kept;
  }
  written.resize(kept);
  places.resize(kept);
}

// The thread's parser of the answers' heads, trimmed when it has read one.
struct HeadReader {
  orvane::FastDocument& doc = document();
  ~HeadReader() { doc.trim(kKeptHeadBytes); }
  element root(const std::string& head) {
    if (!doc.parse(head) || doc.root().type() != element_type::OBJECT) unreadable("is no object");
    return doc.root();
  }
  static orvane::FastDocument& document() {
    thread_local orvane::FastDocument doc;
    return doc;
  }
};

element member(element object, const char* key) {
  auto found = object.get_object().value_unsafe()[key];
  if (found.error()) unreadable("lacks a member it must hold");
  return found.value_unsafe();
}

std::set<std::string> ids_of(const std::vector<TaskPtr>& tasks) {
  std::set<std::string> out;
  for (const auto& t : tasks) out.insert(t->id);
  return out;
}

// Each list's tasks from the listing's order.
void sort_into_lists(Listing& listing) {
  listing.lists.clear();
  for (const TaskPtr& t : listing.all()) listing.lists[t->genre_id].push_back(t);
}

}  // namespace

bool place_before(const Place& a, const Place& b, std::string_view texts) {
  if (a.completed != b.completed) return !a.completed;
  if (a.sort_order != b.sort_order) return a.sort_order < b.sort_order;
  if (a.created_null != b.created_null) return a.created_null;
  if (!a.created_null) {
    const int c = texts.substr(a.created_at, a.created_size).compare(texts.substr(b.created_at, b.created_size));
    if (c != 0) return c < 0;
  }
  return a.rowid < b.rowid;
}

Place PlaceBook::copied(Place place, std::string_view from, std::string& to) {
  if (!place.created_null) {
    const std::string_view text = from.substr(place.created_at, place.created_size);
    place.created_at = static_cast<std::uint32_t>(to.size());
    to += text;
  }
  return place;
}

std::shared_ptr<const ReadPlaces> Listing::gathered_places() const {
  if (!placed) return nullptr;
  auto out = std::make_shared<ReadPlaces>();
  out->at = at;
  out->book.places.reserve(tasks->size());
  out->tasks.reserve(tasks->size());
  for (const auto& t : *tasks) {
    out->book.add(index.at(t->id).place, created_texts);
    out->tasks.push_back(t.get());
  }
  return out;
}

const models::Task* Listing::find(std::string_view id) const {
  const auto it = index.find(id);
  return it == index.end() ? nullptr : it->second.task;
}

const Place* Listing::place_of(std::string_view id) const {
  const auto it = index.find(id);
  return it == index.end() || !placed ? nullptr : &it->second.place;
}

const std::vector<TaskPtr>& Listing::tasks_of(const std::optional<std::string>& genre_id) const {
  return genre_id && !genre_id->empty() ? of_list(*genre_id) : all();
}

std::vector<models::Task> Listing::copies(const std::optional<std::string>& genre_id) const {
  return models::copies_of(tasks_of(genre_id));
}

const std::vector<TaskPtr>& Listing::of_list(const std::string& genre_id) const {
  static const std::vector<TaskPtr> none;
  const auto it = lists.find(genre_id);
  return it == lists.end() ? none : it->second;
}

namespace {

// Two splices with nothing changed in place, as one.
Splice join_moves(const Splice& earlier, const Splice& later) {
  Splice out = earlier;
  const auto& removed = earlier.removed;
  const auto& inserted = earlier.inserted;
  // A place among the list between the two: one this put in, or else the place of the task it
  // held before this, counted past those this took out.
  std::vector<bool> taken_out_again(inserted.size(), false);
  for (const auto& [at, id] : later.removed) {
    const auto put = std::lower_bound(inserted.begin(), inserted.end(), at,
                                      [](const auto& in, std::size_t i) { return in.first < i; });
    if (put != inserted.end() && put->first == at) {
      taken_out_again[static_cast<std::size_t>(put - inserted.begin())] = true;
      continue;
    }
    std::size_t was = at - static_cast<std::size_t>(put - inserted.begin());
    for (const auto& r : removed) {
      if (r.first > was) break;
      ++was;
    }
    out.removed.emplace_back(was, id);
  }
  std::sort(out.removed.begin(), out.removed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // What this put in and the later kept moves past what the later took out and put in.
  out.inserted.clear();
  for (std::size_t j = 0; j < inserted.size(); ++j) {
    if (taken_out_again[j]) continue;
    const std::size_t at = inserted[j].first;
    std::size_t now = at - static_cast<std::size_t>(
                               std::lower_bound(later.removed.begin(), later.removed.end(), at,
                                                [](const auto& r, std::size_t i) { return r.first < i; }) -
                               later.removed.begin());
    for (const auto& in : later.inserted) {
      if (in.first > now) break;
      ++now;
    }
    out.inserted.emplace_back(now, inserted[j].second);
  }
  out.inserted.insert(out.inserted.end(), later.inserted.begin(), later.inserted.end());
  std::sort(out.inserted.begin(), out.inserted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return out;
}

const auto by_place = [](const auto& a, const auto& b) { return a.first < b.first; };

}  // namespace

std::size_t Splice::was_at(std::size_t at) const {
  // Among the tasks that stay it has as many before it as it has after the change; before it,
  // those that were taken out stood between them too.
  std::size_t was = at - static_cast<std::size_t>(
                             std::lower_bound(inserted.begin(), inserted.end(), at,
                                              [](const auto& in, std::size_t i) { return in.first < i; }) -
                             inserted.begin());
  for (const auto& r : removed) {
    if (r.first > was) break;
    ++was;
  }
  return was;
}

Splice Splice::moved_form() const {
  Splice out = *this;
  out.changed.clear();
  for (const auto& [at, task] : changed) {
    out.removed.emplace_back(was_at(at), task->id);
    out.inserted.emplace_back(at, task);
  }
  std::sort(out.removed.begin(), out.removed.end(), by_place);
  std::sort(out.inserted.begin(), out.inserted.end(), by_place);
  return out;
}

Splice Splice::then(const Splice& later) const {
  // Changes in place alone, both: the later copy of each task stands.
  if (removed.empty() && inserted.empty() && later.removed.empty() && later.inserted.empty()) {
    Splice out = later;
    for (const auto& [at, task] : changed)
      if (std::none_of(later.changed.begin(), later.changed.end(), [&](const auto& c) { return c.first == at; }))
        out.changed.emplace_back(at, task);
    std::sort(out.changed.begin(), out.changed.end(), by_place);
    return out;
  }
  Splice out = join_moves(moved_form(), later.moved_form());
  out.count_after = later.count_after;
  return out;
}

void Change::add(const Change& later) {
  whole = whole || later.whole;
  genres = genres || later.genres;
  if (whole) {
    before.clear();
    after.clear();
    gone.clear();
    lists.clear();
    places = PlaceBook{};
    return;
  }
  for (const auto& [id, splice] : later.lists) {
    const auto [it, fresh] = lists.try_emplace(id, splice);
    if (!fresh) it->second = it->second.then(splice);
  }
  // The earliest state of each task is kept, and the latest.
  std::set<std::string> seen = ids_of(before);
  for (const auto& t : after) seen.insert(t->id);
  seen.insert(gone.begin(), gone.end());
  for (const auto& t : later.before)
    if (!seen.count(t->id)) before.push_back(t);
  std::set<std::string> newer = ids_of(later.after);
  newer.insert(later.gone.begin(), later.gone.end());
  const bool both_placed = placed() && later.placed();
  std::vector<TaskPtr> kept;
  PlaceBook kept_places;
  for (std::size_t i = 0; i < after.size(); ++i) {
    if (newer.count(after[i]->id)) continue;
    kept.push_back(std::move(after[i]));
    if (both_placed) kept_places.add(places.places[i], places.texts);
  }
  if (both_placed)
    for (const Place& p : later.places.places) kept_places.add(p, later.places.texts);
  after = std::move(kept);
  places = std::move(kept_places);
  std::erase_if(gone, [&](const std::string& id) { return newer.count(id) > 0; });
  after.insert(after.end(), later.after.begin(), later.after.end());
  gone.insert(gone.end(), later.gone.begin(), later.gone.end());
}

namespace {

// The listing without its tasks, and the tasks.
std::pair<Listing, std::vector<models::Task>> read_listing_apart(std::string_view text) {
  const Parts parts = split(text);
  Listing out;
  {
    HeadReader head;
    const element root = head.root(parts.head);
    out.at = number_of(member(root, "at"), "has no change log number");
    out.genres = genres_of(head.doc, member(root, "genres"));
    out.places = places_of(member(root, "places"), out.created_texts);
  }
  return {std::move(out), corebridge::task_list_from_text(parts.tasks)};
}

void take_tasks(Listing& listing, std::vector<models::Task> tasks) {
  auto shared_tasks = std::make_shared<const std::vector<TaskPtr>>(models::share(std::move(tasks)));
  std::vector<Place> places = std::exchange(listing.places, {});
  listing.placed = complete_places(places, *shared_tasks);
  listing.index.clear();
  listing.index.reserve(shared_tasks->size());
  for (std::size_t i = 0; i < shared_tasks->size(); ++i) {
    const TaskPtr& t = (*shared_tasks)[i];
    listing.index.emplace(t->id, Listing::Indexed{t.get(), listing.placed ? places[i] : Place{}});
  }
  // Kept for the figures' worker, which is handed every task's place after a whole reading.
  if (listing.placed) {
    auto read = std::make_shared<ReadPlaces>();
    read->book = PlaceBook{std::move(places), listing.created_texts};
    read->tasks.reserve(shared_tasks->size());
    for (const auto& t : *shared_tasks) read->tasks.push_back(t.get());
    read->at = listing.at;
    listing.read_places = std::move(read);
  } else {
    listing.read_places.reset();
  }
  listing.tasks = std::move(shared_tasks);
  sort_into_lists(listing);
}

}  // namespace

Listing read_whole_listing(const Call& call, std::optional<std::uint64_t> above) {
  // The answer's text goes before the tasks are indexed: at a hundred thousand tasks it is tens
  // of megabytes.
  auto [read, tasks] = [&] {
    const orvane_core::CoreText text =
        call("listing.keyed", above ? "{\"above\": " + std::to_string(*above) + "}" : std::string("{}"));
    return read_listing_apart(text.view());
  }();
  take_tasks(read, std::move(tasks));
  return std::move(read);
}

Change Cache::update(const Call& call) {
  const std::uint64_t before = version();
  Change change = read_on(call);
  // Numbers only grow: a change the log did not number past the last one is read whole, under a
  // number of its own.
  if (!change.empty() && !change.whole && listing_->at <= before) {
    read_whole(call, before);
    change = Change{};
    change.whole = true;
  }
  if (!change.empty()) record(change);
  return change;
}

void Cache::read_whole(const Call& call, std::uint64_t above) {
  listing_ = read_whole_listing(call, above > 0 ? std::optional(above) : std::nullopt);
  ++whole_reads_;
}

Change Cache::read_on(const Call& call) {
  Change change;
  if (listing_) {
    // The window is a leaving reader: a merge's rows come in once it has ended.
    const std::string args = "{\"after\": " + std::to_string(listing_->at) + ", \"leave_merges\": true}";
    const orvane_core::CoreText answer = call("changes.since", args);
    apply(change, answer.view());
  } else {
    change.whole = true;
  }
  if (change.whole) read_whole(call, version());
  return change;
}

void Cache::apply(Change& change, std::string_view text) {
  // An answer that says to read everything again holds nothing else.
  if (text.find(kTasksMember) == std::string_view::npos) {
    change.whole = true;
    return;
  }
  const Parts parts = split(text);
  HeadReader head;
  const element root = head.root(parts.head);
  const element whole = member(root, "whole");
  if (whole.type() != element_type::BOOL) unreadable("says not whether it is whole");
  if (whole.get_bool().value_unsafe() || !listing_->placed) {
    change.whole = true;
    return;
  }
  Listing& listing = *listing_;
  const std::uint64_t at = number_of(member(root, "at"), "has no change log number");
  const element genres = member(root, "genres");
  if (genres.type() != element_type::NULL_VALUE) {
    std::vector<models::Genre> read = genres_of(head.doc, genres);
    change.genres = read != listing.genres;
    listing.genres = std::move(read);
  }
  std::vector<std::string> gone;
  const element gone_ids = member(root, "gone");
  if (gone_ids.type() != element_type::ARRAY) unreadable("has gone tasks that are no list");
  const simdjson::dom::array gone_list = gone_ids.get_array().value_unsafe();
  for (element id : gone_list) {
    if (id.type() != element_type::STRING) unreadable("has a gone task that is no text");
    gone.emplace_back(id.get_string().value_unsafe());
  }
  std::vector<Place> places = places_of(member(root, "places"), listing.created_texts);
  std::vector<TaskPtr> written = models::share(corebridge::task_list_from_text(parts.tasks));
  if (!complete_places(places, written)) {
    change.whole = true;  // rows only SQLite orders
    return;
  }
  listing.at = at;
  drop_unchanged(listing, written, places);
  if (written.empty() && gone.empty()) return;

  std::vector<const models::Task*> leaving;
  for (const auto& id : gone)
    if (const models::Task* t = listing.find(id)) leaving.push_back(t);
  for (const auto& t : written)
    if (const models::Task* old = listing.find(t->id)) leaving.push_back(old);
  change.gone = std::move(gone);
  place_written(change, std::move(leaving), std::move(written), places);
}

namespace {

// Puts `value` in place of the element at `from`, where `to` is its place counted with that
// element still in: only the elements between the two places move, each once.
void move_into_place(std::vector<TaskPtr>& v, std::size_t from, std::size_t to, TaskPtr value) {
  const auto at = [&](std::size_t i) { return v.begin() + static_cast<std::ptrdiff_t>(i); };
  if (to <= from) {
    std::move_backward(at(to), at(from), at(from + 1));
  } else {
    std::move(at(from + 1), at(to), at(from));
    --to;
  }
  v[to] = std::move(value);
}

// The first of a list's tasks `own` that does not come before `place`: a list's tasks stand in the
// listing's order too.
std::vector<TaskPtr>::const_iterator list_place(const Listing& listing, const std::vector<TaskPtr>& own,
                                                const Place& place) {
  return std::lower_bound(own.begin(), own.end(), place, [&](const TaskPtr& t, const Place& b) {
    return place_before(listing.index.at(t->id).place, b, listing.created_texts);
  });
}

// Where `task` stands among its list's tasks `own`, found by its place in the listing's order.
std::optional<std::size_t> index_in_list(const Listing& listing, const std::vector<TaskPtr>& own,
                                         const models::Task* task) {
  const Place* p = listing.place_of(task->id);
  auto at = p ? list_place(listing, own, *p) : own.end();
  if (at == own.end() || at->get() != task)
    at = std::find_if(own.begin(), own.end(), [&](const TaskPtr& t) { return t.get() == task; });
  if (at == own.end()) return std::nullopt;
  return static_cast<std::size_t>(at - own.begin());
}

// The places the leaving tasks hold among their lists, while the listing still holds them.
std::map<std::string, Splice> taken_from_lists(const Listing& listing,
                                               const std::vector<const models::Task*>& leaving) {
  std::map<std::string, Splice> out;
  for (const models::Task* t : leaving)
    if (const auto own = listing.lists.find(t->genre_id); own != listing.lists.end())
      if (const auto at = index_in_list(listing, own->second, t)) out[t->genre_id].removed.emplace_back(*at, t->id);
  return out;
}

// The places the written tasks took among their lists, once the listing holds them, and how
// many tasks each list holds then.
void put_in_lists(const Listing& listing, const std::vector<TaskPtr>& written, const std::vector<bool>& in_place,
                  std::map<std::string, Splice>& lists) {
  for (std::size_t k = 0; k < written.size(); ++k) {
    const TaskPtr& t = written[k];
    if (const auto own = listing.lists.find(t->genre_id); own != listing.lists.end())
      if (const auto at = index_in_list(listing, own->second, t.get()))
        (in_place[k] ? lists[t->genre_id].changed : lists[t->genre_id].inserted).emplace_back(*at, t);
  }
  for (auto& [id, splice] : lists) {
    std::sort(splice.removed.begin(), splice.removed.end(), by_place);
    std::sort(splice.inserted.begin(), splice.inserted.end(), by_place);
    std::sort(splice.changed.begin(), splice.changed.end(), by_place);
    splice.count_after = listing.of_list(id).size();
  }
}

}  // namespace

void Cache::place_written(Change& change, std::vector<const models::Task*> leaving, std::vector<TaskPtr> written,
                          const std::vector<Place>& places) {
  Listing& listing = *listing_;
  // A task written again at the same place of the same list changes in place: it moves no other.
  std::vector<bool> in_place(written.size(), false);
  std::unordered_set<const models::Task*> staying;  // the old copies of those
  for (std::size_t k = 0; k < written.size(); ++k)
    if (const auto held = listing.index.find(written[k]->id); held != listing.index.end())
      if (held->second.task->genre_id == written[k]->genre_id &&
          same_place(held->second.place, places[k], listing.created_texts)) {
        in_place[k] = true;
        staying.insert(held->second.task);
      }
  std::vector<const models::Task*> moving;
  for (const models::Task* t : leaving)
    if (!staying.count(t)) moving.push_back(t);
  change.lists = taken_from_lists(listing, moving);
  place_in_listing(change, std::move(leaving), written, places);
  put_in_lists(listing, written, in_place, change.lists);
  change.places.places.reserve(places.size());
  for (const Place& p : places) change.places.add(p, listing.created_texts);
  change.after = std::move(written);
}

void Cache::place_in_listing(Change& change, std::vector<const models::Task*> leaving,
                             const std::vector<TaskPtr>& written, const std::vector<Place>& places) {
  Listing& listing = *listing_;
  const std::string_view texts = listing.created_texts;
  std::vector<std::size_t> order(written.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return place_before(places[a], places[b], texts); });
  // Every task the vector holds is indexed, with its place.
  const auto place_at = [&](const TaskPtr& t) -> const Place& { return listing.index.at(t->id).place; };
  const auto unlist = [&](const TaskPtr& t) {
    listing.index.erase(t->id);  // while its text lives
    change.before.push_back(t);
  };
  const auto list = [&](std::size_t k) {
    listing.index.erase(written[k]->id);  // a key kept would view an older copy's text
    listing.index.emplace(written[k]->id, Listing::Indexed{written[k].get(), places[k]});
  };

  // A few, each found by its place and moved into or out of the vector: the listing is not
  // walked, so an edit costs the same at any size. The tasks are copied first when a worker
  // still holds them.
  constexpr std::size_t kFewMoves = 12;
  if (leaving.size() + written.size() <= kFewMoves) {
    if (!sole_owner(listing.tasks)) listing.tasks = std::make_shared<const std::vector<TaskPtr>>(listing.all());
    auto& tasks = const_cast<std::vector<TaskPtr>&>(*listing.tasks);
    const auto at_place = [&](const Place& p) {
      return static_cast<std::size_t>(
          std::lower_bound(tasks.begin(), tasks.end(), p,
                           [&](const TaskPtr& t, const Place& b) { return place_before(place_at(t), b, texts); }) -
          tasks.begin());
    };
    const auto index_in_all = [&](const models::Task* t) -> std::optional<std::size_t> {
      const Place* p = listing.place_of(t->id);
      std::size_t i = p ? at_place(*p) : tasks.size();
      if (i >= tasks.size() || tasks[i].get() != t)
        i = static_cast<std::size_t>(
            std::find_if(tasks.begin(), tasks.end(), [&](const TaskPtr& x) { return x.get() == t; }) - tasks.begin());
      if (i >= tasks.size()) return std::nullopt;
      return i;
    };
    const auto leave_list = [&](const models::Task* t) {
      if (const auto own = listing.lists.find(t->genre_id); own != listing.lists.end()) {
        if (const auto at = index_in_list(listing, own->second, t))
          own->second.erase(own->second.begin() + static_cast<std::ptrdiff_t>(*at));
        if (own->second.empty()) listing.lists.erase(own);
      }
    };
    const auto join_list = [&](std::size_t k) {
      std::vector<TaskPtr>& own = listing.lists[written[k]->genre_id];
      own.insert(list_place(listing, own, places[k]), written[k]);
    };
    // The old copy of each task written again stays until its new copy takes its place below.
    std::vector<const models::Task*> old_copies(written.size(), nullptr);
    for (std::size_t k = 0; k < written.size(); ++k)
      if (const auto it = std::find_if(leaving.begin(), leaving.end(),
                                       [&](const models::Task* t) { return t->id == written[k]->id; });
          it != leaving.end())
        old_copies[k] = *it;
    for (const models::Task* t : leaving) {
      if (std::find(old_copies.begin(), old_copies.end(), t) != old_copies.end()) continue;
      const std::optional<std::size_t> i = index_in_all(t);
      if (!i) continue;
      leave_list(t);
      unlist(tasks[*i]);
      tasks.erase(tasks.begin() + static_cast<std::ptrdiff_t>(*i));
    }
    for (std::size_t k : order) {
      const models::Task* old = old_copies[k];
      const std::optional<std::size_t> from = old ? index_in_all(old) : std::nullopt;
      if (!from) {
        tasks.insert(tasks.begin() + static_cast<std::ptrdiff_t>(at_place(places[k])), written[k]);
        join_list(k);
        list(k);
        continue;
      }
      // Found while the old copy still stands with its place: only the tasks between move.
      const std::size_t to = at_place(places[k]);
      const auto own = old->genre_id == written[k]->genre_id ? listing.lists.find(old->genre_id) : listing.lists.end();
      const std::optional<std::size_t> own_from = own != listing.lists.end() ? index_in_list(listing, own->second, old)
                                                                             : std::nullopt;
      if (own_from)
        move_into_place(own->second, *own_from,
                        static_cast<std::size_t>(list_place(listing, own->second, places[k]) - own->second.begin()),
                        written[k]);
      else leave_list(old);
      unlist(tasks[*from]);
      move_into_place(tasks, *from, to, written[k]);
      if (!own_from) join_list(k);
      list(k);
    }
    return;
  }

  // Many: the old states go and the new ones come in at their places in one pass.
  std::sort(leaving.begin(), leaving.end());
  const auto leaves = [&](const models::Task* t) { return std::binary_search(leaving.begin(), leaving.end(), t); };
  const std::vector<TaskPtr>& old_tasks = listing.all();
  // Moved when no worker holds them, else shared.
  auto* movable = sole_owner(listing.tasks) ? const_cast<std::vector<TaskPtr>*>(listing.tasks.get()) : nullptr;
  auto tasks = std::make_shared<std::vector<TaskPtr>>();
  tasks->reserve(old_tasks.size() + written.size());
  std::size_t next = 0;
  for (std::size_t i = 0; i <= old_tasks.size(); ++i) {
    const Place* here = i < old_tasks.size() ? &place_at(old_tasks[i]) : nullptr;
    while (next < order.size() && (!here || place_before(places[order[next]], *here, texts)))
      tasks->push_back(written[order[next++]]);
    if (!here) break;
    if (!leaving.empty() && leaves(old_tasks[i].get())) {
      unlist(old_tasks[i]);
      continue;
    }
    tasks->push_back(movable ? std::move((*movable)[i]) : old_tasks[i]);
  }
  listing.tasks = std::move(tasks);
  for (std::size_t k = 0; k < written.size(); ++k) list(k);
  sort_into_lists(listing);
}

bool Cache::replace(Listing fresh) {
  // A listing this one has read past already holds all the other did.
  if (listing_ && listing_->at >= fresh.at) return false;
  listing_ = std::move(fresh);
  Change change;
  change.whole = true;
  record(std::move(change));
  return true;
}

void Cache::drop() {
  dropped_at_ = version();
  listing_.reset();
}

void Cache::record(Change change) {
  const std::uint64_t before = recent_.empty() ? kept_from_ : recent_.back().first;
  // A reader behind a whole change reads everything anyway: the changes before it go, and with
  // them the tasks of an earlier listing they hold.
  if (change.whole) {
    recent_.clear();
    kept_from_ = before;
  }
  recent_.emplace_back(listing_->at, std::move(change));
  while (recent_.size() > kKeptChanges) {
    kept_from_ = recent_.front().first;
    recent_.pop_front();
  }
}

std::uint64_t Cache::version() const { return listing_ ? listing_->at : dropped_at_; }

Change Cache::since(std::uint64_t version) const {
  Change out;
  if (version >= this->version()) return out;
  if (version < kept_from_) {
    out.whole = true;
    return out;
  }
  for (const auto& [v, change] : recent_)
    if (v > version) out.add(change);
  return out;
}

}  // namespace store_listing
