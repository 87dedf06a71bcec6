// The window's figures that depend on every task: the overview and insights of every list (the
// header, the rings), the sidebar's counts of open tasks, the tasks' due ranks and the moment
// the next task turns overdue. One rule works them out, for a render on the main thread, for a
// sync's merge over the listing it read, and for the figures worker, which works them out from a
// snapshot of the listing on a thread of its own after a change and hands them back queued. One
// job runs at a time: an ask made meanwhile waits, an older waiting ask is dropped, so what
// lands is never older than what was asked for last.
#pragma once

#include <QObject>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string_view>
#include <string>
#include <unordered_map>
#include <vector>

#include "rules/insights.h"
#include "rules/timefmt.h"
#include "rules/stats.h"
#include "seam/models.h"
#include "seam/store_listing.h"
#include "system/worker_threads.h"
#include "views/view_bases.h"

namespace window_figures {

using IdSet = std::set<std::string>;

// The open tasks of every list and of all of them, as the sidebar shows them.
views::OpenCounts open_counts_of(const std::vector<models::Task>& tasks);
views::OpenCounts open_counts_of(const std::vector<const models::Task*>& tasks);
// Each task's place in the due order of all of them.
views::DueRanks due_ranks(const std::vector<models::TaskPtr>& tasks);
// The figures of every list from these tasks, held or shared.
template <class T>
insights::OverviewAndInsights all_figures(const stats::StatsTasks& lean, const std::vector<T>& tasks,
                                          const std::vector<models::Genre>& genres,
                                          const std::optional<timefmt::AwareDateTime>& now, const IdSet& excluded);

// The overview and insights of one list's page, from that list's tasks, held or shared.
template <class T>
insights::OverviewAndInsights list_figures(const std::vector<T>& list_tasks, const std::vector<models::Genre>& genres,
                                           const std::optional<timefmt::AwareDateTime>& now, const IdSet& excluded,
                                           const std::string& week_start);

// Every task's place, for a figuring that sends all of them: those read with the listing, and
// what was written since (none when the tasks are as they were read).
struct AllPlaces {
  std::shared_ptr<const store_listing::ReadPlaces> read;
  std::optional<store_listing::Change> since;
};

// What the figures are worked out from, beside the tasks.
struct Inputs {
  std::vector<models::Genre> genres;
  IdSet excluded;
  std::string week_start;
  // The list whose page is shown, whose own figures are worked out too.
  std::optional<std::string> list_id;
};

// Every figure of one listing, as it stood at `at`.
struct Figures {
  Inputs inputs;
  timefmt::AwareDateTime at;
  insights::OverviewAndInsights figures;
  views::OpenCounts open_counts;
  views::DueRanks due_ranks;
  std::optional<std::int64_t> next_overdue_ms;  // from `at`
  std::int64_t completed = 0;
  // Of `inputs.list_id`'s tasks alone, when one was named.
  std::optional<insights::OverviewAndInsights> list;
};
// `due_ranks` only when asked: the board takes them when it is set whole, not after a change.
Figures work_out(const std::vector<models::TaskPtr>& tasks, Inputs inputs, bool with_due_ranks = true);

// The figures over every task kept between asks, on the worker's thread: the core's tally is
// sent only the tasks written since the last ask, each with its place in the listing, which
// orders tasks of the same due, and the sidebar's counts and the overdue timer follow the same
// change.
class KeptFigures {
 public:
  KeptFigures() = default;
  KeptFigures(const KeptFigures&) = delete;
  KeptFigures& operator=(const KeptFigures&) = delete;
  ~KeptFigures();

  // `change` is what was written since the last call's `tasks`; none when that is not known.
  // `places` name the places of `tasks` for a call that sends them all (none known, or a whole
  // change); without them the tasks are sent in their order, and so is every later change until
  // places come.
  Figures work_out(std::shared_ptr<const std::vector<store_listing::TaskPtr>> tasks,
                   const std::optional<store_listing::Change>& change, Inputs inputs, const AllPlaces& places = {});
  // Whether the last call sent every task.
  bool sent_whole() const { return sent_whole_; }

 private:
  // Follows the places through `change`; false when they are not known (all are sent then).
  bool take_places(const store_listing::Change& change);
  void keep_places(const AllPlaces& places);
  void keep_whole(const std::vector<store_listing::TaskPtr>& tasks, const timefmt::FixedZone& zone);
  // False when the change touches what the counts cannot follow task by task (a project or a
  // work session: a project counts while none of its sessions is open).
  bool follow(const store_listing::Change& change);
  void count(const models::Task& t, int sign);

  std::optional<std::int64_t> tally_;
  bool sent_whole_ = false;
  // By each task's address: a task let go is in a change's `before`, so its entries go before
  // another task can be given its address. The places' texts are in `place_texts_`; none are
  // kept while the tasks came without places.
  std::unordered_map<const models::Task*, store_listing::Place> place_of_;
  std::string place_texts_;
  std::size_t kept_text_bytes_ = 0;  // of the texts, when they were last gathered
  bool placed_ = false;
  std::unordered_map<std::string_view, const models::Task*> by_id_;
  views::OpenCounts open_counts_;
  std::int64_t completed_ = 0;
  std::int32_t zone_offset_ = 0;
  std::multiset<timefmt::WallMicros> overdue_walls_;
};

class Worker : public QObject {
  Q_OBJECT
 public:
  explicit Worker(QObject* parent = nullptr);
  // Waits for the job that runs.
  ~Worker() override;

  // Asks for the figures of this snapshot, `change` being what was written since the snapshot
  // of the last ask (none when not known) and `places` those of every task, wanted when all are
  // to be sent (`wants_places`); answers the ask's number, which `ready` carries.
  std::uint64_t ask(std::shared_ptr<const std::vector<store_listing::TaskPtr>> tasks, Inputs inputs,
                    std::optional<store_listing::Change> change = std::nullopt, AllPlaces places = {});
  // Whether an ask with `change` sends every task: none known, a whole one, or one that joins
  // a waiting ask that sends them all.
  bool wants_places(const std::optional<store_listing::Change>& change) const {
    return !change || change->whole || (pending_ && (!pending_->change || pending_->change->whole));
  }
  // The number of the last ask; 0 before any.
  std::uint64_t asked() const { return asked_; }
  // Whether a job runs or waits.
  bool busy() const { return running_ || pending_.has_value(); }
  // How many jobs sent every task to the tally.
  std::uint64_t whole_sends() const { return whole_sends_.load(); }

 signals:
  // The figures of ask `number`, or nothing when working them out failed (logged).
  void ready(std::uint64_t number, std::shared_ptr<const Figures> figures);

 private:
  struct Job {
    std::uint64_t number;
    std::shared_ptr<const std::vector<store_listing::TaskPtr>> tasks;
    Inputs inputs;
    std::optional<store_listing::Change> change;
    AllPlaces places;
  };
  void start(Job job);
  void finished(std::uint64_t number, std::shared_ptr<const Figures> figures);

  workers::ThreadGroup threads_;
  // Used by one job at a time, on the worker's thread.
  std::shared_ptr<KeptFigures> kept_ = std::make_shared<KeptFigures>();
  std::uint64_t asked_ = 0;
  std::atomic<std::uint64_t> whole_sends_ = 0;
  bool running_ = false;
  std::optional<Job> pending_;
};

}  // namespace window_figures
