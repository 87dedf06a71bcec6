# The task, list, account and plan dialogs, built from the widgets: the sheets' shared parts,
# the task sheet, the account sheets, the confirm sheet and the task questions on it, the list and delete-list
# sheets, the project planner, and the factory that hands them to the actions.
set(ORVANE_APP_DIALOGS_SOURCES
  dialogs/account_dialog.cpp dialogs/account_dialog.h
  dialogs/confirm_dialog.cpp dialogs/confirm_dialog.h
  dialogs/delete_genre_dialog.cpp dialogs/delete_genre_dialog.h
  dialogs/genre_dialog.cpp dialogs/genre_dialog.h
  dialogs/project_plan_dialog.cpp dialogs/project_plan_dialog.h
  dialogs/settings_dialog_base.h
  dialogs/settings/settings_dialog.cpp dialogs/settings/settings_dialog.h dialogs/settings/settings_pages.cpp
  dialogs/settings/settings_account_page.cpp
  dialogs/sheet_factory.cpp dialogs/sheet_factory.h
  dialogs/sheet_parts.cpp dialogs/sheet_parts.h
  dialogs/task_dialog.cpp dialogs/task_dialog.h)
# The new-project sheet.
list(APPEND ORVANE_APP_DIALOGS_SOURCES dialogs/new_project_dialog.cpp dialogs/new_project_dialog.h)
# The Settings sheet's Tasks & lists page.
list(APPEND ORVANE_APP_DIALOGS_SOURCES dialogs/settings/settings_lists_page.cpp)
# The Settings sheet's General page.
list(APPEND ORVANE_APP_DIALOGS_SOURCES dialogs/settings/settings_general_page.cpp)
# The link sheet of the Imports page: a calendar item becomes a new task or project, or is linked
# to a task the person has.
list(APPEND ORVANE_APP_DIALOGS_SOURCES dialogs/imports/link_dialog.cpp dialogs/imports/link_dialog.h dialogs/imports/link_dialog_existing.cpp)
# The Imports page's own sheets: the calendar address, a new name, the Verify dates review with
# its painted rows, and the entries the page opens them through.
list(APPEND ORVANE_APP_DIALOGS_SOURCES
  dialogs/imports/add_calendar_dialog.cpp dialogs/imports/add_calendar_dialog.h
  dialogs/imports/import_sheets.cpp dialogs/imports/import_sheets.h
  dialogs/imports/rename_dialog.cpp dialogs/imports/rename_dialog.h
  dialogs/imports/verify_dates_dialog.cpp dialogs/imports/verify_dates_dialog.h
  dialogs/imports/verify_row.cpp dialogs/imports/verify_row.h
  dialogs/imports/verify_check.cpp dialogs/imports/verify_check.h)
# The release notes pane, the "What’s new" sheet and the update summary card.
list(APPEND ORVANE_APP_DIALOGS_SOURCES dialogs/notes_dialog.cpp dialogs/notes_dialog.h)
