# The pages of the window: task cards and list, composer, board, rail, header; later calendar, insights, projects.
set(ORVANE_APP_VIEWS_SOURCES
  views/task_list_overdue.cpp views/task_list_overdue.h
  views/view_bases.h)
