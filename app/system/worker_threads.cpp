/*
 * Runs an owner's background work on threads that can be told to stop and are waited for within a
 * bound. start() gives each thread its own `done` flag and a hold on the group's Shared block; the
 * thread sets the flag under the mutex and signals `ended`, and wait() sleeps on that and joins
 * the finished ones. stop_and_join() raises `stop`, which a body can poll through
 * stop_requested(), then detaches whatever is left. Gate is a separate one-time latch.
 */
#include "system/worker_threads.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "system/diagnostics.h"

namespace workers {

namespace {

// The stop flag of the group that started the calling thread.
thread_local const std::atomic<bool>* current_stop = nullptr;

}  // namespace

bool stop_requested() noexcept { return current_stop != nullptr && current_stop->load(std::memory_order_acquire); }

ThreadGroup::ThreadGroup() : shared_(std::make_shared<Shared>()) {}

ThreadGroup::~ThreadGroup() { stop_and_join(STOP_BOUND); }

void ThreadGroup::start(const std::string& name, std::function<void()> body) {
  std::lock_guard lock(shared_->mutex);
  if (shared_->stop.load()) {
    throw std::system_error(std::make_error_code(std::errc::operation_canceled), "the owner of this thread is going");
  }
  // Joins finished threads first, so a long-lived group doesn't pile up an entry for each start.
  join_ended();
  auto done = std::make_shared<std::atomic<bool>>(false);
  // Captures copies and shared pointers, not `this`: a detached thread may run on after the group
  // is gone and still needs the stop flag, the mutex and the condition variable.
  std::thread thread([shared = shared_, done, name, body = std::move(body)]() mutable {
    current_stop = &shared->stop;
    if (!name.empty()) diagnostics::set_thread_name(name);
    try {
      body();
    } catch (...) {
      if (!diagnostics::report_thread_failure(std::current_exception()))
        diagnostics::report_unraisable("a worker thread", std::current_exception());
    }
    // What the body holds is released here, on this thread, before the owner hears of the end.
    body = nullptr;
    {
      // The flag is set under the mutex, or a waiter between its check and its sleep would miss
      // the notification.
      std::lock_guard ended(shared->mutex);
      done->store(true);
    }
    shared->ended.notify_all();
  });
  entries_.push_back({std::move(thread), name, std::move(done)});
}

void ThreadGroup::join_ended() {
  // A thread that said it ended has only its exit left, so these joins return at once.
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (!it->done->load()) {
      ++it;
      continue;
    }
    if (it->thread.joinable()) it->thread.join();
    it = entries_.erase(it);
  }
}

bool ThreadGroup::wait(std::chrono::milliseconds bound) {
  std::unique_lock lock(shared_->mutex);
  const auto all_done = [&] {
    return std::all_of(entries_.begin(), entries_.end(), [](const Entry& e) { return e.done->load(); });
  };
  // A thread may not wait for its own group.
  const bool inside = std::any_of(entries_.begin(), entries_.end(),
                                  [](const Entry& e) { return e.thread.get_id() == std::this_thread::get_id(); });
  // An empty group satisfies all_done, so the wait returns at once.
  if (!inside) shared_->ended.wait_for(lock, bound, all_done);
  join_ended();
  return entries_.empty();
}

bool ThreadGroup::stop_and_join(std::chrono::milliseconds bound) {
  shared_->stop.store(true, std::memory_order_release);
  if (wait(bound)) return true;
  std::lock_guard lock(shared_->mutex);
  for (Entry& entry : entries_) {
    if (entry.thread.get_id() != std::this_thread::get_id())
      diagnostics::logger().warning("a worker thread did not end in time: " + (entry.name.empty() ? "?" : entry.name));
    // Clearing the list with a joinable thread in it would call std::terminate, so such a thread
    // is detached first.
    if (entry.thread.joinable()) entry.thread.detach();
  }
  entries_.clear();
  return false;
}

std::size_t ThreadGroup::running() const {
  std::lock_guard lock(shared_->mutex);
  return static_cast<std::size_t>(
      std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.done->load(); }));
}

void Gate::open() {
  {
    std::lock_guard lock(mutex_);
    open_ = true;
  }
  opened_.notify_all();
}

bool Gate::wait(std::chrono::milliseconds bound) {
  std::unique_lock lock(mutex_);
  return opened_.wait_for(lock, bound, [this] { return open_; });
}

}  // namespace workers
