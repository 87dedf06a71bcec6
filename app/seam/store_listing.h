// The library's lists and live tasks as the window shows them, kept by the store between changes:
// read whole once, then brought up to date with only the rows written since (the file's change log),
// each put back at its place in the listing's order. A reader learns what changed since it last
// looked, so it redraws that alone.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "library_core.hpp"
#include "seam/models.h"

namespace store_listing {

using TaskPtr = models::TaskPtr;

// Where the core's listing puts a task: by its completed flag, its position, its creation time as
// stored (none before any text, texts byte by byte; the text kept in the listing's pool of
// them), then its row id. Plain data, so that a listing of a hundred thousand moves as bytes.
struct Place {
  bool completed = false;
  bool created_null = true;
  std::int64_t sort_order = 0;
  std::uint32_t created_at = 0, created_size = 0;
  std::int64_t rowid = 0;
};
// The listing's order of two places whose texts are in `texts`.
bool place_before(const Place& a, const Place& b, std::string_view texts);

// Places with the texts they name, apart from any listing: what a worker holds of the places of
// tasks it was handed.
struct PlaceBook {
  std::vector<Place> places;
  std::string texts;

  // Appends a place whose text is in `texts`.
  void add(const Place& place, std::string_view texts) { places.push_back(copied(place, texts, this->texts)); }
  // The place with its text, read in `from`, appended to `to`.
  static Place copied(Place place, std::string_view from, std::string& to);
};

// The places of a listing's tasks as they stood at the log's number `at`, each beside its task's
// address: handed to a worker with what was written since (whose `before` holds the tasks
// written over, so no address here is given to another task meanwhile), they name every task's
// place.
struct ReadPlaces {
  PlaceBook book;
  std::vector<const models::Task*> tasks;  // one for each place
  std::uint64_t at = 0;
};

// Every list and live task, in the listing's order, as the change log stood at `at`.
struct Listing {
  std::uint64_t at = 0;
  std::vector<models::Genre> genres;
  // Shared, so that a worker may keep the tasks of a moment while the listing moves on. The
  // tasks of one reading share one block: no allocation or count of their own per task.
  std::shared_ptr<const std::vector<TaskPtr>> tasks = std::make_shared<const std::vector<TaskPtr>>();
  std::string created_texts;
  // Whether each task has its place; not when the core could not give them (rows only SQLite
  // orders).
  bool placed = false;
  // The places read beside the tasks, until the tasks are taken in (`take_tasks`).
  std::vector<Place> places;
  // The places as the listing was read whole, kept until it is read whole again (none without
  // places).
  std::shared_ptr<const ReadPlaces> read_places;

  const std::vector<TaskPtr>& all() const { return *tasks; }

  // The task of that id, or nullptr.
  const models::Task* find(std::string_view id) const;
  // Where the task of that id stands, or nullptr (none, or a listing without places).
  const Place* place_of(std::string_view id) const;
  // The places of `tasks` as they stand, gathered from the index (every task is looked up);
  // none for a listing without places.
  std::shared_ptr<const ReadPlaces> gathered_places() const;
  // The tasks of one list when `genre_id` names one, else every task: shared, for a view to hold.
  const std::vector<TaskPtr>& tasks_of(const std::optional<std::string>& genre_id = std::nullopt) const;
  // Copies of the same tasks.
  std::vector<models::Task> copies(const std::optional<std::string>& genre_id = std::nullopt) const;
  // The tasks of one list, in the listing's order (none for a list without tasks): shared, so a
  // view holds them without a copy.
  const std::vector<TaskPtr>& of_list(const std::string& genre_id) const;

  // Keyed by the tasks' own ids: the task and its place (of none when there are no places). The
  // one home of the places: the order of `tasks` is theirs.
  struct Indexed {
    const models::Task* task = nullptr;
    Place place;
  };
  std::unordered_map<std::string_view, Indexed> index;
  // Each list's tasks, in the listing's order, kept beside the tasks: a list's page or column
  // reads its own without walking every task.
  std::unordered_map<std::string, std::vector<TaskPtr>> lists;
};

// Where a change goes among one list's tasks, in the listing's order: the tasks taken out, by
// their places before it (ascending), those put in, by their places after it (ascending), and
// those changed in place (written again at the same place of the same list), by their places
// after it (ascending), with their new copies. It is the one shape a change of a list has, from
// the kept listing to the views that show it.
struct Splice {
  std::vector<std::pair<std::size_t, std::string>> removed;
  std::vector<std::pair<std::size_t, TaskPtr>> inserted;
  std::vector<std::pair<std::size_t, TaskPtr>> changed;
  std::size_t count_after = 0;  // the list's tasks after it

