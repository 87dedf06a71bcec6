# The application's rules over the records: time, projects, the calendar's data, the lean task
# of the stats, the task flows and the dialog factory they ask through; typed lengths of time.
set(ORVANE_APP_RULES_SOURCES
  rules/floor_division.h
  rules/project_actions.cpp rules/project_actions.h
  rules/project_dialogs.cpp rules/project_dialogs.h
  rules/projects.cpp rules/projects.h
  rules/qt_dates.cpp rules/qt_dates.h
  rules/stats_lean.cpp rules/stats_lean.h
  rules/timefmt.cpp rules/timefmt.h
  rules/timefmt_core_rules.h
  rules/timefmt_order.cpp rules/timefmt_order.h
  rules/timefmt_rules.cpp
  rules/timefmt_typed.cpp
  rules/typed_duration.cpp rules/typed_duration.h
  rules/week_calendar.cpp rules/week_calendar.h)
