# The pages of the window: the view bases; the calendar's labels, small parts, task chip, peek, day cell, grid panel, answer reader and page; the task card (densities and notes text, construction,
# painting, gestures, drag and menu, the relay its requests take once it is gone, the trash
# button); the task list view and when its next task turns overdue; the task composer, its own
# level (the default-effort hook) and its small pieces: the Today chip, the details glyph and the
# close hint; the list board: its layout plan, columns and board; the sidebar (its painted rows and
# buttons, its pop and arrival painters, its motion); the summary header, its stat ticker and
# painted buttons; the Insights page and its pieces.
set(ORVANE_APP_VIEWS_SOURCES
  views/header_buttons.cpp views/header_buttons.h
  views/stat_ticker.cpp views/stat_ticker.h
  views/summary_header.cpp views/summary_header.h
  views/board_plan.cpp views/board_plan.h
  views/calendar_answer.cpp views/calendar_answer.h
  views/calendar_chip.cpp views/calendar_chip.h
  views/calendar_chip_gestures.cpp
  views/calendar_day_cell.cpp views/calendar_day_cell.h
  views/calendar_grid.cpp views/calendar_grid.h
  views/calendar_labels.cpp views/calendar_labels.h
  views/calendar_parts.cpp views/calendar_parts.h
  views/calendar_view.cpp views/calendar_view.h
  views/calendar_view_render.cpp
  views/card_drag.cpp views/card_drag.h
  views/card_relay.h
  views/close_hint.cpp views/close_hint.h
  views/composer_chips.cpp views/composer_chips.h
  views/composer_scope.cpp views/composer_scope.h
  views/genre_column.cpp views/genre_column.h
  views/genre_drag.cpp views/genre_drag.h
  views/genre_rail.cpp views/genre_rail.h views/genre_rail_motion.cpp
  views/genre_rail_buttons.cpp views/genre_rail_buttons.h
  views/genre_rail_paint.cpp views/genre_rail_paint.h
  views/genre_rail_rows.cpp views/genre_rail_rows.h
  views/insights_parts.cpp views/insights_parts.h
  views/insights_view.cpp views/insights_view.h
  views/push_pill.cpp views/push_pill.h
  views/spotlight.cpp views/spotlight.h views/spotlight_modes.cpp
  views/task_board.cpp views/task_board.h
  views/task_card.cpp views/task_card.h
  views/task_card_asking.h
  views/task_card_face.cpp views/task_card_face.h
  views/task_card_gestures.cpp
  views/task_card_menu.cpp views/task_card_menu.h
  views/task_card_paint.cpp
  views/task_card_text.cpp views/task_card_text.h
  views/task_composer.cpp views/task_composer.h
  views/task_composer_chips.cpp
  views/task_composer_paint.cpp
  views/task_composer_submit.cpp
  views/task_list_overdue.cpp views/task_list_overdue.h
  views/task_list_render.cpp
  views/task_list_view.cpp views/task_list_view.h
  views/task_list_window.cpp
  views/task_peek.cpp views/task_peek.h
  views/trash_button.cpp views/trash_button.h
  views/view_bases.h
  views/onboarding_sheet_base.h views/sign_in_gate_base.h views/whats_new_page_base.h)
# The Projects page: its New project bar, the project cards with their session rows.
list(APPEND ORVANE_APP_VIEWS_SOURCES
  views/new_project_button.cpp views/new_project_button.h
  views/project_card.cpp views/project_card.h
  views/projects_view.cpp views/projects_view.h)
# The Imports page's add-calendar column, shown while there is no import yet.
list(APPEND ORVANE_APP_VIEWS_SOURCES views/add_calendar_column.cpp views/add_calendar_column.h)
# One import's column: its header and what it does as a whole; its item rows and their builders.
list(APPEND ORVANE_APP_VIEWS_SOURCES views/import_column.cpp views/import_column.h views/import_column_actions.cpp
  views/import_item_row.cpp views/import_item_row.h views/import_rows.cpp
  views/import_column_sections.cpp views/import_column_paging.cpp views/import_column_window.cpp
  views/import_row_index.h)
# The first-run set-up sheet: construction, page frame, navigation and keys; step transitions;
# opening and leaving; the steps, their picks and the shown values.
list(APPEND ORVANE_APP_VIEWS_SOURCES
  views/onboarding_sheet.cpp views/onboarding_sheet.h
  views/onboarding_sheet_transition.cpp
  views/onboarding_sheet_leaving.cpp
  views/onboarding_welcome_done.cpp
  views/onboarding_look_theme.cpp
  views/onboarding_week_due.cpp
  views/onboarding_length_push.cpp
  views/onboarding_values.cpp
  views/onboarding_restyle.cpp)
# The log-in page: its frame and styling, its panels, its states, its actions and success.
list(APPEND ORVANE_APP_VIEWS_SOURCES
  views/login_handoff.cpp views/login_handoff.h
  views/login_view.cpp views/login_view.h
  views/login_view_actions.cpp
  views/login_view_clock.cpp
  views/login_view_paint.cpp
  views/login_view_panels.cpp
  views/login_view_states.cpp)
# The gate pages after the log-in page: their frame, look and hand-off hooks; the terms page,
# the name page and the What's new page.
list(APPEND ORVANE_APP_VIEWS_SOURCES
  views/gate_page.cpp views/gate_page.h
  views/name_page.cpp views/name_page.h
  views/terms_page.cpp views/terms_page.h
  views/whats_new_page.cpp views/whats_new_page.h)
# The Imports page: its columns side by side, the add-calendar column, the over-limit notice and
# the Verify dates bar; its sheets and actions, and Verify dates with its moves.
list(APPEND ORVANE_APP_VIEWS_SOURCES views/imports_view.cpp views/imports_view.h views/imports_view_actions.cpp
  views/imports_view_verify.cpp views/imports_view_columns.cpp)
