# The services over the library: backups and the settings file with their file rules, reminders,
# the library's health and daily snapshots, its small records (display name's reviewer check,
# terms, starter ids, the onboarding flag) and its size on disk, the single-instance
# lock and relaunch, the guarded slot connection, the scheduler interface and the call log.
set(ORVANE_APP_SHELL_SOURCES
  shell/backup.cpp shell/backup.h
  shell/call_log.h
  shell/file_io.cpp shell/file_io.h shell/limited_json.h
  shell/guarded_connect.h
  shell/library_size.cpp shell/library_size.h
  shell/notifications.cpp shell/notifications.h
  shell/onboarding.cpp shell/onboarding.h
  shell/relaunch.cpp shell/relaunch.h
  shell/reviewer.h
  shell/reviewer_check.cpp shell/reviewer_check.h
  shell/reviewer_demo.cpp shell/reviewer_demo.h
  shell/safety.cpp shell/safety.h
  shell/scheduler.cpp shell/scheduler.h
  shell/seed_data.cpp shell/seed_data.h
  shell/settings_file.cpp shell/settings_file.h
  shell/single_instance.cpp shell/single_instance.h
  shell/terms.cpp shell/terms.h)
