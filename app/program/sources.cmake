# The program itself: the application object with its start-up, timers, tray, window icon,
# notices, account switch and list windows, and the first-paint probe the start-up benchmark
# reads. main.cpp and the operator new that asks huge pages for large buffers
# (large_buffer_pages.cpp) are the Orvane program's own and stay out of the library.
set(ORVANE_APP_PROGRAM_SOURCES
  program/account_switch.cpp program/account_switch.h
  program/app.cpp program/app.h
  program/app_accounts.cpp
  program/app_day.cpp
  program/app_icons.cpp
  program/app_list_windows.cpp
  program/app_notices.cpp program/app_notices.h
  program/app_runtime.cpp program/app_runtime.h
  program/app_seams.h
  program/app_startup.cpp
  program/app_tray.cpp
  program/dock_icon.cpp program/dock_icon.h
  program/paint_probe.cpp program/paint_probe.h)
