/*
 * Works out the window's figures, either in one pass over a set of tasks or from state kept
 * between asks on a thread of its own. An ask goes from Worker::ask as a job into
 * KeptFigures::work_out, which moves the places and counts along with the change and sends the
 * tally that change alone, or every task when the kept state cannot follow. The result comes back
 * queued to Worker::finished, which starts a waiting job before it emits `ready`. KeptFigures has
 * no lock and relies on Worker running one job at a time.
 */
#include "windows/window_figures.h"

#include <QMetaObject>

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>
#include <string_view>

#include "rules/projects.h"
#include "rules/timefmt_order.h"
#include "system/diagnostics.h"
#include "views/tasks/task_list_overdue.h"

namespace window_figures {

views::OpenCounts open_counts_of(const std::vector<models::Task>& tasks) {
  return open_counts_of(models::pointers_to(tasks));
}

views::OpenCounts open_counts_of(const std::vector<const models::Task*>& tasks) {
  // The total under no list id exists from the start, so an empty set of tasks still answers 0 for
  // it. Two open tasks in list a and one in b give 3 for the total, 2 for a and 1 for b; a list
  // without open tasks gets no entry.
  views::OpenCounts counts{{std::nullopt, 0}};
  // Counted under views of the tasks' list ids: a key copied per task would cost more.
  std::map<std::string_view, std::int64_t> per_list;
  for (const auto* t : projects::tasks_for_counts(tasks)) {
    if (t->completed) continue;
    ++counts[std::nullopt];
    ++per_list[t->genre_id];
  }
  for (const auto& [id, n] : per_list) counts[std::string(id)] = n;
  return counts;
}

views::DueRanks due_ranks(const std::vector<models::TaskPtr>& tasks) {
  views::DueRanks ranks(tasks.size());
  std::uint32_t place = 0;
  // Turns an order into ranks: due_order names task indexes from first to last, and each index
  // receives its position. An order of 2, 0, 1 gives task 2 rank 0, task 0 rank 1 and task 1 rank
  // 2.
  for (const std::size_t i : timefmt::due_order(models::pointers_to(tasks))) ranks[i] = place++;
  return ranks;
}

template <class T>
insights::OverviewAndInsights all_figures(const stats::StatsTasks& lean, const std::vector<T>& tasks,
                                          const std::vector<models::Genre>& genres,
                                          const std::optional<timefmt::AwareDateTime>& now, const IdSet& excluded) {
  return insights::compute_overview_and_insights_from(lean, tasks, genres, now, excluded);
}
// The template's body is in this source file, so each element type that callers elsewhere use
// needs an explicit instantiation here to link.
template insights::OverviewAndInsights all_figures(const stats::StatsTasks&, const std::vector<models::Task>&,
                                                   const std::vector<models::Genre>&,
                                                   const std::optional<timefmt::AwareDateTime>&, const IdSet&);
template insights::OverviewAndInsights all_figures(const stats::StatsTasks&, const std::vector<models::TaskPtr>&,
                                                   const std::vector<models::Genre>&,
                                                   const std::optional<timefmt::AwareDateTime>&, const IdSet&);

template <class T>
insights::OverviewAndInsights list_figures(const std::vector<T>& list_tasks, const std::vector<models::Genre>& genres,
                                           const std::optional<timefmt::AwareDateTime>& now, const IdSet& excluded,
                                           const std::string& week_start) {
  return insights::compute_overview_and_insights_from(stats::stats_tasks(list_tasks, week_start), list_tasks, genres,
                                                      now, excluded);
}
template insights::OverviewAndInsights list_figures(const std::vector<models::Task>&, const std::vector<models::Genre>&,
                                                    const std::optional<timefmt::AwareDateTime>&, const IdSet&,
                                                    const std::string&);
template insights::OverviewAndInsights list_figures(const std::vector<models::TaskPtr>&,
                                                    const std::vector<models::Genre>&,
                                                    const std::optional<timefmt::AwareDateTime>&, const IdSet&,
                                                    const std::string&);

namespace {

using models::task_of;

// A place as the tally is told it, its text viewed in `texts`.
insights::TallyPlace tally_place(const store_listing::Place& p, std::string_view texts) {
  // The created text is a slice of `texts`: offset 10 and size 5 view characters 10 to 14. The
  // result borrows it, so `texts` must stay unchanged until the tally has been told. A null text
  // is kept apart from an empty one.
  return insights::TallyPlace{
      p.sort_order, p.created_null ? std::nullopt : std::optional(texts.substr(p.created_at, p.created_size)), p.rowid};
}

// The figures of the shown list alone, from its tasks among `tasks`; none when no list is shown.
template <class Tasks>
std::optional<insights::OverviewAndInsights> shown_list_figures(const Tasks& tasks, const Inputs& inputs,
                                                                const timefmt::AwareDateTime& at) {
  if (!inputs.list_id) return std::nullopt;
  // The list's tasks are copied into a vector of their own; a list without tasks still gets
  // figures, worked out from an empty vector.
  std::vector<models::Task> own;
  for (const auto& t : tasks)
    if (task_of(t).genre_id == *inputs.list_id) own.push_back(task_of(t));
  return list_figures(own, inputs.genres, at, inputs.excluded, inputs.week_start);
}

}  // namespace

Figures work_out(const std::vector<models::TaskPtr>& tasks, Inputs inputs, bool with_due_ranks) {
  Figures out;
  // One moment is taken for all the figures, so that none of them sees a later clock than another.
  out.at = timefmt::now_local();
  out.figures = all_figures(stats::stats_tasks(tasks, inputs.week_start), tasks, inputs.genres, out.at,
                            inputs.excluded);
  out.open_counts = open_counts_of(models::pointers_to(tasks));
  if (with_due_ranks) out.due_ranks = due_ranks(tasks);
  out.next_overdue_ms = task_list::next_overdue_ms(tasks, out.at);
  for (const auto& t : tasks) out.completed += t->completed ? 1 : 0;
  out.list = shown_list_figures(tasks, inputs, out.at);
  // Moved last, because the steps above still read the genres, the excluded ids and the shown
  // list's id.
  out.inputs = std::move(inputs);
  return out;
}

KeptFigures::~KeptFigures() {
  if (!tally_) return;
  // An exception leaving a destructor ends the program, so a failed drop is logged instead.
  try {
    insights::drop_tally(*tally_);
  } catch (...) {
    diagnostics::logger().exception("the window's kept figures could not be let go", std::current_exception());
  }
}

bool KeptFigures::take_places(const store_listing::Change& change) {
  // Done even when the answer will be false: the keys are addresses, and an entry left behind
  // could later be taken for a new task at the same address.
  for (const auto& t : change.before) place_of_.erase(t.get());
  if (!placed_ || !change.placed()) return false;
  for (std::size_t i = 0; i < change.after.size(); ++i)
    place_of_[change.after[i].get()] = store_listing::PlaceBook::copied(change.places.places[i], change.places.texts,
                                                                        place_texts_);
  // The texts of places let go stay behind until they are most of the texts.
  if (place_texts_.size() > 2 * kept_text_bytes_ + (std::size_t{1} << 20)) {
    std::string texts;
    // Each place is rewritten to point into the new string while the old one is still read, so the
    // old string is replaced only after the loop.
    for (auto& [task, place] : place_of_) place = store_listing::PlaceBook::copied(place, place_texts_, texts);
    place_texts_ = std::move(texts);
    kept_text_bytes_ = place_texts_.size();
  }
  return true;
}

void KeptFigures::keep_places(const AllPlaces& places) {
  place_of_.clear();
  place_texts_.clear();
  kept_text_bytes_ = 0;
  const store_listing::ReadPlaces* read = places.read.get();
  // Tasks and places are paired by index, so lists of different length cannot be used, and the
  // places then count as unknown.
  placed_ = read && read->tasks.size() == read->book.places.size();
  if (!placed_) return;
  place_of_.reserve(read->tasks.size());
  for (std::size_t i = 0; i < read->tasks.size(); ++i) place_of_.emplace(read->tasks[i], read->book.places[i]);
  place_texts_ = read->book.texts;
  kept_text_bytes_ = place_texts_.size();
  // The places read are brought up to date with what was written since. When that cannot be
  // followed, the call with nothing clears them all; it has no read places and so returns above
  // without going deeper.
  if (places.since && (places.since->whole || !take_places(*places.since))) keep_places({});
}

// Adds a task with sign 1 and takes it out with -1. Taking out must find the wall time that adding
// stored, so both use the offset saved by keep_whole(); work_out() rebuilds everything when the
// offset changes.
void KeptFigures::count(const models::Task& t, int sign) {
  completed_ += t.completed ? sign : 0;
  if (!t.completed) {
    open_counts_[std::nullopt] += sign;
    open_counts_[t.genre_id] += sign;
  }
  if (const auto wall = task_list::overdue_wall(t, timefmt::FixedZone(zone_offset_))) {
    // Erasing by iterator removes one entry; erasing by value would also drop the other tasks that
    // turn overdue at the same moment.
    if (sign > 0) overdue_walls_.insert(*wall);
    else if (const auto it = overdue_walls_.find(*wall); it != overdue_walls_.end()) overdue_walls_.erase(it);
  }
}

void KeptFigures::keep_whole(const std::vector<store_listing::TaskPtr>& tasks, const timefmt::FixedZone& zone) {
  std::vector<const models::Task*> all;
  all.reserve(tasks.size());
  for (const auto& t : tasks) all.push_back(t.get());
  by_id_.clear();
  by_id_.reserve(all.size());
  for (const auto* t : all) by_id_[t->id] = t;
  open_counts_ = open_counts_of(all);
  completed_ = 0;
  zone_offset_ = zone.offset_s;
  overdue_walls_.clear();
  for (const auto* t : all) {
    completed_ += t->completed ? 1 : 0;
    if (const auto wall = task_list::overdue_wall(*t, zone)) overdue_walls_.insert(*wall);
  }
}

bool KeptFigures::follow(const store_listing::Change& change) {
  const auto plain = [](const store_listing::TaskPtr& t) { return t->is_regular(); };
  // Both sides are checked before anything is counted, so a refusal leaves the counts untouched.
  if (!std::all_of(change.before.begin(), change.before.end(), plain) ||
      !std::all_of(change.after.begin(), change.after.end(), plain))
    return false;
  for (const auto& t : change.before) {
    count(*t, -1);
    // The key is a view of the old task's own id. The entry must go before the new version is
    // stored, since assigning to an existing entry keeps its old key, which would dangle once the
    // old task is freed. The pointer check spares an entry that already belongs to another task.
    if (const auto it = by_id_.find(t->id); it != by_id_.end() && it->second == t.get()) by_id_.erase(it);
  }
  for (const auto& t : change.after) {
    count(*t, 1);
    by_id_[t->id] = t.get();
  }
  // A list whose last open task went keeps no count of nought: the sidebar is told of lists it
  // holds tasks of, as a fresh count tells it.
  std::erase_if(open_counts_, [](const auto& entry) { return entry.first && entry.second == 0; });
  return true;
}

Figures KeptFigures::work_out(std::shared_ptr<const std::vector<store_listing::TaskPtr>> tasks,
                              const std::optional<store_listing::Change>& change, Inputs inputs,
                              const AllPlaces& places) {
  Figures out;
  out.at = timefmt::now_local();
  const timefmt::FixedZone zone = out.at.zone();
  insights::TallyChange sent;
  sent.tally = tally_;
  // The places follow every change, so that a whole send after one still has them.
  const bool placed_change = change && !change->whole && take_places(*change);
  // follow() stands last because it alters the counts: it runs only when a tally exists, the
  // places were followed and the zone offset is unchanged. A first call, or one after a failure,
  // has no tally and sends everything.
  sent_whole_ = !tally_ || !placed_change || zone.offset_s != zone_offset_ || !follow(*change);
  if (sent_whole_) {
    // After a followed change the kept places are already current, and reading them anew from
    // `places`, which may be empty, would lose them.
    if (!placed_change) keep_places(places);
    keep_whole(*tasks, zone);
    sent = insights::TallyChange{tally_, true, {}, {}, {}};
    sent.written.reserve(tasks->size());
    for (const auto& t : *tasks) sent.written.push_back(t.get());
    if (placed_) {
      auto& places = sent.places.emplace();
      places.reserve(tasks->size());
      for (const auto& t : *tasks) {
        const auto it = place_of_.find(t.get());
        // Stopping early leaves fewer places than tasks, which the size check below detects.
        if (it == place_of_.end()) break;
        places.push_back(tally_place(it->second, place_texts_));
      }
      // A task without its place: the whole set goes in its order, as every one after it.
      if (places.size() != tasks->size()) {
        // This clears the texts that the places gathered so far view, so those places are dropped
        // right after.
        keep_places({});
        sent.places.reset();
      }
    }
  } else {
    // The pointers and text views sent here borrow from `change`, which the caller holds until
    // this call returns.
    for (const auto& t : change->after) sent.written.push_back(t.get());
    auto& places = sent.places.emplace();
    for (const auto& p : change->places.places) places.push_back(tally_place(p, change->places.texts));
    sent.gone = change->gone;
  }
  // Looks in the index as it stands after the change; an id without a task is simply left out of
  // the answer.
  const insights::TasksByIds find = [this](const std::set<std::string>& ids) {
    std::unordered_map<std::string, const models::Task*> found;
    for (const auto& id : ids)
      if (const auto it = by_id_.find(id); it != by_id_.end()) found.emplace(id, it->second);
    return found;
  };
  try {
    insights::TallyFigures answer = insights::tally_figures(sent, inputs.genres, out.at, inputs.excluded,
                                                            inputs.week_start, find);
    tally_ = answer.tally;
    out.figures = std::move(answer.figures);
  } catch (...) {
    // The tally may hold part of the change: it is let go, and the next ask sends every task.
    if (tally_) {
      try {
        // A second failure is swallowed so that the first one is what gets thrown on.
        insights::drop_tally(*tally_);
      } catch (...) {
      }
    }
    // Without a tally the next call takes the whole path, which also rebuilds the counts this
    // change had already altered.
    tally_.reset();
    throw;
  }
  out.open_counts = open_counts_;
  const bool local = timefmt::local_offset_at(out.at.instant()) == out.at.offset_s;
  // Finds the first wall time strictly after now, as a task whose moment has come needs no timer.
  // With 09:00, 12:00 and 15:00 kept, at 12:00 it picks 15:00.
  const auto soonest = overdue_walls_.upper_bound(out.at.wall);
  out.next_overdue_ms = task_list::overdue_ms_until(
      soonest == overdue_walls_.end() ? std::nullopt : std::optional<timefmt::WallMicros>(*soonest), out.at, local);
  out.completed = completed_;
  out.list = shown_list_figures(*tasks, inputs, out.at);
  out.inputs = std::move(inputs);
  return out;
}

Worker::Worker(QObject* parent) : QObject(parent) {}

// The running job uses this object's members, so its thread must end before they are destroyed.
Worker::~Worker() { threads_.stop_and_join(); }

std::uint64_t Worker::ask(std::shared_ptr<const std::vector<store_listing::TaskPtr>> tasks, Inputs inputs,
                          std::optional<store_listing::Change> change, AllPlaces places) {
  Job job{++asked_, std::move(tasks), std::move(inputs), std::move(change), std::move(places)};
  // A waiting ask that is dropped still changed the tasks: its change comes first.
  if (pending_ && job.change) {
    // With ask 1 running and ask 2 waiting, ask 3 takes over the change of 2 joined with its own,
    // and 2 never gets a `ready`. If 2 knew no change, the joined change is unknown as well and 3
    // sends every task.
    if (pending_->change) {
      pending_->change->add(*job.change);
      job.change = std::move(pending_->change);
    } else {
      job.change.reset();
    }
  }
  if (running_) pending_ = std::move(job);
  else start(std::move(job));
  return asked_;
}

void Worker::start(Job job) {
  running_ = true;
  // Held through a shared pointer because the lambda's captures are const: the job's parts can
  // still be moved out through it.
  auto shared = std::make_shared<Job>(std::move(job));
  threads_.start("orvane-figures", [this, shared, kept = kept_] {
    std::shared_ptr<const Figures> figures;
    try {
      figures = std::make_shared<const Figures>(
          kept->work_out(std::move(shared->tasks), shared->change, std::move(shared->inputs), shared->places));
      // Counted only when the work succeeded; a failure still reports back below with empty
      // figures, so that the next job can start.
      if (kept->sent_whole()) ++whole_sends_;
    } catch (...) {
      diagnostics::logger().exception("the window's figures could not be worked out", std::current_exception());
    }
    // Queued to this object's thread; dropped with the object, which waits for this thread.
    QMetaObject::invokeMethod(
        this, [this, number = shared->number, figures] { finished(number, figures); }, Qt::QueuedConnection);
  });
}

void Worker::finished(std::uint64_t number, std::shared_ptr<const Figures> figures) {
  // The waiting job starts before the signal goes out, so a receiver that asks again from its slot
  // finds the worker busy and its ask waits its turn. The number sent may therefore be lower than
  // asked().
  running_ = false;
  if (pending_) {
    Job next = std::move(*pending_);
    pending_.reset();
    start(std::move(next));
  }
  emit ready(number, std::move(figures));
}

}  // namespace window_figures
