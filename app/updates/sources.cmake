# Updates: the version rules, the update feed's entry, its address and its writer; the in-place
# update's bundle and version rules, the archive's entry checks and the streamed download.
set(ORVANE_APP_UPDATES_SOURCES
  updates/release_config.cpp updates/release_config.h
  updates/self_update.cpp updates/self_update.h
  updates/update_archive.cpp updates/update_archive.h
  updates/update_download.cpp updates/update_download.h
  updates/update_feed.cpp updates/update_feed.h
  updates/update_info.cpp updates/update_info.h
  updates/versions.cpp updates/versions.h)
