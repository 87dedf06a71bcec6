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
  for (const std::size_t i : timefmt::due_order(models::pointers_to(tasks))) ranks[i] = place++;
  return ranks;
}

template <class T>
insights::OverviewAndInsights all_figures(const stats::StatsTasks& lean, const std::vector<T>& tasks,
                                          const std::vector<models::Genre>& genres,
                                          const std::optional<timefmt::AwareDateTime>& now, const IdSet& excluded) {
  return insights::compute_overview_and_insights_from(lean, tasks, genres, now, excluded);
}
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

// The figures of the shown list alone, from its tasks among `tasks`; none when no list is shown.
template <class Tasks>
std::optional<insights::OverviewAndInsights> shown_list_figures(const Tasks& tasks, const Inputs& inputs,
                                                                const timefmt::AwareDateTime& at) {
  if (!inputs.list_id) return std::nullopt;
  std::vector<models::Task> own;
  for (const auto& t : tasks)
    if (task_of(t).genre_id == *inputs.list_id) own.push_back(task_of(t));
  return list_figures(own, inputs.genres, at, inputs.excluded, inputs.week_start);
}

}  // namespace

Figures work_out(const std::vector<models::TaskPtr>& tasks, Inputs inputs, bool with_due_ranks) {
  Figures out;
  out.at = timefmt::now_local();
  out.figures = all_figures(stats::stats_tasks(tasks, inputs.week_start), tasks, inputs.genres, out.at,
                            inputs.excluded);
  out.open_counts = open_counts_of(models::pointers_to(tasks));
  if (with_due_ranks) out.due_ranks = due_ranks(tasks);
  out.next_overdue_ms = task_list::next_overdue_ms(tasks, out.at);
  for (const auto& t : tasks) out.completed += t->completed ? 1 : 0;
  out.list = shown_list_figures(tasks, inputs, out.at);
  out.inputs = std::move(inputs);
  return out;
}

KeptFigures::~KeptFigures() {
  if (!tally_) return;
  try {
    insights::drop_tally(*tally_);
  } catch (...) {
    diagnostics::logger().exception("the window's kept figures could not be let go", std::current_exception());
  }
}

bool KeptFigures::place_written(const std::vector<store_listing::TaskPtr>& tasks, const store_listing::Change& change,
                                insights::TallyChange& out) {
  for (const auto& t : change.before) order_of_.erase(t.get());
  std::vector<const models::Task*> written;
  for (const auto& t : change.after) written.push_back(t.get());
  std::sort(written.begin(), written.end());
  std::vector<std::size_t> at;  // where each written task stands in `tasks`, in order
  if (!written.empty())
    for (std::size_t i = 0; i < tasks.size(); ++i)
      if (std::binary_search(written.begin(), written.end(), tasks[i].get())) at.push_back(i);
  out.gone = change.gone;
  // A task written and then let go before this ask is not among the tasks: it is gone.
  if (at.size() != written.size()) {
    std::vector<const models::Task*> present;
    for (const std::size_t i : at) present.push_back(tasks[i].get());
    std::sort(present.begin(), present.end());
    for (const auto& t : change.after)
      if (!std::binary_search(present.begin(), present.end(), t.get())) out.gone.push_back(t->id);
  }
  // Each run of written tasks is spread evenly between the kept neighbours around it.
  for (std::size_t run = 0; run < at.size();) {
    std::size_t end = run + 1;
    while (end < at.size() && at[end] == at[end - 1] + 1) ++end;
    const std::size_t first = at[run], last = at[end - 1];
    const auto order_at = [&](std::size_t i) -> std::optional<double> {
      const auto it = order_of_.find(tasks[i].get());
      return it == order_of_.end() ? std::nullopt : std::optional<double>(it->second);
    };
    const std::optional<double> left = first > 0 ? order_at(first - 1) : std::nullopt;
    const std::optional<double> right = last + 1 < tasks.size() ? order_at(last + 1) : std::nullopt;
    if ((first > 0 && !left) || (last + 1 < tasks.size() && !right)) return false;
    const double n = static_cast<double>(end - run);
    const double low = left ? *left : (right ? *right : 0.0) - n - 1;
    const double high = right ? *right : low + n + 1;
    const double step = (high - low) / (n + 1);
    // Places too close to tell apart: the tally is sent whole and numbered afresh.
    if (!(step > 0) || low + step <= low || high - step >= high) return false;
    for (std::size_t k = run; k < end; ++k) {
      const double order = low + step * static_cast<double>(k - run + 1);
      order_of_[tasks[at[k]].get()] = order;
      out.written.push_back(tasks[at[k]].get());
      out.orders.push_back(order);
    }
    run = end;
  }
  return true;
}

