# Updates: the version rules, the update feed's entry, its address and its writer; the in-place
# update's bundle and version rules, the archive's entry checks, the streamed download and the swap
# script that puts the new bundle in place after exit; the Microsoft Store package updater; and the
# release notes with What's new's due rules.
set(ORVANE_APP_UPDATES_SOURCES
  updates/feed_document.cpp updates/feed_document.h
  updates/release_config.cpp updates/release_config.h
  updates/self_update.cpp updates/self_update.h
  updates/self_update_swap.cpp updates/self_update_swap.h
  updates/store_updater.cpp updates/store_updater.h
  updates/update_archive.cpp updates/update_archive.h
  updates/update_download.cpp updates/update_download.h
  updates/update_feed.cpp updates/update_feed.h
  updates/update_info.cpp updates/update_info.h
  updates/release_notes.cpp updates/release_notes.h
  updates/versions.cpp updates/versions.h
  updates/whats_new.cpp updates/whats_new.h)
