# The program around the rest: who it is and where its data lives, its log and crash hooks, the
# single-instance lock, the preferences and the library's small records (display name, terms,
# starter ids) and its size on disk, the shortcut table, the reminder service, the guarded slot
# connection, the widget guard of the code that includes no widgets; the library's health and
# daily snapshots, the onboarding flag, the start-up notices, and the application object with its
# timers and tray.
# main.cpp is the Orvane program's own and stays out of the library.
set(ORVANE_APP_SHELL_SOURCES
  shell/app.cpp shell/app.h
  shell/app_day.cpp
  shell/app_notices.cpp shell/app_notices.h
  shell/paint_probe.cpp shell/paint_probe.h
  shell/account_switch.cpp shell/account_switch.h
  shell/app_accounts.cpp
  shell/app_icons.cpp
  shell/app_list_windows.cpp
  shell/app_runtime.cpp shell/app_runtime.h
  shell/app_seams.h
  shell/app_startup.cpp
  shell/app_tray.cpp
  shell/call_log.h
  shell/cloud_api.h
  shell/diagnostics.cpp shell/diagnostics.h
  shell/dock_icon.cpp shell/dock_icon.h
  shell/guarded_connect.h
  shell/identity.cpp shell/identity.h
  shell/library_size.cpp shell/library_size.h
  shell/log_redaction.cpp shell/log_redaction.h
  shell/log_writer.cpp shell/log_writer.h
  shell/notifications.cpp shell/notifications.h
  shell/onboarding.cpp shell/onboarding.h
  shell/paths.cpp shell/paths.h
  shell/prefs.cpp shell/prefs.h
  shell/relaunch.cpp shell/relaunch.h
  shell/reviewer.h
  shell/settings_file.cpp shell/settings_file.h
  shell/file_io.cpp shell/file_io.h shell/limited_json.h
  shell/backup.cpp shell/backup.h
  shell/profile.cpp shell/profile.h
  shell/safety.cpp shell/safety.h
  shell/seed_data.cpp shell/seed_data.h
  shell/shortcuts.cpp shell/shortcuts.h
  shell/single_instance.cpp shell/single_instance.h
  shell/terms.cpp shell/terms.h
  shell/whats_new.cpp shell/whats_new.h
  shell/widget_guard.cpp shell/widget_guard.h)
