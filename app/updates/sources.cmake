# Updates: the version rules and the update feed's entry.
set(ORVANE_APP_UPDATES_SOURCES
  updates/update_info.cpp updates/update_info.h
  updates/versions.cpp updates/versions.h)
