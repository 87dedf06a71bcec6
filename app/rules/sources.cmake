# The application's rules over the records: time and its Qt date forms, projects and which members
# of a project family get a card, the calendar's data, the lean task of the stats, the overview,
# project progress and insights numbers, the task flows and the dialog factory they ask through,
# the push and delete questions, the window's toast texts, the causes of failures in plain words,
# list order, counting and limiting text by code points, typed lengths of time, the working days of
# a plan; the Imports page's words and text rules.
set(ORVANE_APP_RULES_SOURCES
  rules/action_toasts.cpp rules/action_toasts.h
  rules/code_point_limit.cpp rules/code_point_limit.h
  rules/code_points.cpp rules/code_points.h
  rules/failure_cause.cpp rules/failure_cause.h
  rules/floor_division.h
  rules/imports_texts.cpp rules/imports_texts.h
  rules/insights.cpp rules/insights.h
  rules/list_order.cpp rules/list_order.h
  rules/project_actions.cpp rules/project_actions.h
  rules/project_dialogs.cpp rules/project_dialogs.h
  rules/projects.cpp rules/projects.h
  rules/push_task.cpp rules/push_task.h
  rules/qt_dates.cpp rules/qt_dates.h
  rules/record_reader.h
  rules/stats.cpp rules/stats.h
  rules/text_lines.cpp rules/text_lines.h
  rules/stats_lean.cpp rules/stats_lean.h
  rules/task_families.cpp rules/task_families.h
  rules/task_questions.cpp rules/task_questions.h
  rules/timefmt.cpp rules/timefmt.h
  rules/timefmt_core_rules.h
  rules/timefmt_order.cpp rules/timefmt_order.h
  rules/timefmt_rules.cpp
  rules/timefmt_typed.cpp
  rules/typed_duration.cpp rules/typed_duration.h
  rules/undo_keys.cpp rules/undo_keys.h
  rules/week_calendar.cpp rules/week_calendar.h
  rules/work_days.cpp rules/work_days.h)
# The quick-search overlay's actions, minutes ladder and task search.
list(APPEND ORVANE_APP_RULES_SOURCES rules/spotlight_search.cpp rules/spotlight_search.h)
