// Verify dates: every active import synced at once, awaited, and read into one report of what the
// syncs moved, what the person may still move, what is gone and what could not be checked; and the
// chosen moves sent as one core call, one undo step.
#include <QTimer>

#include "core/binding/library_core.hpp"
#include "imports/imports_controller.h"

namespace imports {

namespace {

constexpr const char* NO_ADDRESS = "This calendar needs its address again. Choose Change URL in its options.";
constexpr const char* DOWNLOAD_FAILED = "The download failed. Try again.";
constexpr const char* READING_FAILED = "Something went wrong reading this calendar.";

const Json& list_of(const Json& data, const char* key) {
  static const Json none = Json::array();
  if (!data.is_object()) return none;
  const auto it = data.find(key);
  return it != data.end() && it->is_array() ? *it : none;
}

// The task's title, else the calendar item's, else "Untitled".
std::string entry_title(const Json& item, const Json& task) {
  for (const Json* from : {&task, &item}) {
    std::string title = text_member(*from, "title");
    if (!title.empty()) return title;
  }
  return "Untitled";
}

// Adds one import's synced or current data to the report.
void read_into(VerifyReport& report, const Json& data, const std::string& id, const std::string& name) {
  ++report.checked;
  for (const Json& entry : list_of(data, "moved")) {
    // The core's keys in the order it documents them, then any others, then the import's name.
    Json copy = Json::object();
    if (entry.is_object()) {
      for (const char* key : {"task_id", "title", "from", "to", "key"}) {
        if (entry.contains(key)) copy[key] = entry[key];
      }
      for (const auto& [key, value] : entry.items()) {
        if (!copy.contains(key)) copy[key] = value;
      }
    }
    copy["feed_name"] = name;
    report.moved.push_back(std::move(copy));
  }
  for (const Json& item : list_of(data, "linked")) {
    if (!item.is_object() || text_member(item, "state") != "linked") continue;
    const Json task = item.contains("task") && item["task"].is_object() ? item["task"] : Json::object();
    if (task.empty() || corebridge::_truthy(task.value("completed", Json(false)))) continue;
    ++report.linked;
    const std::string title = entry_title(item, task);
    if (corebridge::_truthy(item.value("missing", Json(false)))) {
      report.missing.push_back(Json{{"title", title}, {"feed_name", name}});
    } else if (const Json moved_due = item.value("moved_due", Json()); !moved_due.is_null()) {
      report.to_move.push_back(Json{{"id", id},
                                    {"key", item.value("key", Json())},
                                    {"task_id", task.value("id", Json())},
                                    {"title", title},
                                    {"due", task.value("due_at", Json())},
                                    {"calendar_due", moved_due},
                                    {"feed_name", name}});
    }
  }
}

}  // namespace

bool ImportsController::can_verify() {
  if (_verify) return false;
  for (const Json& f : feeds()) {
    if (!_held_text(f)) return true;
  }
  return false;
}

bool ImportsController::verify() {
  if (!can_verify()) return false;
  Verify run;
  for (const Json& f : feeds()) {
    if (_held_text(f)) continue;
    const std::string id = text_member(f, "id");
    run.order.emplace_back(id, display_name(f));
    if (text_member(f, "url").empty()) {
      run.errors[id] = NO_ADDRESS;
    } else if (busy(id)) {
      // The Sync or Change URL already running answers for it.
      run.pending.insert(id);
    } else {
      switch (_start_sync(id)) {
        case SyncStart::started: run.pending.insert(id); break;
        case SyncStart::failed: run.errors[id] = DOWNLOAD_FAILED; break;
        case SyncStart::refused: break;  // the finish reads what the import shows now
      }
    }
  }
  const bool nothing_to_wait_for = run.pending.empty();
  _verify = std::move(run);
  emit busy_changed();
  // Delivered once verify() has returned, and never to a controller that has gone.
  if (nothing_to_wait_for) QTimer::singleShot(0, this, [this] { _finish_verify(); });
  return true;
}

bool ImportsController::_verify_waits_for(const std::string& feed_id) const {
  return _verify && _verify->pending.count(feed_id) > 0;
}

void ImportsController::_verify_done_with(const std::string& feed_id, bool deferred) {
  if (!_verify_waits_for(feed_id)) return;
  _verify->pending.erase(feed_id);
  if (!_verify->pending.empty()) return;
  if (deferred) {
    QTimer::singleShot(0, this, [this] { _finish_verify(); });
  } else {
    _finish_verify();
  }
}

void ImportsController::_finish_verify() {
  if (!_verify) return;
  Verify run = std::move(*_verify);
  _verify.reset();
  VerifyReport& report = run.report;
  for (const auto& [id, name] : run.order) {
    if (const auto error = run.errors.find(id); error != run.errors.end()) {
      report.failed.push_back(Json{{"feed_name", name}, {"error", error->second}});
      continue;
    }
    Json data;
    if (const auto synced = run.views.find(id); synced != run.views.end() && !synced->second.is_null()) {
      data = synced->second;
    } else {
      try {
        data = view(id);
      } catch (const orvane_core::ValueError&) {
        continue;  // removed during the run: neither counted nor listed
      } catch (...) {
        // The run still ends with its report; this import says why it is not in it.
        log_failure();
        report.failed.push_back(Json{{"feed_name", name}, {"error", READING_FAILED}});
        continue;
      }
    }
    read_into(report, data, id, name);
  }
  emit busy_changed();
  emit verify_finished(report);
}

Json ImportsController::use_feed_values(const std::vector<std::pair<std::string, std::string>>& moves) {
  if (moves.empty()) return Json{{"moved", Json::array()}, {"skipped", Json::array()}};
  Json list = Json::array();
  for (const auto& [id, key] : moves) list.push_back(Json{{"id", id}, {"key", key}});
  Json args{{"moves", std::move(list)}, {"field", "due"}, {"now", _now()}};
  args.update(_tz());
  return store._call("feeds.use_feed_values", args);
}

}  // namespace imports
