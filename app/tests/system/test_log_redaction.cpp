// What the log must never hold: addresses with their secrets, tokens, e-mail addresses.
#include <gtest/gtest.h>

#include "system/log_redaction.h"

namespace {

TEST(LogRedaction, KeepsSchemeAndHostAndDropsTheSecrets) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"no secrets here", "no secrets here"},
      {"GET https://cal.example.com/private/abc123/basic.ics failed", "GET https://cal.example.com/\u2026 failed"},
      {"webcal://p01-calendars.example.com:8443/published/2/tok?x=1#f",
       "webcal://p01-calendars.example.com:8443/\u2026"},
      {"https://user:pa55@host.example/", "https://host.example/\u2026"},
      {"\"http://h.example?token=abc\"", "\"http://h.example/\u2026\""},
      {"https://plain.example", "https://plain.example"},
      {"a://b and c://d", "a://b and c://d"},
      {"://nothing before", "://nothing before"},
      {"Authorization: Bearer eyJhbGciOi.J9-x_y~z+/=", "Authorization: Bearer \u2026"},
      {"bearer\tabc.def", "bearer\t\u2026"},
      {"Bearer", "Bearer"},
      {"signed in as jane.doe+cal@mail.example.org.", "signed in as [email]."},
      {"a@b, x@localhost, @home", "a@b, x@localhost, @home"},
      {"to ann@x.io and bo@y.io", "to [email] and [email]"},
      {"mailto:ann@x.io", "mailto:[email]"},
      {"url https://ann@x.io/cal and token Bearer abc", "url https://x.io/\u2026 and token Bearer \u2026"},
  };
  for (const Case& c : cases) EXPECT_EQ(log_redaction::redact(c.in), c.out) << c.in;
}

}  // namespace
