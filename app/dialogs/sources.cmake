# The task, list, account and plan dialogs, built from the widgets.
set(ORVANE_APP_DIALOGS_SOURCES
  dialogs/settings_dialog_base.h)
