# The account: where the backend lives, the one JSON call to it with its error type, the
# network handle and trust list every connection shares, input limits, the sign-in methods
# offered with the marks of their buttons and the record of the linked ones, the window's view
# of the account controller and the profile's display name.
set(ORVANE_APP_CLOUD_SOURCES
  cloud/answer_json.cpp cloud/answer_json.h
  cloud/cloud_api.h
  cloud/cloud_error.h
  cloud/config.cpp cloud/config.h
  cloud/http.cpp cloud/http.h
  cloud/http_handle.cpp cloud/http_handle.h
  cloud/http_trust.cpp cloud/http_trust.h
  cloud/limits.h
  cloud/profile.cpp cloud/profile.h
  cloud/provider_marks.cpp cloud/provider_marks.h
  cloud/providers.cpp cloud/providers.h
  cloud/sign_ins.cpp cloud/sign_ins.h)
