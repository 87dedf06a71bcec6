// The download jobs of the imports controller: each marked busy, run on a thread of its own that
// sees only its job, the download function and a gate, carried back to the UI thread as a queued
// signal, applied or reported there, and ended on a later turn so that the page draws once per
// batch. Nothing here logs an address; the one log line names a failure's type.
#include <cxxabi.h>
#include <openssl/evp.h>

#include <QTimer>

#include <chrono>
#include <cstdlib>
#include <system_error>
#include <thread>
#include <typeinfo>

#include "core/binding/library_core.hpp"
#include "imports/imports_controller.h"
#include "system/diagnostics.h"

namespace imports {

namespace {

constexpr const char* DOWNLOAD_FAILED = "The download failed. Try again.";
constexpr const char* READING_FAILED = "Something went wrong reading this calendar.";
constexpr const char* REMOVED = "This calendar was removed";

std::string key_of(const Job& job) { return job.feed_id.value_or(""); }

// The failure's type as a person reads it; never its message, which may hold what it read.
std::string type_name(const std::type_info* type) {
  if (type == nullptr) return "unknown";
  int status = 0;
  char* readable = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
  std::string out = status == 0 && readable != nullptr ? readable : type->name();
  std::free(readable);
  return out;
}

std::string base64(std::string_view bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3), '\0');
  if (bytes.empty()) return out;
  const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                      reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(written));
  return out;
}

}  // namespace

void log_failure() {
  diagnostics::logger("velora.imports").error("calendar import failed: " + type_name(abi::__cxa_current_exception_type()));
}

ImportsController::~ImportsController() {
  // A worker still downloading delivers nothing from now on; a delivery already queued goes
  // with this object. The downloads are cut short and their threads end before this does.
  for (const auto& gate : _threads) {
    std::lock_guard lock(gate->mutex);
    gate->alive = false;
  }
  _workers.stop_and_join();
}

Json ImportsController::_feed_args(const feed_fetch::FetchResult& result) const {
  Json args{{"now", _now()}};
  args.update(_tz());
  if (result.etag && !result.etag->empty()) args["etag"] = *result.etag;
  if (result.last_modified && !result.last_modified->empty()) args["last_modified"] = *result.last_modified;
  if (result.not_modified()) {
    args["not_modified"] = true;
  } else {
    args["ics_base64"] = base64(*result.body);
  }
  return args;
}

void ImportsController::_prune_threads() {
  std::erase_if(_threads, [](const std::shared_ptr<Gate>& gate) {
    std::lock_guard lock(gate->mutex);
    return gate->done;
  });
}

bool ImportsController::_start(const std::shared_ptr<Job>& job) {
  const std::string key = key_of(*job);
  _busy.insert(key);
  _jobs[key] = job;
  emit busy_changed();
  auto gate = std::make_shared<Gate>();
  try {
    if (_thread_gate) _thread_gate();
    _workers.start("orvane-calendar", [gate, relay = _relay, fetch = _fetch, job] {
      std::optional<feed_fetch::FetchResult> result;
      std::optional<QString> error;
      try {
        result = fetch(job->url, job->etag, job->last_modified);
      } catch (const feed_fetch::FeedFetchError& e) {
        error = QString::fromStdString(e.what());
      } catch (...) {
        error = QString::fromUtf8(DOWNLOAD_FAILED);
      }
      {
        std::lock_guard lock(gate->mutex);
        if (gate->alive) emit relay->fetched(job, std::move(result), std::move(error));
        gate->done = true;
      }
      gate->ended.notify_all();
    });
  } catch (const std::system_error&) {
    // Nothing of a job whose thread never ran stays busy.
    _release(job);
    emit busy_changed();
    return false;
  }
  _threads.push_back(std::move(gate));
  return true;
}

void ImportsController::_on_fetched(std::shared_ptr<Job> job, std::optional<feed_fetch::FetchResult> result,
                                    std::optional<QString> error) {
  _prune_threads();
  if (job->cancelled) {
    _release(job);
    return;
  }
  applying = true;
  ++_finishing;
  // Every handled result reaches its end step, whatever fails below.
  const auto end_step = [this, job] { QTimer::singleShot(0, this, [this, job] { _finish(job); }); };
  try {
    if (!error && result) {
      try {
        _apply(job, *result);
      } catch (const orvane_core::ValueError& e) {
        error = QString::fromUtf8(e.what());
      } catch (...) {
        log_failure();
        error = QString::fromUtf8(READING_FAILED);
      }
    }
    if (error) _failed(job, *error);
  } catch (const orvane_core::ValueError& e) {
    // The import went while its Sync downloaded: there is nothing left to record it on.
    if (std::string_view(e.what()) != REMOVED) log_failure();
  } catch (...) {
    log_failure();
  }
  end_step();
}

void ImportsController::_failed(const std::shared_ptr<Job>& job, const QString& error) {
  const std::string id = job->feed_id.value_or("");
  if (job->kind != "add" && _verify_waits_for(id)) _verify->errors[id] = error.toStdString();
  if (job->kind == "add") {
    emit add_finished(error);
  } else if (job->kind == "change_url") {
    _release(job);
    emit url_finished(QString::fromStdString(id), error);
  } else {
    store._call("feeds.fetch_failed", Json{{"id", id}, {"error", error.toStdString()}, {"now", _now()}});
  }
}

void ImportsController::_finish(const std::shared_ptr<Job>& job) {
  --_finishing;
  applying = _finishing > 0;
  _release(job);
  if (!applying) emit changed();
  if (job->kind != "add") _verify_done_with(key_of(*job), false);
}

void ImportsController::_release(const std::shared_ptr<Job>& job) {
  const std::string key = key_of(*job);
  const auto it = _jobs.find(key);
  if (it == _jobs.end() || it->second != job) return;
  _jobs.erase(it);
  _busy.erase(key);
}

void ImportsController::cancel(const std::optional<std::string>& feed_id) {
  const std::string key = feed_id.value_or("");
  const auto it = _jobs.find(key);
  // A Sync only ever refreshes what is there: it is never cancelled.
  if (it == _jobs.end() || (it->second->kind != "add" && it->second->kind != "change_url")) return;
  it->second->cancelled = true;
  _busy.erase(key);
  emit busy_changed();
  // Its result will be dropped unseen, so the run stops waiting for it now.
  if (feed_id) _verify_done_with(*feed_id, true);
}

bool ImportsController::wait_for_downloads(double timeout) {
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(std::max(0.0, std::min(timeout, 3600.0))));
  for (const auto& gate : std::vector<std::shared_ptr<Gate>>(_threads)) {
    std::unique_lock lock(gate->mutex);
    gate->ended.wait_until(lock, deadline, [&] { return gate->done; });
  }
  _prune_threads();
  return _threads.empty();
}

}  // namespace imports
