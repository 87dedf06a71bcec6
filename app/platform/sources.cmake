# The operating system's facilities behind small interfaces: whether a real display shows the
# program, the desktop notice, the macOS window title, the Windows frame, the web browser, the
# file manager, Microsoft Store updates, the desktop's Secret Service, the signals that ask the
# program to quit, the character type window titles are written in, the computer waking from a
# suspend.
set(ORVANE_APP_PLATFORM_SOURCES
  platform/browser.cpp platform/browser.h
  platform/display.cpp platform/display.h
  platform/file_manager.cpp platform/file_manager.h
  platform/mac_window.cpp platform/mac_window.h
  platform/notifier.cpp platform/notifier.h
  platform/notifier_dbus.cpp platform/notifier_dbus.h
  platform/notifier_osascript.cpp platform/notifier_osascript.h
  platform/quit_signals.cpp platform/quit_signals.h
  platform/secret_service.cpp platform/secret_service.h
  platform/store_updates.cpp platform/store_updates.h
  platform/text_locale.cpp platform/text_locale.h
  platform/wake_notice.cpp platform/wake_notice.h
  platform/win_rt_store.cpp platform/win_rt_store.h
  platform/win_frame.cpp platform/win_frame.h
  platform/win_frame_win32.cpp)
# The Windows Runtime's Store calls exist on Windows only.
if(WIN32)
  list(APPEND ORVANE_APP_PLATFORM_SOURCES platform/win_rt_store_services_win.cpp)
endif()