  bool empty() const { return removed.empty() && inserted.empty() && changed.empty(); }
  // Where a task that stays, at `at` after the change, stood before it.
  std::size_t was_at(std::size_t at) const;
  // The same change with each task changed in place taken out and put in where it stands.
  Splice moved_form() const;
  // This splice followed by `later`, as one: from the list before this to the list after that.
  Splice then(const Splice& later) const;
};

// What changed between two readings.
struct Change {
  bool whole = false;   // read whole again: anything may have changed
  bool genres = false;  // the lists were read again
  // The tasks written, as they were (those the listing held) and as they are now (live ones),
  // and the ids of those no longer live.
  std::vector<TaskPtr> before;
  std::vector<TaskPtr> after;
  std::vector<std::string> gone;
  // The places of `after`, one for each, for a reader on another thread (none when not known).
  PlaceBook places;
  // Each list's part of it, keyed by the list's id (a task moved between lists leaves one and
  // enters the other).
  std::map<std::string, Splice> lists;

  bool empty() const { return !whole && !genres && after.empty() && gone.empty(); }
  // Whether each task of `after` has its place.
  bool placed() const { return places.places.size() == after.size(); }
  // What this and a later change together changed.
  void add(const Change& later);
};

// Reads a whole listing ("listing.keyed") or what changed after a number ("changes.since").
using Call = std::function<orvane_core::CoreText(std::string_view method, std::string_view args_json)>;

// Reads the whole listing ("listing.keyed") through `call`, its tasks shared and indexed with
// their places, named by a number past `above` when one is given; raises on an answer that is
// not one.
Listing read_whole_listing(const Call& call, std::optional<std::uint64_t> above = std::nullopt);

class Cache {
 public:
  // Brings the listing up to date through `call` and answers what changed since the last update.
  Change update(const Call& call);
  const Listing& listing() const { return *listing_; }
  bool has_listing() const { return listing_.has_value(); }
  // A listing read elsewhere (the merge's worker), at its change log number: the next update reads
  // what was written after it. False, with nothing changed, when this one has read that far.
  bool replace(Listing fresh);
  // Read whole at the next update.
  void drop();

  // The change log's number of the listing as the last change left it, which names it
  // everywhere; a reader keeps the number it drew. Numbers only grow: a whole reading is named
  // past the last one (the core logs a mark where the log stands below it).
  std::uint64_t version() const;
  // How many times the whole listing was read here.
  std::uint64_t whole_reads() const { return whole_reads_; }
  // Everything changed since `version`: whole when the reader is further behind than kept.
  Change since(std::uint64_t version) const;

 private:
  // What changed since the listing's number, read whole when the core says so.
  Change read_on(const Call& call);
  void read_whole(const Call& call, std::uint64_t above);
  void apply(Change& change, std::string_view text);
  // The tasks that leave go and the written ones come in at their places, with where each list's
  // tasks changed.
  void place_written(Change& change, std::vector<const models::Task*> leaving, std::vector<TaskPtr> written,
                     const std::vector<Place>& places);
  // The same in the listing and its lists: one by one, or in one pass when there are many.
  void place_in_listing(Change& change, std::vector<const models::Task*> leaving, const std::vector<TaskPtr>& written,
                        const std::vector<Place>& places);
  void record(Change change);

  std::optional<Listing> listing_;
  std::uint64_t dropped_at_ = 0;  // the number of the listing dropped last
  std::uint64_t whole_reads_ = 0;
  // The changes of the last versions, oldest first: (version, change), and the version before
  // the oldest of them.
  std::deque<std::pair<std::uint64_t, Change>> recent_;
  std::uint64_t kept_from_ = 0;
};

}  // namespace store_listing
