# The account: input limits, the sign-in methods offered and the record of the linked ones.
set(ORVANE_APP_CLOUD_SOURCES
  cloud/limits.h
  cloud/providers.cpp cloud/providers.h
  cloud/sign_ins.cpp cloud/sign_ins.h)
