# The account: where the backend lives, the one JSON call to it with its error type, the
# network handle and trust list every connection shares, input limits, the sign-in methods
# offered with the marks of their buttons and the record of the linked ones, the session and its
# auth calls, the browser sign-in with its proof key and loopback listener, the address forms
# they build and read, the saved sign-in, the wall clock of token expiry, the window's view of
# the account controller and the controller itself (its object, status line, tokens, sign-out,
# sync scheduling, app activity and live channel, browser sign-in, sign-in methods and account deletion, and the account's name, terms and profile load), the profile's display name kept here and
# the profile and terms calls to the server, the sync engine with the records its phases hand
# on, the REST transport of its exchange, and the realtime channel that tells of other devices'
# uploads.
set(ORVANE_APP_CLOUD_SOURCES
  cloud/answer_json.cpp cloud/answer_json.h
  cloud/auth_session.cpp cloud/auth_session.h
  cloud/callback_server.cpp cloud/callback_server.h
  cloud/cloud_api.h
  cloud/cloud_error.h
  cloud/config.cpp cloud/config.h
  cloud/controller.cpp cloud/controller.h
  cloud/controller_delete.cpp
  cloud/controller_live.cpp
  cloud/controller_profile.cpp
  cloud/controller_session.cpp
  cloud/controller_sign_in.cpp
  cloud/controller_sign_ins.cpp
  cloud/controller_share.h
  cloud/controller_status.cpp
  cloud/controller_sync.cpp
  cloud/engine.cpp cloud/engine.h
  cloud/engine_apply.cpp
  cloud/engine_collect.cpp
  cloud/engine_exchange.cpp
  cloud/form_encoding.cpp cloud/form_encoding.h
  cloud/engine_pull.cpp
  cloud/http.cpp cloud/http.h
  cloud/http_handle.cpp cloud/http_handle.h
  cloud/http_trust.cpp cloud/http_trust.h
  cloud/limits.h
  cloud/pkce.cpp cloud/pkce.h
  cloud/profile.cpp cloud/profile.h
  cloud/profile_calls.cpp cloud/profile_calls.h
  cloud/provider_marks.cpp cloud/provider_marks.h
  cloud/providers.cpp cloud/providers.h
  cloud/realtime.cpp cloud/realtime.h
  cloud/session_store.cpp cloud/session_store.h
  cloud/sign_in.cpp cloud/sign_in.h
  cloud/sign_ins.cpp cloud/sign_ins.h
  cloud/sync_records.h
  cloud/transport.cpp cloud/transport.h
  cloud/wall_clock.cpp cloud/wall_clock.h)