void KeptFigures::count(const models::Task& t, int sign) {
  completed_ += t.completed ? sign : 0;
  if (!t.completed) {
    open_counts_[std::nullopt] += sign;
    open_counts_[t.genre_id] += sign;
  }
  if (const auto wall = task_list::overdue_wall(t, timefmt::FixedZone(zone_offset_))) {
    if (sign > 0) overdue_walls_.insert(*wall);
    else if (const auto it = overdue_walls_.find(*wall); it != overdue_walls_.end()) overdue_walls_.erase(it);
  }
}

void KeptFigures::keep_whole(const std::vector<store_listing::TaskPtr>& tasks, const timefmt::FixedZone& zone) {
  std::vector<const models::Task*> all;
  all.reserve(tasks.size());
  for (const auto& t : tasks) all.push_back(t.get());
  order_of_.clear();
  order_of_.reserve(all.size());
  by_id_.clear();
  by_id_.reserve(all.size());
  for (std::size_t i = 0; i < all.size(); ++i) {
    order_of_.emplace(all[i], static_cast<double>(i));
    by_id_[all[i]->id] = all[i];
  }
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
  if (!std::all_of(change.before.begin(), change.before.end(), plain) ||
      !std::all_of(change.after.begin(), change.after.end(), plain))
    return false;
  for (const auto& t : change.before) {
    count(*t, -1);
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
                              const std::optional<store_listing::Change>& change, Inputs inputs) {
  Figures out;
  out.at = timefmt::now_local();
  const timefmt::FixedZone zone = out.at.zone();
  insights::TallyChange sent;
  sent.tally = tally_;
  sent_whole_ = !tally_ || !change || change->whole || zone.offset_s != zone_offset_ ||
                !place_written(*tasks, *change, sent) || !follow(*change);
  if (sent_whole_) {
    keep_whole(*tasks, zone);
    sent = insights::TallyChange{tally_, true, {}, {}, {}};
    sent.written.reserve(tasks->size());
    for (const auto& t : *tasks) sent.written.push_back(t.get());
  }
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
        insights::drop_tally(*tally_);
      } catch (...) {
      }
    }
    tally_.reset();
    throw;
  }
  out.open_counts = open_counts_;
  const bool local = timefmt::local_offset_at(out.at.instant()) == out.at.offset_s;
  const auto soonest = overdue_walls_.upper_bound(out.at.wall);
  out.next_overdue_ms = task_list::overdue_ms_until(
      soonest == overdue_walls_.end() ? std::nullopt : std::optional<timefmt::WallMicros>(*soonest), out.at, local);
  out.completed = completed_;
  out.list = shown_list_figures(*tasks, inputs, out.at);
  out.inputs = std::move(inputs);
  return out;
}

Worker::Worker(QObject* parent) : QObject(parent) {}

Worker::~Worker() { threads_.stop_and_join(); }

std::uint64_t Worker::ask(std::shared_ptr<const std::vector<store_listing::TaskPtr>> tasks, Inputs inputs,
                          std::optional<store_listing::Change> change) {
  Job job{++asked_, std::move(tasks), std::move(inputs), std::move(change)};
  // A waiting ask that is dropped still changed the tasks: its change comes first.
  if (pending_ && job.change) {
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
  auto shared = std::make_shared<Job>(std::move(job));
  threads_.start("orvane-figures", [this, shared, kept = kept_] {
    std::shared_ptr<const Figures> figures;
    try {
      figures = std::make_shared<const Figures>(
          kept->work_out(std::move(shared->tasks), shared->change, std::move(shared->inputs)));
    } catch (...) {
      diagnostics::logger().exception("the window's figures could not be worked out", std::current_exception());
    }
    // Queued to this object's thread; dropped with the object, which waits for this thread.
    QMetaObject::invokeMethod(
        this, [this, number = shared->number, figures] { finished(number, figures); }, Qt::QueuedConnection);
  });
}

void Worker::finished(std::uint64_t number, std::shared_ptr<const Figures> figures) {
  running_ = false;
  if (pending_) {
    Job next = std::move(*pending_);
    pending_.reset();
    start(std::move(next));
  }
  emit ready(number, std::move(figures));
}

}  // namespace window_figures
