# The main window and the list windows, which put the views and dialogs together.
set(ORVANE_APP_WINDOWS_SOURCES)
