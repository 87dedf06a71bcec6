/*
 * Gets week and month calendars from the core, then writes session titles and day numbers into the
 * answer on this side. The two entry points differ only in the method name they give _ask, which
 * builds the arguments, makes the call and passes the answer to _name_sessions for editing in
 * place. due_on_day stands apart and works out the due time of a task put on a given day.
 */
#include "rules/week_calendar.h"

#include "core/rules/timeutil.h"
#include "rules/projects.h"
#include "rules/stats_lean.h"
#include "seam/corebridge.h"
#include "system/prefs.h"

namespace week_calendar {

using corebridge::Json;

namespace {

Json day_extra(const CalendarOptions& o) {
  Json extra = Json::object();
  if (o.day) extra["day"] = orvane::timeutil_date_text(*o.day);
  return extra;
}

// Every item of the answer: the days' in order, then the overdue, then the undated ones.
std::vector<Json*> items_of(Json& out) {
  // The pointers lead into `out`: adding keys to an item is fine, but growing or replacing a list
  // would leave them dangling.
  std::vector<Json*> items;
  auto gather = [&items](Json& list) {
    if (!list.is_array()) return;
    for (auto& item : list) items.push_back(&item);
  };
  if (auto days = out.find("days"); days != out.end() && days->is_array())
    for (auto& day : *days)
      if (auto it = day.find("items"); it != day.end()) gather(*it);
  for (const char* key : {"overdue", "undated"})
    if (auto it = out.find(key); it != out.end()) gather(*it);
  return items;
}

// A missing or non-boolean flag counts as false, so get<bool> never meets another type.
bool is_session_item(const Json& item) {
  auto it = item.find("is_session");
  return it != item.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

Json calendar_week(const std::vector<models::Task>& tasks, const CalendarOptions& options) {
  return _ask("calendar_week", tasks, options.now, options.hide_completed, day_extra(options));
}

Json calendar_month(const std::vector<models::Task>& tasks, const CalendarOptions& options) {
  return _ask("calendar_month", tasks, options.now, options.hide_completed, day_extra(options));
}

Json _ask(std::string_view method, const std::vector<models::Task>& tasks,
          const std::optional<timefmt::AwareDateTime>& now, bool hide_completed, const Json& extra) {
  Json objects = Json::array();
  for (const auto& t : tasks) {
    Json o = stats::lean_task(t, true);
    o["sort_order"] = t.sort_order;
    objects.push_back(std::move(o));
  }
  Json args{{"tasks", std::move(objects)},
            {"now", corebridge::now_arg(now)},
            {"week_start", prefs::current_week_start()},
            {"hide_completed", hide_completed}};
  // Extras go in last, so one named like a standard argument replaces it.
  for (const auto& [key, value] : extra.items()) args[key] = value;
  Json answer = corebridge::call_pure(method, args);
  _name_sessions(answer, tasks);
  return answer;
}

void _name_sessions(Json& out, const std::vector<models::Task>& tasks) {
  std::vector<Json*> sessions;
  for (Json* item : items_of(out))
    if (is_session_item(*item)) sessions.push_back(item);
  // Leaving here spares copying every task into the map and numbering the sessions.
  if (sessions.empty()) return;
  projects::TasksById by_id;
  for (const auto& t : tasks) by_id.insert_or_assign(t.id, t);
  const projects::SessionDays numbers = projects::session_days(tasks);
  for (Json* item : sessions) {
    auto id = item->find("id");
    if (id == item->end() || !id->is_string()) continue;
    auto task = by_id.find(id->get<std::string>());
    // An item whose id matches no given task keeps the core's title and gains no session_day.
    if (task == by_id.end()) continue;
    (*item)["title"] = projects::shown_title(task->second, &by_id);
    auto n = numbers.find(task->first);
    (*item)["session_day"] = n == numbers.end() ? Json(nullptr) : Json::array({n->second.first, n->second.second});
  }
}

timefmt::AwareDateTime due_on_day(const models::Task& task, const date::year_month_day& day) {
  if (!task.due_at) {
    const auto [hour, minute] = prefs::current_due_time();
    return timefmt::local_at(day, hour, minute);
  }
  const timefmt::AwareDateTime due = timefmt::local_due(*task.due_at);
  const auto midnight = date::floor<date::days>(due.wall);
  // Only the clock time survives, to the second: a local due of 14:30:15.5 gives 14:30:15 on
  // `day`.
  const date::hh_mm_ss<timefmt::Micros> clock(due.wall - midnight);
  return timefmt::local_at(day, static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                           static_cast<int>(clock.seconds().count()));
}

}  // namespace week_calendar
