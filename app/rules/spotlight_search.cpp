/*
 * Holds the quick search's rules: which actions typed text offers, how a task length snaps to and
 * moves along a ladder of minutes, and which tasks match a query. Text is case-folded on both
 * sides before it is compared. The length functions share one ladder, built on first use, and
 * depend on its ascending order. The search matches first, then sorts open and completed tasks
 * apart, and cuts to the limit last.
 */
#include "rules/spotlight_search.h"

#include <algorithm>
#include <chrono>
#include <set>

#include "core/base/text_trim.h"
#include "core/base/text_words.h"
#include "rules/projects.h"

namespace spotlight {

namespace {

bool starts_with(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// Only the projects that some task names as its parent: copying every task into the map would
// cost more than the search itself.
projects::TasksById parents_of_sessions(const std::vector<models::Task>& tasks) {
  // Views into the tasks' own parent ids, valid because the vector is not changed while they are
  // in use.
  std::set<std::string_view> wanted;
  for (const auto& t : tasks)
    if (t.is_work_session()) wanted.insert(*t.parent_id);
  projects::TasksById by_id;
  if (wanted.empty()) return by_id;
  for (const auto& t : tasks)
    if (wanted.count(t.id) != 0) by_id.emplace(t.id, t);
  return by_id;
}

// The words may be split between the two texts, one found in the title and another in the notes.
// An empty word list would match everything, so search_tasks returns before it gets here.
bool holds_every_word(const std::string& title, const std::string& notes, const std::vector<std::string_view>& words) {
  for (std::string_view w : words)
    if (title.find(w) == std::string::npos && notes.find(w) == std::string::npos) return false;
  return true;
}

}  // namespace

Suggestion suggest(std::string_view text) {
  const std::string_view trimmed = orvane::text_trim_unicode(text);
  const std::string key = orvane::text_fold_unicode(trimmed);
  if (key.empty()) return {{ACTIONS.begin(), ACTIONS.end()}, {}};
  Suggestion out;
  // "s" leaves only Search and "NE" only New. Such text is taken as the start of an action's name,
  // so nothing is carried.
  for (const Action& a : ACTIONS)
    if (starts_with(orvane::text_fold_unicode(a.name), key)) out.actions.push_back(a);
  if (!out.actions.empty()) return out;
  // Reversed so that Search comes first. The carried text is the trimmed input, not the folded
  // key, so its capitals survive.
  out.actions.assign(ACTIONS.rbegin(), ACTIONS.rend());
  out.carried = std::string(trimmed);
  return out;
}

// Each loop starts one step above the last loop's end, so the rungs rise without duplicates: 8 up
// to 120, 4 up to 240 and 20 up to 1440.
std::vector<int> minute_steps() {
  std::vector<int> steps;
  for (int m = 15; m <= 120; m += 15) steps.push_back(m);
  for (int m = 150; m <= 240; m += 30) steps.push_back(m);
  for (int m = 300; m <= MAX_MINUTES; m += 60) steps.push_back(m);
  return steps;
}

const std::vector<int>& STEPS() {
  static const std::vector<int> steps = minute_steps();
  return steps;
}

namespace {

// 135 lies 15 from both 120 and 150 and stays on 120. Lengths below the ladder land on the first
// rung, those above it on the last.
std::size_t snapped_index(long long minutes) {
  const std::vector<int>& steps = STEPS();
  std::size_t best = 0;
  for (std::size_t i = 1; i < steps.size(); ++i) {
    // Strictly nearer only: a tie keeps the lower rung.
    const long long d = minutes > steps[i] ? minutes - steps[i] : steps[i] - minutes;
    const long long b = minutes > steps[best] ? minutes - steps[best] : steps[best] - minutes;
    if (d < b) best = i;
  }
  return best;
}

}  // namespace

int snap_minutes(long long minutes) { return STEPS()[snapped_index(minutes)]; }

int step_minutes(long long minutes, int direction) {
  const std::vector<int>& steps = STEPS();
  const std::size_t index = snapped_index(minutes);
  const int current = steps[index];
  // Snapping may already have moved the asked way, and that counts as the step: 140 snaps to 150,
  // so up gives 150. Down from 140 goes one rung below 150, to 120.
  if (current != minutes) {
    if (direction > 0 && current > minutes) return current;
    if (direction < 0 && current < minutes) return current;
  }
  const long long to = static_cast<long long>(index) + direction;
  if (to < 0) return steps.front();
  if (to >= static_cast<long long>(steps.size())) return steps.back();
  return steps[static_cast<std::size_t>(to)];
}

std::vector<const models::Task*> search_tasks(const std::vector<models::Task>& tasks, std::string_view query,
                                              bool include_completed, std::size_t limit) {
  // Must stay alive as long as words, whose views point into it.
  const std::string folded_query = orvane::text_fold_unicode(query);
  const std::vector<std::string_view> words = orvane::text_split_unicode_white(folded_query);
  if (words.empty()) return {};
  const projects::TasksById by_id = parents_of_sessions(tasks);

  struct Open {
    const models::Task* task;
    std::string title_key;
  };
  std::vector<Open> open;
  std::vector<const models::Task*> done;
  for (const auto& t : tasks) {
    if (t.completed && !include_completed) continue;
    // Title and notes are searched apart: a word never spans the two.
    const std::string title = orvane::text_fold_unicode(projects::shown_title(t, &by_id));
    const std::string notes = orvane::text_fold_unicode(t.description);
    if (!holds_every_word(title, notes, words)) continue;
    if (t.completed) done.push_back(&t);
    else open.push_back({&t, {}});
  }
  // Folded UTF-8 bytes compare in code-point order.
  for (Open& o : open) o.title_key = orvane::text_fold_unicode(o.task->title);
  std::stable_sort(open.begin(), open.end(), [](const Open& a, const Open& b) {
    const auto& da = a.task->due_at;
    const auto& db = b.task->due_at;
    // A dated task goes before an undated one; equal instants and two undated tasks fall through
    // to the title, and full ties keep their incoming order.
    if (da.has_value() != db.has_value()) return da.has_value();
    if (da && db && da->instant() != db->instant()) return da->instant() < db->instant();
    return a.title_key < b.title_key;
  });
  const auto finished = [](const models::Task* t) {
    // A completed task without a finishing time gets the default time point, which puts it behind
    // those finished later than that.
    return t->completed_at ? t->completed_at->instant() : timefmt::SysMicros{};
  };
  std::stable_sort(done.begin(), done.end(),
                   [&](const models::Task* a, const models::Task* b) { return finished(a) > finished(b); });

  std::vector<const models::Task*> out;
  out.reserve(std::min(limit, open.size() + done.size()));
  for (const Open& o : open) {
    if (out.size() >= limit) return out;
    out.push_back(o.task);
  }
  // Completed tasks only fill the room left: with 45 open matches and a limit of 50, the five
  // latest finished are added.
  for (const models::Task* t : done) {
    if (out.size() >= limit) break;
    out.push_back(t);
  }
  return out;
}

}  // namespace spotlight
