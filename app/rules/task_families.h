// Which members of a project family get a card in a list of tasks: a project's work sessions
// are numbered within it and stand in for an open project; a completed project keeps its card
// and may fold its sessions away. The task list view and the board's counts share this rule.
#pragma once

#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "seam/models.h"

namespace task_families {

// A work session's place among its project's sessions: (project, number from 1, count).
struct SessionPlace {
  const models::Task* project = nullptr;
  int number = 0;
  int count = 0;
};

// Built over every task handed in, completed ones included even when they are hidden.
struct Families {
  // Project id to the indices of its work sessions, in input order; only projects in the input.
  std::unordered_map<std::string, std::vector<std::size_t>> sessions_of;
  // Work-session id to its place, in work_sessions_for order.
  std::unordered_map<std::string, SessionPlace> numbered;
};

// Each rule takes the tasks held (models::Task) or shared (models::TaskPtr).

// Pointers to the tasks of `tasks`: valid while they are.
template <class T = models::Task>
Families families(const std::vector<T>& tasks);

// The indices, in input order, of the tasks that get a card: hidden completed ones and the
// sessions of a folded completed project left out; an open project with sessions on show is left
// out too, since its numbered sessions stand for it. A project none of whose sessions is on show
// keeps its card.
template <class T = models::Task>
std::vector<std::size_t> carded_at(const std::vector<T>& tasks, const Families& families, bool hide_completed,
                                   const std::set<std::string>& collapsed);
// The same tasks themselves.
template <class T = models::Task>
std::vector<const models::Task*> carded(const std::vector<T>& tasks, const Families& families, bool hide_completed,
                                        const std::set<std::string>& collapsed);

// How many cards a list of these tasks shows.
template <class T = models::Task>
std::size_t shown_count(const std::vector<T>& tasks, bool hide_completed, const std::set<std::string>& collapsed = {});

}  // namespace task_families
