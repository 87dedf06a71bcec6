#include "core/rules/figures_tally.h"

#include <array>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/base/args.h"
#include "core/base/json_values.h"
#include "core/rules/analytics_from_text.h"
#include "core/rules/insights.h"
#include "core/rules/time_args.h"
#include "core/rules/timeutil.h"

namespace orvane {

namespace {

// A task as the tally keeps it: its texts in one block, its times read again when it is summed
// (a hundred thousand records would weigh more than the texts).
struct KeptTask {
  enum Text { kId, kGenre, kTitle, kParent, kDue, kCompletedAt, kCreated, kTexts };
  std::string texts;
  std::array<std::uint32_t, kTexts> ends{};
  std::int64_t minutes = 0;
  // Where the listing puts it, its creation text among the texts.
  std::int64_t sort_order = 0, rowid = 0;
  bool completed = false, is_project = false, has_parent = false, has_created = false, counted = false;

  std::string_view text(Text k) const {
    const std::uint32_t begin = k == kId ? 0 : ends[k - 1];
    return std::string_view(texts).substr(begin, ends[k] - begin);
  }
  std::string_view id() const { return text(kId); }
  std::string_view parent_id() const { return text(kParent); }
  ListPlace place() const {
    return ListPlace{completed, sort_order, has_created ? std::optional(text(kCreated)) : std::nullopt, rowid};
  }

