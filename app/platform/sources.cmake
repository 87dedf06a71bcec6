# The operating system's facilities behind small interfaces: the desktop notice.
set(ORVANE_APP_PLATFORM_SOURCES
  platform/notifier.cpp platform/notifier.h
  platform/notifier_dbus.cpp platform/notifier_dbus.h
  platform/notifier_osascript.cpp platform/notifier_osascript.h)
