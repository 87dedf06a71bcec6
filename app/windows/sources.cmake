# The main window and the list windows, which put the views and dialogs together.
set(ORVANE_APP_WINDOWS_SOURCES
  windows/auth_gate.cpp windows/auth_gate.h windows/auth_gate_handlers.cpp windows/auth_gate_steps.cpp
  windows/genre_window.cpp windows/genre_window.h
  windows/genre_window_actions.cpp
  windows/id_sets.cpp windows/id_sets.h
  windows/listing_views.cpp windows/listing_views.h
  windows/main_window.cpp windows/main_window.h
  windows/main_window_chrome.cpp
  windows/main_window_lifecycle.cpp
  windows/main_window_kept_render.cpp
  windows/main_window_lists.cpp
  windows/main_window_menus.cpp
  windows/main_window_pages.cpp
  windows/main_window_parts.cpp windows/main_window_parts.h
  windows/main_window_prefs.cpp
  windows/main_window_refresh.cpp
  windows/main_window_settings.cpp
  windows/main_window_settle.cpp
  windows/main_window_tasks.cpp
  windows/main_window_arrival.cpp
  windows/main_window_transfer.cpp
  windows/task_adding.cpp windows/task_adding.h
  windows/window_figures.cpp windows/window_figures.h
  windows/window_place.cpp windows/window_place.h
  windows/window_prompts.cpp windows/window_prompts.h
  windows/window_saves.cpp windows/window_saves.h)
# The update controller: checks, offers, the sheet watch, critical updates with their retries, the
# in-place install, the Store package's updates, with its worker threads and the base the window
# knows it by.
list(APPEND ORVANE_APP_WINDOWS_SOURCES
  windows/update/update_controller_base.h windows/update/update_controller.cpp
  windows/update/update_controller.h windows/update/update_controller_offers.cpp
  windows/update/update_controller_install.cpp windows/update/update_controller_store.cpp
  windows/update/update_install_job.h windows/update/update_workers.cpp
  windows/update/update_workers.h windows/update/update_threads.cpp windows/update/update_threads.h)
