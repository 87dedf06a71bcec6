# The services seam: the core's loader and handle, the application's SQLite connection, the
# Store and the records handed around, and the model of time those records carry.
set(ORVANE_APP_SEAM_SOURCES
  seam/aware_time.cpp seam/aware_time.h
  seam/corebridge.cpp seam/corebridge.h
  seam/corebridge_json.cpp seam/corebridge_json.h
  seam/corebridge_json_fast.cpp seam/corebridge_json_fast.h
  seam/corebridge_records.cpp
  seam/log_pruner.cpp seam/log_pruner.h
  seam/models.cpp seam/models.h
  seam/sqlite_conn.cpp seam/sqlite_conn.h
  seam/store.cpp seam/store.h
  seam/store_answers.h
  seam/store_core.cpp seam/store_core.h
  seam/store_listing.cpp seam/store_listing.h
  seam/store_lists.cpp
  seam/store_projects.cpp
  seam/store_rows.cpp
  seam/store_tasks.cpp
  seam/store_undo.cpp)
