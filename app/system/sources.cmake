# What every layer stands on: who the program is and its web site, where its data and log live, the log and its
# redaction, the crash hooks, giving the heap back, the preferences, the shortcut table, the worker threads of an owner
# and the widget guard of the code that includes no widgets.
set(ORVANE_APP_SYSTEM_SOURCES
  system/diagnostics.cpp system/diagnostics.h
  system/heap_return.cpp system/heap_return.h
  system/identity.cpp system/identity.h
  system/log_redaction.cpp system/log_redaction.h
  system/log_writer.cpp system/log_writer.h
  system/paths.cpp system/paths.h
  system/prefs.cpp system/prefs.h
  system/shortcuts.cpp system/shortcuts.h
  system/site.cpp system/site.h
  system/widget_guard.cpp system/widget_guard.h
  system/worker_threads.cpp system/worker_threads.h)
