// The proof key of a browser sign-in, and the address forms the sign-in builds and reads.
#include <gtest/gtest.h>

#include <set>

#include "cloud/http/form_encoding.h"
#include "cloud/sign_in/pkce.h"

namespace {

bool url_safe(const std::string& text) {
  return text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_") == std::string::npos;
}

TEST(Pkce, AFreshPairOfTheUrlSafeAlphabetWhoseChallengeIsTheVerifiersDigest) {
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    const cloud::auth::Pkce pair = cloud::auth::make_pkce();
    // The 43 characters of the challenge are a 32-byte digest in base64url without padding: 256
    // bits at 6 bits a character, rounded up.
    ASSERT_EQ(pair.verifier.size(), 64u);
    ASSERT_EQ(pair.challenge.size(), 43u);
    EXPECT_TRUE(url_safe(pair.verifier) && url_safe(pair.challenge)) << pair.verifier;
    EXPECT_EQ(pair.challenge, cloud::auth::challenge_of(pair.verifier));
    seen.insert(pair.verifier);
  }
  EXPECT_EQ(seen.size(), 50u);
  // RFC 7636, appendix B.
  EXPECT_EQ(cloud::auth::challenge_of("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
            "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
}

TEST(FormEncoding, QuotesEveryByteButTheUnreservedAndReadsQueriesBack) {
  using cloud::form_encoding::Pairs;
  // quote() writes a space as %20, while encode() below writes it as "+". Bytes outside ASCII are
  // escaped one by one.
  EXPECT_EQ(cloud::form_encoding::quote("a/b c:~_.-\xC3\xA9"), "a%2Fb%20c%3A~_.-%C3%A9");
  EXPECT_EQ(cloud::form_encoding::encode({{"redirect_to", "http://127.0.0.1:53682/callback"}, {"s", "a b+c&d=e"}}),
            "redirect_to=http%3A%2F%2F127.0.0.1%3A53682%2Fcallback&s=a+b%2Bc%26d%3De");
  // The empty piece in "&&" is dropped, but a missing "=" gives an empty value and a missing name
  // is kept. Broken escapes such as %zz and %4 stay as they are, and a repeated name keeps both
  // its pairs in order.
  EXPECT_EQ(cloud::form_encoding::decode("a=1+2&&b&c=%2B%zz%4&=x&a=%00"),
            (Pairs{{"a", "1 2"}, {"b", ""}, {"c", "+%zz%4"}, {"", "x"}, {"a", std::string(1, '\0')}}));
}

}  // namespace
