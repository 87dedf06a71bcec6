/*
 * Groups work sessions under their projects and decides which tasks of a list get a card. Families
 * is built first, from the whole list, and carded_at then reads it together with the hide and fold
 * settings; carded and shown_count are built on carded_at, so the cards and their count cannot
 * disagree. The stored indices and project pointers refer to the vector families was given, so the
 * same unchanged vector must be passed on.
 */
#include "rules/task_families.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>

namespace task_families {

using models::task_of;

template <class T>
Families families(const std::vector<T>& tasks) {
  Families out;
  // Most lists hold no work session: nothing to index then.
  const bool any_session = std::any_of(tasks.begin(), tasks.end(), [](const T& t) {
    return task_of(t).parent_id && !task_of(t).parent_id->empty();
  });
  if (!any_session) return out;
  // Keyed by views into `tasks`, which outlive the index: no copy of each id.
  std::unordered_map<std::string_view, std::size_t> index_of;
  index_of.reserve(tasks.size());
  // When an id occurs twice, emplace keeps the first index, so the project pointer below refers to
  // the first such task.
  for (std::size_t i = 0; i < tasks.size(); ++i) index_of.emplace(task_of(tasks[i]).id, i);
  std::vector<std::string> first_seen;
  for (std::size_t i = 0; i < tasks.size(); ++i) {
    const auto& parent = task_of(tasks[i]).parent_id;
    // A session whose project is not in the list is not grouped, and carded_at later treats it
    // like an ordinary task.
    if (!parent || parent->empty() || !index_of.contains(*parent)) continue;
    auto [it, fresh] = out.sessions_of.try_emplace(*parent);
    if (fresh) first_seen.push_back(*parent);
    it->second.push_back(i);
  }
  // Going by first appearance, not by the hash map's order, keeps the result stable: a session id
  // found under two projects ends with the project seen later.
  for (const auto& project_id : first_seen) {
    const auto& indices = out.sessions_of.at(project_id);
    std::vector<models::Task> sessions;
    sessions.reserve(indices.size());
    for (auto i : indices) sessions.push_back(task_of(tasks[i]));
    // The order comes from copies, so only ids are taken from it, while the project pointer goes
    // into the input. If the order is b, a, then b gets 1 of 2 and a gets 2 of 2.
    const auto ordered = models::work_sessions_for(sessions, project_id);
    const models::Task* project = &task_of(tasks[index_of.at(project_id)]);
    const int count = static_cast<int>(ordered.size());
    for (int n = 0; n < count; ++n) out.numbered[ordered[n].id] = SessionPlace{project, n + 1, count};
  }
  return out;
}

// The first pass gathers folded projects and those with a session on show, as a project may stand
// before its sessions; the second picks the cards. With completed tasks hidden, an open project
// with one done and one open session yields just the open session.
template <class T>
std::vector<std::size_t> carded_at(const std::vector<T>& tasks, const Families& families, bool hide_completed,
                                   const std::set<std::string>& collapsed) {
  auto shown = [hide_completed](const models::Task& t) { return !hide_completed || !t.completed; };
  std::unordered_set<std::string> folded;
  std::unordered_set<std::string> sessions_on_show;
  for (const auto& held : tasks) {
    const models::Task& t = task_of(held);
    if (!shown(t)) continue;
    // A hidden completed project never gets this far, so it folds nothing and its open sessions
    // keep their cards.
    if (t.is_project && t.completed && collapsed.contains(t.id) && families.sessions_of.contains(t.id))
      folded.insert(t.id);
    // No test for an empty parent is needed: families never stores an empty key.
    if (t.parent_id && families.sessions_of.contains(*t.parent_id)) sessions_on_show.insert(*t.parent_id);
  }
  std::vector<std::size_t> out;
  out.reserve(tasks.size());
  for (std::size_t i = 0; i < tasks.size(); ++i) {
    const models::Task& t = task_of(tasks[i]);
    if (!shown(t)) continue;
    const bool session = t.parent_id && !t.parent_id->empty() && families.sessions_of.contains(*t.parent_id);
    if (session) {
      if (!folded.contains(*t.parent_id)) out.push_back(i);
      continue;
    }
    // A project whose sessions are all hidden would otherwise vanish from the list.
    if (!t.is_project || t.completed || !sessions_on_show.contains(t.id)) out.push_back(i);
  }
  return out;
}

template <class T>
std::vector<const models::Task*> carded(const std::vector<T>& tasks, const Families& families, bool hide_completed,
                                        const std::set<std::string>& collapsed) {
  std::vector<const models::Task*> out;
  for (const std::size_t i : carded_at(tasks, families, hide_completed, collapsed)) out.push_back(&task_of(tasks[i]));
  return out;
}

template <class T>
std::size_t shown_count(const std::vector<T>& tasks, bool hide_completed, const std::set<std::string>& collapsed) {
  return carded_at(tasks, families(tasks), hide_completed, collapsed).size();
}

#define ORVANE_TASK_FAMILIES_OVER(T)                                                                          \
  template Families families(const std::vector<T>&);                                                          \
  template std::vector<std::size_t> carded_at(const std::vector<T>&, const Families&, bool,                   \
                                              const std::set<std::string>&);                                  \
  template std::vector<const models::Task*> carded(const std::vector<T>&, const Families&, bool,              \
                                                   const std::set<std::string>&);                             \
  template std::size_t shown_count(const std::vector<T>&, bool, const std::set<std::string>&);
ORVANE_TASK_FAMILIES_OVER(models::Task)
ORVANE_TASK_FAMILIES_OVER(models::TaskPtr)
#undef ORVANE_TASK_FAMILIES_OVER

}  // namespace task_families
