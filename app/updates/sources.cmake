# Updates: the version rules, the update feed's entry, its address and its writer, and the
# Microsoft Store package updater.
set(ORVANE_APP_UPDATES_SOURCES
  updates/feed_document.cpp updates/feed_document.h
  updates/release_config.cpp updates/release_config.h
  updates/store_updater.cpp updates/store_updater.h
  updates/update_feed.cpp updates/update_feed.h
  updates/update_info.cpp updates/update_info.h
  updates/versions.cpp updates/versions.h)
