# The account: input limits, the sign-in methods offered and the record of the linked ones, the
# window's view of the account controller and the profile's display name.
set(ORVANE_APP_CLOUD_SOURCES
  cloud/cloud_api.h
  cloud/limits.h
  cloud/profile.cpp cloud/profile.h
  cloud/providers.cpp cloud/providers.h
  cloud/sign_ins.cpp cloud/sign_ins.h)
