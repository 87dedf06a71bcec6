// Reading answers: the decoder, the truth rule, an error body's text, gzip within a cap, and
// the error type itself.
#include <gtest/gtest.h>

#include <backend/gzip_bytes.h>

#include <zlib.h>

#include <string>
#include <vector>

#include "cloud/answer_json.h"
#include "cloud/cloud_error.h"
#include "cloud/http.h"
#include "tests/cloud/cloud_test_support.h"

namespace {

using cloud::CloudError;
using cloud_testing::cloud_error_of;
using nlohmann::json;

// A number is false when it equals zero, however it is spelled, and a text or container when it
// has no content. What the content is does not matter: the text "0", a single blank, [0] and
// {"a":null} are true because they hold something.
TEST(AnswerJson, TruthyIsSetAndNotEmpty) {
  for (const char* text : {"null", "false", "0", "0.0", "-0.0", "\"\"", "[]", "{}"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(cloud::answer_json::truthy(json::parse(text)));
  }
  for (const char* text : {"true", "1", "-1", "0.5", "18446744073709551615", "\" \"", "\"0\"", "[0]", "{\"a\":null}"}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(cloud::answer_json::truthy(json::parse(text)));
  }
}

TEST(AnswerJson, DecodesOneWholeValue) {
  // An empty body reads as null and is no failure, while the lone blank tried below is one.
  EXPECT_EQ(cloud::answer_json::decode(""), json(nullptr));
  EXPECT_EQ(cloud::answer_json::decode(" [1] "), json{1});
  // "[1] [2]" is refused because a second value follows the first, and the last text because \xc3
  // opens a two-byte UTF-8 character that is never completed.
  for (const char* text : {" ", "[1] [2]", "{", "nope", "\"\xc3\""}) {
    SCOPED_TRACE(text);
    const CloudError e = cloud_error_of([&] { cloud::answer_json::decode(text); });
    EXPECT_EQ(std::string(e.what()), "The server sent something unexpected");
    EXPECT_TRUE(e.offline());
  }
}

TEST(HttpMessage, TakesTheFirstTruthyTopLevelText) {
  struct Case {
    std::string raw;
    std::string text;
  };
  // The keys have a fixed order of preference: error_description beats error although the body
  // names it second. A null is passed over, a value that is not text comes back as its JSON, and a
  // nested object is not searched. Bodies that are no object or do not parse give the fallback
  // instead of throwing.
  const std::vector<Case> cases = {
      {R"({"msg":"a","message":"b"})", "a"},
      {R"({"error":"e","error_description":"d"})", "d"},
      {R"({"msg":null,"error":"e"})", "e"},
      {R"({"message":42})", "42"},
      {R"({"message":true})", "true"},
      {R"({"error":{"error_description":"deep"}})", R"({"error_description":"deep"})"},
      {R"({"other":"x"})", "fallback"},
      {R"(["msg"])", "fallback"},
      {R"("message")", "fallback"},
      {"", "fallback"},
      {"<html>", "fallback"},
      {"{\"msg\":\"\xff\"}", "fallback"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raw);
    EXPECT_EQ(cloud::http::_message(c.raw, "fallback"), c.text);
  }
}

std::string zlib_wrapped(const std::string& text) {
  // size goes in as the buffer's capacity and comes back as the packed length, so the resize has
  // to follow the call.
  uLongf size = compressBound(static_cast<uLong>(text.size()));
  std::string out(size, '\0');
  compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(text.data()),
           static_cast<uLong>(text.size()));
  out.resize(size);
  return out;
}

TEST(HttpGunzip, UnpacksOneGzipMemberWithinTheCap) {
  const std::string text(1000, 'z');
  const std::string packed = test_backend::gzip(text);
  EXPECT_EQ(cloud::http::_gunzip(packed, 1000), text);
  EXPECT_EQ(cloud::http::_gunzip("", 10), "");
  // What follows the first member is not read.
  EXPECT_EQ(cloud::http::_gunzip(packed + test_backend::gzip("more") + "junk", 1000), text);
  // A stream cut short gives what came out of it.
  const std::string cut = cloud::http::_gunzip(packed.substr(0, packed.size() - 8), 1000);
  // The eight bytes cut off are the gzip trailer, a checksum and a length, so the stream ends
  // before it can be verified. What comes back must be a prefix of the text.
  EXPECT_EQ(cut, text.substr(0, cut.size()));

  const CloudError big = cloud_error_of([&] { cloud::http::_gunzip(packed, 999); });
  EXPECT_EQ(std::string(big.what()), "The server sent more than expected");
  EXPECT_EQ(big.status(), 502);
  const CloudError zeros = cloud_error_of([&] { cloud::http::_gunzip(test_backend::gzip_zeros(50u << 20), 4096); });
  EXPECT_EQ(zeros.status(), 502);

  // Only the gzip wrapper: a zlib stream and raw bytes are bad data.
  for (const std::string& bad : {zlib_wrapped(text), std::string("not gzip at all")}) {
    // The cap is far above both inputs, so it cannot be the cause here. Bad data has status 0 and
    // thus counts as offline, unlike the 502 for too much data.
    const CloudError e = cloud_error_of([&] { cloud::http::_gunzip(bad, 100000); });
    EXPECT_EQ(std::string(e.what()), "The server sent something unexpected");
    EXPECT_EQ(e.status(), 0);
  }
}

TEST(CloudErrorType, OfflineExactlyForStatusZero) {
  EXPECT_EQ(CloudError("a").status(), 0);
  EXPECT_TRUE(CloudError("a").offline());
  // A negative status is not offline either; the sign-in listener uses -1 for a sign-in that was
  // cancelled, refused or timed out.
  EXPECT_FALSE(CloudError("b", -1).offline());
  EXPECT_FALSE(CloudError("c", 502).offline());
  EXPECT_EQ(std::string(CloudError("Sign-in cancelled", -1).what()), "Sign-in cancelled");
}

}  // namespace
