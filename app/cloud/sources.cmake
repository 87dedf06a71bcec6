# The account, room by room, bottom first (scripts/check_layers.sh holds the rooms' table).
# The root: where the backend lives, the one error every account call reports, the input limits
# the pages and the server agree on.
# http/: the HTTP line every connection takes: the one JSON call, the network handle and the
# trust list it shares with the certificate list the build makes, the address forms the account
# builds and reads, the reader of the backend's answers.
# sign_in/: the session and its auth calls with the wall clock of token expiry, the saved sign-in,
# the browser sign-in with its proof key and loopback listener, the sign-in methods offered with
# the marks of their buttons and the record of the linked ones, the profile's display name and
# the profile and terms calls.
# sync/: the sync engine (its frame, collect, exchange, pull and apply) with the records its
# phases hand on, the REST transport of its exchange, and the realtime channel that tells of
# other devices' uploads.
# controller/: what the windows ask of the account and the controller that answers it: its
# object, status line, tokens, sign-out, sync scheduling, app activity and live channel, browser
# sign-in, sign-in methods and account deletion, the account's name, terms and profile load, and
# what its worker threads share with it.
set(ORVANE_APP_CLOUD_SOURCES
  cloud/cloud_error.h
  cloud/config.cpp cloud/config.h
  cloud/limits.h

  cloud/http/answer_json.cpp cloud/http/answer_json.h
  cloud/http/form_encoding.cpp cloud/http/form_encoding.h
  cloud/http/http.cpp cloud/http/http.h
  cloud/http/http_handle.cpp cloud/http/http_handle.h
  cloud/http/http_trust.cpp cloud/http/http_trust.h

  cloud/sign_in/auth_session.cpp cloud/sign_in/auth_session.h
  cloud/sign_in/callback_server.cpp cloud/sign_in/callback_server.h
  cloud/sign_in/pkce.cpp cloud/sign_in/pkce.h
  cloud/sign_in/profile.cpp cloud/sign_in/profile.h
  cloud/sign_in/profile_calls.cpp cloud/sign_in/profile_calls.h
  cloud/sign_in/provider_marks.cpp cloud/sign_in/provider_marks.h
  cloud/sign_in/providers.cpp cloud/sign_in/providers.h
  cloud/sign_in/session_store.cpp cloud/sign_in/session_store.h
  cloud/sign_in/sign_in.cpp cloud/sign_in/sign_in.h
  cloud/sign_in/sign_ins.cpp cloud/sign_in/sign_ins.h
  cloud/sign_in/wall_clock.cpp cloud/sign_in/wall_clock.h

  cloud/sync/engine.cpp cloud/sync/engine.h
  cloud/sync/engine_apply.cpp
  cloud/sync/engine_collect.cpp
  cloud/sync/engine_exchange.cpp
  cloud/sync/engine_pull.cpp
  cloud/sync/realtime.cpp cloud/sync/realtime.h
  cloud/sync/sync_records.h
  cloud/sync/transport.cpp cloud/sync/transport.h

  cloud/controller/cloud_api.h
  cloud/controller/controller.cpp cloud/controller/controller.h
  cloud/controller/controller_delete.cpp
  cloud/controller/controller_live.cpp
  cloud/controller/controller_profile.cpp
  cloud/controller/controller_session.cpp
  cloud/controller/controller_share.h
  cloud/controller/controller_sign_in.cpp
  cloud/controller/controller_sign_ins.cpp
  cloud/controller/controller_status.cpp
  cloud/controller/controller_sync.cpp)
