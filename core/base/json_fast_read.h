// Fast reading of argument texts: simdjson validates and parses, the Json tree is built from its
// document. Anything this reader is unsure of is left to the careful reader in json_io.cpp.
#pragma once

// The library's inline code trips GCC 12's dangling-pointer check; it is not ours to mend.
#pragma GCC diagnostic push
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif
#include <simdjson.h>
#pragma GCC diagnostic pop

#include <memory>
#include <optional>
#include <string_view>

#include "core/base/json_io.h"

namespace orvane {

// A parsed argument text. The elements stay valid while this object lives.
class FastDocument {
 public:
  // False when the careful reader must decide: malformed text, deeper than simdjson allows, or a
  // number simdjson refuses.
  bool parse(std::string_view text);
  simdjson::dom::element root() const { return root_; }

  // The element as a Json value; nullopt when it nests deeper than the argument limit, or holds a
  // 0 that may have been written "-0" (the careful reader keeps that a signed integer, simdjson
  // cannot tell). `depth` counts the arrays and objects that already enclose the element.
  // `zero_kind_matters` false: the value is only written out, where both zeros read "0".
  std::optional<Json> to_json(simdjson::dom::element e, int depth = 0, bool zero_kind_matters = true);

  // Whether the text may hold a whole number written "-0", which simdjson reads as 0.
  bool has_minus_zero();

  // Lets go of what only the parsing needed (the parser's index of the text, the padded copy)
  // when the last text was over `bytes`: the elements stay valid. For a text of megabytes that
  // index is larger than the text, and a reader that walks the tree for a while need not hold it.
  void release_parser(std::size_t bytes);

  // Lets go of the buffers when the last text was over `bytes`: a reader kept for the next call
  // would otherwise hold several times the size of a text of tens of megabytes, read once per
  // window refresh. The elements of that text are invalid afterwards.
  void trim(std::size_t bytes);

  // What the buffers kept for the next text hold.
  std::size_t kept_bytes() const { return parser_.capacity() + tree_.capacity() + padded_capacity_; }

 private:
  simdjson::dom::parser parser_;
  // The tree, apart from the parser, so that the parser's own buffers can go before it.
  simdjson::dom::document tree_;
  simdjson::dom::element root_;
  // The text copied with the zeroed tail simdjson reads past the end; kept between calls.
  std::unique_ptr<char[]> padded_;
  std::size_t padded_capacity_ = 0;
  std::string_view text_;
  std::optional<bool> minus_zero_;
};

// A reader's buffers are kept for texts up to this size (the tasks of a library of some ten
// thousand); a larger one's go once it is read, for the memory the thread builds next.
inline constexpr std::size_t kKeptReaderBytes = std::size_t{8} << 20;

// The whole text as json_read_args would read it, or nullopt to ask the careful reader. The
// buffers of a text over kKeptReaderBytes go before it answers: a worker that reads one merge's
// arguments would otherwise give them back when it ends, and a window allocating meanwhile
// waits for the address space that long.
std::optional<Json> json_read_fast(std::string_view text);
// What this thread's json_read_fast keeps for its next text.
std::size_t json_read_fast_kept_bytes();

// An argument object with one text member left where the reader put it: a calendar of
// megabytes is not copied into the tree. `text` is a view into this thread's reader, valid
// until its next call; none when the member is absent or, as the last of its name, no text
// (the member then stays in `args`).
struct ArgsKeepingText {
  Json args;
  std::optional<std::string_view> text;
};
std::optional<ArgsKeepingText> json_read_fast_keeping_text(std::string_view text, std::string_view member);

}  // namespace orvane
