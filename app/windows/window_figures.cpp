#include "windows/window_figures.h"

#include <QMetaObject>

#include <map>
#include <string_view>

#include "rules/projects.h"
#include "rules/timefmt_order.h"
#include "system/diagnostics.h"
#include "views/tasks/task_list_overdue.h"

namespace window_figures {

views::OpenCounts open_counts_of(const std::vector<models::Task>& tasks) {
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

views::DueRanks due_ranks(const std::vector<models::Task>& tasks) {
  std::vector<const models::Task*> all;
  all.reserve(tasks.size());
  for (const auto& t : tasks) all.push_back(&t);
  views::DueRanks ranks(tasks.size());
  std::uint32_t place = 0;
  for (const std::size_t i : timefmt::due_order(all)) ranks[i] = place++;
  return ranks;
}

insights::OverviewAndInsights all_figures(const stats::StatsTasks& lean, const std::vector<models::Task>& tasks,
                                          const std::vector<models::Genre>& genres,
                                          const std::optional<timefmt::AwareDateTime>& now, const IdSet& excluded) {
  return insights::compute_overview_and_insights_from(lean, tasks, genres, now, excluded);
}

insights::OverviewAndInsights list_figures(const std::vector<models::Task>& list_tasks,
                                           const std::vector<models::Genre>& genres,
                                           const std::optional<timefmt::AwareDateTime>& now, const IdSet& excluded,
                                           const std::string& week_start) {
  return insights::compute_overview_and_insights_from(stats::stats_tasks(list_tasks, week_start), list_tasks, genres,
                                                      now, excluded);
}

Figures work_out(const std::vector<models::Task>& tasks, Inputs inputs, bool with_due_ranks) {
  Figures out;
  out.at = timefmt::now_local();
  out.figures = all_figures(stats::stats_tasks(tasks, inputs.week_start), tasks, inputs.genres, out.at, inputs.excluded);
  out.open_counts = open_counts_of(tasks);
  if (with_due_ranks) out.due_ranks = due_ranks(tasks);
  out.next_overdue_ms = task_list::next_overdue_ms(tasks, out.at);
  for (const auto& t : tasks) out.completed += t.completed ? 1 : 0;
  if (inputs.list_id) {
    std::vector<models::Task> own;
    for (const auto& t : tasks)
      if (t.genre_id == *inputs.list_id) own.push_back(t);
    out.list = list_figures(own, inputs.genres, out.at, inputs.excluded, inputs.week_start);
  }
  out.inputs = std::move(inputs);
  return out;
}

Worker::Worker(QObject* parent) : QObject(parent) {}

Worker::~Worker() { threads_.stop_and_join(); }

std::uint64_t Worker::ask(std::shared_ptr<const std::vector<store_listing::TaskPtr>> tasks, Inputs inputs) {
  Job job{++asked_, std::move(tasks), std::move(inputs)};
  if (running_) pending_ = std::move(job);
  else start(std::move(job));
  return asked_;
}

void Worker::start(Job job) {
  running_ = true;
  auto shared = std::make_shared<Job>(std::move(job));
  threads_.start("orvane-figures", [this, shared] {
    std::shared_ptr<const Figures> figures;
    try {
      std::vector<models::Task> tasks;
      tasks.reserve(shared->tasks->size());
      for (const auto& t : *shared->tasks) tasks.push_back(*t);
      shared->tasks.reset();
      figures = std::make_shared<const Figures>(work_out(tasks, std::move(shared->inputs), false));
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
