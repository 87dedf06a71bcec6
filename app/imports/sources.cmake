# Calendar imports: the feed address rules and the classifier of local addresses they share
# with the download's connect-time check; the download itself, its deadline and transport; the
# list an import's new tasks go to.
set(ORVANE_APP_IMPORTS_SOURCES
  imports/address_class.cpp imports/address_class.h
  imports/default_list.cpp imports/default_list.h
  imports/feed_address.cpp imports/feed_address.h
  imports/imports_controller.cpp imports/imports_controller.h imports/imports_decisions.cpp
  imports/imports_flows.cpp imports/imports_jobs.cpp imports/imports_verify.cpp
  imports/page_data_reader.cpp imports/page_data_reader.h
  imports/feed_fetch.cpp imports/feed_fetch.h
  imports/feed_transport.cpp imports/feed_transport.h)
# The sheets the Imports page opens, behind a factory the dialogs install.
list(APPEND ORVANE_APP_IMPORTS_SOURCES imports/import_sheets.cpp imports/import_sheets.h)
