# The pages of the window: the view bases; the calendar's labels, small parts, task chip, peek, day cell, grid panel, answer reader and page; the task card (densities and notes text, construction,
# painting, gestures, drag and menu, the relay its requests take once it is gone, the trash
# button); the task list view and when its next task turns overdue; the task composer, its own
# level (the default-effort hook) and its small pieces: the Today chip, the details glyph and the
# close hint; the list board: its layout plan, columns and board; the sidebar (its painted rows and
# buttons, its pop and arrival painters, its motion); the summary header, its stat ticker and
# painted buttons; the Insights page and its pieces.
set(ORVANE_APP_VIEWS_SOURCES
  views/header/header_buttons.cpp views/header/header_buttons.h
  views/header/stat_ticker.cpp views/header/stat_ticker.h
  views/header/summary_header.cpp views/header/summary_header.h
  views/tasks/board_plan.cpp views/tasks/board_plan.h
  views/calendar/calendar_answer.cpp views/calendar/calendar_answer.h
  views/calendar/calendar_chip.cpp views/calendar/calendar_chip.h
  views/calendar/calendar_chip_gestures.cpp
  views/calendar/calendar_day_cell.cpp views/calendar/calendar_day_cell.h
  views/calendar/calendar_grid.cpp views/calendar/calendar_grid.h
  views/calendar/calendar_labels.cpp views/calendar/calendar_labels.h
  views/calendar/calendar_parts.cpp views/calendar/calendar_parts.h
  views/calendar/calendar_view.cpp views/calendar/calendar_view.h
  views/calendar/calendar_view_render.cpp
  views/tasks/card_drag.cpp views/tasks/card_drag.h
  views/tasks/card_relay.h
  views/tasks/close_hint.cpp views/tasks/close_hint.h
  views/tasks/composer_chips.cpp views/tasks/composer_chips.h
  views/tasks/composer_scope.cpp views/tasks/composer_scope.h
  views/tasks/genre_column.cpp views/tasks/genre_column.h
  views/tasks/genre_drag.cpp views/tasks/genre_drag.h
  views/sidebar/genre_rail.cpp views/sidebar/genre_rail.h views/sidebar/genre_rail_motion.cpp
  views/sidebar/genre_rail_buttons.cpp views/sidebar/genre_rail_buttons.h views/sidebar/genre_rail_keys.cpp
  views/sidebar/genre_rail_paint.cpp views/sidebar/genre_rail_paint.h
  views/sidebar/genre_rail_rows.cpp views/sidebar/genre_rail_rows.h
  views/insights/insights_parts.cpp views/insights/insights_parts.h
  views/insights/insights_view.cpp views/insights/insights_view.h
  views/tasks/push_pill.cpp views/tasks/push_pill.h
  views/tasks/shared_turns.cpp views/tasks/shared_turns.h
  views/spotlight/spotlight.cpp views/spotlight/spotlight.h views/spotlight/spotlight_modes.cpp
  views/tasks/task_board.cpp views/tasks/task_board.h views/tasks/task_board_keys.cpp
  views/tasks/task_card.cpp views/tasks/task_card.h
  views/tasks/task_card_asking.h
  views/tasks/task_card_face.cpp views/tasks/task_card_face.h
  views/tasks/task_card_gestures.cpp
  views/tasks/task_card_menu.cpp views/tasks/task_card_menu.h
  views/tasks/task_card_paint.cpp
  views/tasks/task_card_text.cpp views/tasks/task_card_text.h
  views/tasks/task_composer.cpp views/tasks/task_composer.h
  views/tasks/task_composer_chips.cpp
  views/tasks/task_composer_paint.cpp
  views/tasks/task_composer_submit.cpp
  views/tasks/task_list_change.cpp
  views/tasks/task_list_overdue.cpp views/tasks/task_list_overdue.h
  views/tasks/task_list_render.cpp
  views/tasks/task_list_view.cpp views/tasks/task_list_view.h
  views/tasks/task_list_window.cpp
  views/calendar/task_peek.cpp views/calendar/task_peek.h
  views/tasks/trash_button.cpp views/tasks/trash_button.h
  views/view_bases.h
  views/onboarding_sheet_base.h views/sign_in_gate_base.h views/sign_in/whats_new_page_base.h)
# The Projects page: its New project bar, the project cards with their session rows.
list(APPEND ORVANE_APP_VIEWS_SOURCES
  views/projects/new_project_button.cpp views/projects/new_project_button.h
  views/projects/project_card.cpp views/projects/project_card.h
  views/projects/projects_view.cpp views/projects/projects_view.h)
# The Imports page's add-calendar column, shown while there is no import yet.
list(APPEND ORVANE_APP_VIEWS_SOURCES views/imports/add_calendar_column.cpp views/imports/add_calendar_column.h)
# One import's column: its header and what it does as a whole; its item rows and their builders.
list(APPEND ORVANE_APP_VIEWS_SOURCES views/imports/import_column.cpp views/imports/import_column.h views/imports/import_column_actions.cpp
  views/imports/import_item_row.cpp views/imports/import_item_row.h views/imports/import_rows.cpp
  views/imports/import_column_sections.cpp views/imports/import_column_paging.cpp views/imports/import_column_window.cpp
  views/imports/import_row_index.h)
# The first-run set-up sheet: construction, page frame, navigation and keys; step transitions;
# opening and leaving; the steps, their picks and the shown values.
list(APPEND ORVANE_APP_VIEWS_SOURCES
  views/onboarding/onboarding_sheet.cpp views/onboarding/onboarding_sheet.h
  views/onboarding/onboarding_sheet_transition.cpp
  views/onboarding/onboarding_sheet_leaving.cpp
  views/onboarding/onboarding_welcome_done.cpp
  views/onboarding/onboarding_look_theme.cpp
  views/onboarding/onboarding_week_due.cpp
  views/onboarding/onboarding_length_push.cpp
  views/onboarding/onboarding_values.cpp
  views/onboarding/onboarding_restyle.cpp)
# The log-in page: its frame and styling, its panels, its states, its actions and success.
list(APPEND ORVANE_APP_VIEWS_SOURCES
  views/sign_in/login_handoff.cpp views/sign_in/login_handoff.h
  views/sign_in/login_view.cpp views/sign_in/login_view.h
  views/sign_in/login_view_actions.cpp
  views/sign_in/login_view_clock.cpp
  views/sign_in/login_view_paint.cpp
  views/sign_in/login_view_panels.cpp
  views/sign_in/login_view_states.cpp)
# The gate pages after the log-in page: their frame, look and hand-off hooks; the terms page,
# the name page and the What's new page.
list(APPEND ORVANE_APP_VIEWS_SOURCES
  views/sign_in/gate_page.cpp views/sign_in/gate_page.h
  views/sign_in/name_page.cpp views/sign_in/name_page.h
  views/sign_in/terms_page.cpp views/sign_in/terms_page.h
  views/sign_in/whats_new_page.cpp views/sign_in/whats_new_page.h)
# The Imports page: its columns side by side, the add-calendar column, the over-limit notice and
# the Verify dates bar; its sheets and actions, and Verify dates with its moves.
list(APPEND ORVANE_APP_VIEWS_SOURCES views/imports/imports_view.cpp views/imports/imports_view.h views/imports/imports_view_actions.cpp
  views/imports/imports_view_verify.cpp views/imports/imports_view_columns.cpp)
