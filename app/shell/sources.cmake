# The program around the rest: where its data lives, the preferences, the reminder service,
# the widget guard of the code that includes no widgets.
# main.cpp is the Orvane program's own and stays out of the library.
set(ORVANE_APP_SHELL_SOURCES
  shell/notifications.cpp shell/notifications.h
  shell/paths.cpp shell/paths.h
  shell/prefs.cpp shell/prefs.h
  shell/widget_guard.cpp shell/widget_guard.h)
