// The bytes of `latest.json` read into its members: no network and no Qt, so the reader can be
// fed anything (the fuzz target runs it over arbitrary bytes).
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace updates {

// A feed that fails the check rather than giving no entry: an address without a scheme, or a
// document whose top level is not an object.
class FeedError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The members an entry is made of, each trimmed text ("" when absent).
struct FeedDocument {
  std::string version;
  std::string notes;
  std::string dmg_url;
  std::string published_at;
  std::vector<std::pair<std::string, std::string>> assets;  // platform word, installer address
  std::string mac_zip_url;
  std::string mac_zip_sha256;
  std::string critical_below;
};

// Why a read of the feed gave no entry: no answer came, or an answer came that this copy can't
// take, or the answer was a feed without an entry for it.
enum class FeedMiss {
  Unreachable,  // no answer: the network, the name, TLS, the time limit or a stop
  Refused,      // an answer with a status outside 200 to 299, or a redirect not followed
  TooLarge,     // an answer past the feed's cap
  NotAFeed,     // bytes that are no feed document: a web page, not UTF-8, not JSON
  NoEntry,      // a feed document without a version or a dmg_url
};

// A document, or why the bytes give none.
struct FeedReading {
  std::optional<FeedDocument> document;
  FeedMiss miss = FeedMiss::NotAFeed;  // read only without a document
};

// NotAFeed for bytes that are no feed (a byte-order mark, invalid UTF-8, bad or too deeply
// nested JSON), NoEntry for a document without a version or dmg_url; FeedError for a document
// that is no object.
FeedReading read_feed_bytes(std::string_view body);
// The document alone: none for either miss.
std::optional<FeedDocument> read_feed_document(std::string_view body);

}  // namespace updates
