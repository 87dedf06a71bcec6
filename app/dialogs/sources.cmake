# The task, list, account and plan dialogs, built from the widgets.
set(ORVANE_APP_DIALOGS_SOURCES)
# The new-project sheet.
list(APPEND ORVANE_APP_DIALOGS_SOURCES dialogs/new_project_dialog.cpp dialogs/new_project_dialog.h)