  // The record the sums read; its texts view this task's.
  Result<StatTask> record(std::int32_t offset_s) const {
    TaskFields f;
    f.id = text(kId);
    f.genre_id = text(kGenre);
    f.title = text(kTitle);
    f.parent_id = text(kParent);
    f.due_at = text(kDue);
    f.completed_at = text(kCompletedAt);
    f.minutes = minutes;
    f.completed = completed;
    f.is_project = is_project;
    StatTask t;
    ORV_TRY(stats_fill_task(t, f, offset_s));
    if (has_parent) t.parent_id = f.parent_id;
    else t.parent_id.reset();
    return t;
  }
};

std::unique_ptr<KeptTask> kept_copy(const StatTask& t, const ListPlace& place) {
  auto k = std::make_unique<KeptTask>();
  // Kept with its offset, so that a reading in another offset finds the same instant.
  const std::string completed_at = t.completed_at ? timeutil_isoformat(*t.completed_at) : std::string();
  const std::string_view parts[KeptTask::kTexts] = {t.id,
                                                    t.genre_id,
                                                    t.title,
                                                    t.parent_id.value_or(std::string_view()),
                                                    t.due_at ? t.due_text : std::string_view(),
                                                    completed_at,
                                                    place.created.value_or(std::string_view())};
  std::size_t size = 0;
  for (const auto part : parts) size += part.size();
  k->texts.reserve(size);
  for (int i = 0; i < KeptTask::kTexts; ++i) {
    k->texts += parts[i];
    k->ends[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(k->texts.size());
  }
  k->has_parent = t.parent_id.has_value();
  k->minutes = t.minutes;
  k->completed = t.completed;
  k->is_project = t.is_project;
  k->sort_order = place.sort_order;
  k->has_created = place.created.has_value();
  k->rowid = place.rowid;
  return k;
}

// The moment a task's standing against now changes: its deadline, when it is open and due.
std::optional<SysMicros> flip_of(const StatTask& t) {
  if (t.completed || !t.due_at) return std::nullopt;
  auto deadline = insights_deadline(*t.due_at);
  return deadline.ok() ? std::optional<SysMicros>(deadline->instant) : std::nullopt;
}

class Tally {
 public:
  Result<Json> update(const Json& args, const TaskSource& source);

 private:
  struct Frame {
    std::int32_t offset_s = 0;
    int first_weekday = 0;
    IdSet excluded;
    date::year_month_day day;
    AwareTime at;
  };
  Status count(KeptTask& k, int sign);
  Status set_counted(KeptTask& k, bool counted);
  void parent_named(std::string_view parent, int sign);
  bool still_holds(const Frame& frame) const;
  Status sum_again(const Frame& frame, const AwareTime& now);
  Status remove(std::string_view id);
  Status put(std::unique_ptr<KeptTask> k);
  // The same, for the tasks alone, while the sums are to be worked out again.
  void forget(std::string_view id);
  void keep(std::unique_ptr<KeptTask> k);

  // Set when a change failed half way: only a whole set of tasks is taken then.
  bool broken_ = false;
  // Whether the tasks came with their places; none before the first set.
  std::optional<bool> placed_;

  std::unordered_map<std::string_view, std::unique_ptr<KeptTask>> tasks_;
  // How many kept tasks name each id as their parent: a project so named counts through them.
  std::unordered_map<std::string, std::int64_t, IdHash, std::equal_to<>> named_parents_;
  std::multiset<SysMicros> flips_;
  std::optional<Frame> frame_;
  std::optional<OverviewSums> overview_;
  std::optional<InsightSums> insights_;
};

Status Tally::count(KeptTask& k, int sign) {
  ORV_ASSIGN(const StatTask record, k.record(frame_->offset_s));
  ORV_TRY(overview_->add(record, sign));
  ORV_TRY(insights_->add(record, k.place(), 0, sign));
  if (const auto flip = flip_of(record)) {
    if (sign > 0) flips_.insert(*flip);
    else flips_.erase(flips_.find(*flip));
  }
  return Status();
}

Status Tally::set_counted(KeptTask& k, bool counted) {
  if (k.counted == counted) return Status();
  k.counted = counted;
  return count(k, counted ? 1 : -1);
}

void Tally::parent_named(std::string_view parent, int sign) {
  auto it = named_parents_.find(parent);
  if (it == named_parents_.end()) it = named_parents_.emplace(std::string(parent), 0).first;
  it->second += sign;
  if (it->second == 0) named_parents_.erase(it);
}

bool Tally::still_holds(const Frame& frame) const {
  if (!frame_ || frame_->offset_s != frame.offset_s || frame_->first_weekday != frame.first_weekday ||
      frame_->excluded != frame.excluded || frame_->day != frame.day || frame.at < frame_->at)
    return false;
  const auto next = flips_.lower_bound(frame_->at.instant);
  return next == flips_.end() || *next > frame.at.instant;
}

Status Tally::sum_again(const Frame& frame, const AwareTime& now) {
  ORV_ASSIGN(OverviewFrame overview_frame, stats_overview_frame(now, frame.first_weekday));
  ORV_ASSIGN(InsightSums insights, InsightSums::make(now, frame.excluded, frame.first_weekday, true));
  overview_.emplace(overview_frame, frame.excluded);
  insights_.emplace(std::move(insights));
  flips_.clear();
  frame_ = frame;
  for (auto& [id, k] : tasks_) {
    k->counted = !(k->is_project && named_parents_.count(id));
    if (k->counted) ORV_TRY(count(*k, 1));
  }
  return Status();
}

Status Tally::remove(std::string_view id) {
  const auto it = tasks_.find(id);
  if (it == tasks_.end()) return Status();
  KeptTask& k = *it->second;
  if (k.counted) ORV_TRY(count(k, -1));
  if (k.has_parent) {
    parent_named(k.parent_id(), -1);
    if (!named_parents_.count(k.parent_id()))
      if (const auto p = tasks_.find(k.parent_id()); p != tasks_.end() && p->second->is_project)
        ORV_TRY(set_counted(*p->second, true));
  }
  tasks_.erase(it);
  return Status();
}

Status Tally::put(std::unique_ptr<KeptTask> k) {
  if (k->has_parent) {
    parent_named(k->parent_id(), 1);
    if (const auto p = tasks_.find(k->parent_id()); p != tasks_.end() && p->second->is_project)
      ORV_TRY(set_counted(*p->second, false));
  }
  k->counted = !(k->is_project && named_parents_.count(k->id()));
  if (k->counted) ORV_TRY(count(*k, 1));
  const std::string_view id = k->id();
  tasks_[id] = std::move(k);
  return Status();
}

void Tally::forget(std::string_view id) {
  const auto it = tasks_.find(id);
  if (it == tasks_.end()) return;
  if (it->second->has_parent) parent_named(it->second->parent_id(), -1);
  tasks_.erase(it);
}

void Tally::keep(std::unique_ptr<KeptTask> k) {
  forget(k->id());
  if (k->has_parent) parent_named(k->parent_id(), 1);
  const std::string_view id = k->id();
  tasks_[id] = std::move(k);
}

Result<Json> Tally::update(const Json& args, const TaskSource& source) {
  ORV_ASSIGN(AwareTime now, args_now_required(args));
  ORV_ASSIGN(auto genres, args_genres(args));
  Frame frame{now.offset_s, args_week_start(args).first_weekday, args_excluded_genre_ids(args), now.local_date(),
              now};
  ORV_ASSIGN(auto records, source.records(now.offset_s));
  // Without places, the tasks are taken as sent in the listing's order: a whole set only.
  ORV_ASSIGN(const auto places, source.places());
  if (places && places->size() != records.size()) return core_error_bad_arguments(kPlacesShape);
  std::vector<std::string_view> gone;
  if (const Json* g = json_get_member(args, "gone"); g && g->is_array())
    for (const Json& id : *g)
      if (id.is_string()) gone.push_back(id.get_ref<const std::string&>());

  // Every task is read before the tally changes, so that a task it cannot read changes nothing.
  std::vector<std::unique_ptr<KeptTask>> written;
  written.reserve(records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    ListPlace place = places ? (*places)[i] : position_place(i);
    place.completed = records[i].completed;
    written.push_back(kept_copy(records[i], place));
  }

  const bool whole = json_truthy(json_get_member(args, "whole"));
  if (!whole && broken_)
    return core_error_bad_arguments("this tally takes only a whole set of tasks after a failed change");
  // Places and positions do not order against each other.
  if (!whole && placed_ && !records.empty() && !(places && *placed_))
    return core_error_bad_arguments(
        "a change to this tally must give its tasks' places, and one sent without "
        "places takes only whole sets");
  if (whole) {
    tasks_.clear();
    named_parents_.clear();
    frame_.reset();
    broken_ = false;
  }
  if (whole || !placed_) placed_ = places.has_value();
  const bool holds = still_holds(frame);
  if (holds) {
    overview_->move_now(now);
    insights_->move_now(now);
    frame_->at = now;
  } else {
    // Only the kept tasks change here; they are summed once below.
    frame_.reset();
    overview_.reset();
    insights_.reset();
  }
  Status changed;
  if (holds) {
    for (std::string_view id : gone)
      if (changed.ok()) changed = remove(id);
    for (auto& k : written) {
      if (changed.ok()) changed = remove(k->id());
      if (changed.ok()) changed = put(std::move(k));
    }
  } else {
    for (std::string_view id : gone) forget(id);
    for (auto& k : written) keep(std::move(k));
    changed = sum_again(frame, now);
  }
  if (!changed.ok()) {
    // Sums half changed are worth nothing: the caller starts again from a whole set.
    tasks_.clear();
    named_parents_.clear();
    frame_.reset();
    broken_ = true;
    return changed.error();
  }

  ORV_ASSIGN(Json insights, insights_->json(genres, [](Json& result, std::string_view id, std::size_t,
                                                        const char* value_key, const char* index_key) {
    result[value_key] = nullptr;
    result[index_key] = nullptr;
    result[std::string(value_key) + "_id"] = std::string(id);
  }));
  for (const char* key : {"quick_win_id", "next_due_id"})
    if (!insights.contains(key)) insights[key] = nullptr;
  Json out = Json::object();
  out["overview"] = overview_->json();
  out["insights"] = std::move(insights);
  return out;
}

// The tallies of this process by number; each is used by one caller at a time.
struct Tallies {
  std::mutex mutex;
  std::int64_t last = 0;
  std::unordered_map<std::int64_t, std::shared_ptr<Tally>> by_number;
};

Tallies& tallies() {
  static Tallies* t = new Tallies();  // outlives every caller, also at exit
  return *t;
}

Result<Json> cmd_update(const Json& args) { return figures_tally_update(args, JsonTaskSource(args)); }

Result<Json> cmd_drop(const Json& args) {
  const Json* number = json_get_member(args, "tally");
  if (!number || !number->is_number_integer()) return core_error_bad_arguments("missing integer argument 'tally'");
  Tallies& all = tallies();
  std::lock_guard lock(all.mutex);
  all.by_number.erase(number->get<std::int64_t>());
  return Json(nullptr);
}

}  // namespace

Result<Json> figures_tally_update(const Json& args, const TaskSource& source) {
  Tallies& all = tallies();
  std::shared_ptr<Tally> tally;
  std::int64_t number = 0;
  {
    std::lock_guard lock(all.mutex);
    const Json* asked = json_get_member(args, "tally");
    if (asked && !asked->is_null()) {
      if (!asked->is_number_integer()) return core_error_bad_arguments("'tally' must be a tally's number");
      number = asked->get<std::int64_t>();
      const auto it = all.by_number.find(number);
      if (it == all.by_number.end()) return core_error_bad_arguments("no tally of that number");
      tally = it->second;
    } else {
      number = ++all.last;
      tally = std::make_shared<Tally>();
      all.by_number.emplace(number, tally);
    }
  }
  // One caller at a time per tally: its owner's worker; another call waits.
  static std::mutex turn;
  std::lock_guard lock(turn);
  ORV_ASSIGN(Json out, tally->update(args, source));
  out["tally"] = number;
  return out;
}

namespace {

std::optional<Result<std::string>> update_from_text(std::string_view text) { return figures_tally_from_text(text); }

constexpr CommandSpec kTallyCommands[] = {
    with_text(pure_command("figures_tally_update", cmd_update), update_from_text),
    pure_command("figures_tally_drop", cmd_drop),
};

}  // namespace

CommandTable figures_tally_command_table() { return kTallyCommands; }

}  // namespace orvane
