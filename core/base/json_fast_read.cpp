#include "core/base/json_fast_read.h"

#include <cstdint>
#include <cstring>

#include "core/base/text_pool.h"

namespace orvane {

namespace {

// The parser's buffers are kept for the next call up to the largest argument text a command
// takes, so a listing of tens of megabytes read again costs no fresh pages.
constexpr std::size_t kKeepCapacity = kTextKeptMaxBytes;

// "-0" as a whole number where a value can start (inside a text such as "task-0" it is none).
bool has_minus_zero_integer(std::string_view text) {
  const std::size_t n = text.size();
  // From minus sign to minus sign: a listing's dates hold a few per record, its other bytes none.
  for (std::size_t i = text.find('-'); i != std::string_view::npos && i + 1 < n; i = text.find('-', i + 1)) {
    if (text[i + 1] != '0') continue;
    const char before = i == 0 ? ' ' : text[i - 1];
    if (before != ':' && before != ',' && before != '[' && before != ' ' && before != '\t' && before != '\n' &&
        before != '\r')
      continue;
    if (i + 2 == n) return true;
    const char next = text[i + 2];
    if (!(next >= '0' && next <= '9') && next != '.' && next != 'e' && next != 'E') return true;
  }
  return false;
}

// simdjson reads up to SIMDJSON_PADDING bytes past the text's end, whatever they hold. Where
// those bytes lie in the text's last page they can be read, and the text is parsed where it
// stands, as the library's own guide on padding advises: a listing of tens of megabytes is
// not copied. Pages are a multiple of 4096 bytes everywhere the program runs.
bool padding_readable(std::string_view text) {
  constexpr std::uintptr_t kPage = 4096;
  if (text.empty()) return false;
  const auto last = reinterpret_cast<std::uintptr_t>(text.data() + text.size() - 1);
  return last % kPage + simdjson::SIMDJSON_PADDING < kPage;
}

}  // namespace

bool FastDocument::parse(std::string_view text) {
  text_ = text;
  minus_zero_.reset();
  if (parser_.capacity() > kKeepCapacity || tree_.capacity() > kKeepCapacity) {
    parser_ = simdjson::dom::parser();
    tree_ = simdjson::dom::document();
    padded_.reset();
    padded_capacity_ = 0;
  }
  if (padding_readable(text))
    return !parser_.parse_into_document(tree_, text.data(), text.size(), false).get(root_);
  if (!padded_ || padded_capacity_ < text.size()) {
    padded_capacity_ = text.size();
    padded_.reset(new char[padded_capacity_ + simdjson::SIMDJSON_PADDING]);
  }
  if (!text.empty()) std::memcpy(padded_.get(), text.data(), text.size());
  std::memset(padded_.get() + text.size(), 0, simdjson::SIMDJSON_PADDING);
  return !parser_.parse_into_document(tree_, padded_.get(), text.size(), false).get(root_);
}

void FastDocument::release_parser(std::size_t bytes) {
  if (text_.size() <= bytes) return;
  parser_ = simdjson::dom::parser();
  padded_.reset();
  padded_capacity_ = 0;
}

void FastDocument::trim(std::size_t bytes) {
  if (text_.size() <= bytes) return;
  release_parser(bytes);
  tree_ = simdjson::dom::document();
  root_ = {};
  text_ = {};
  minus_zero_.reset();
}

bool FastDocument::has_minus_zero() {
  if (!minus_zero_) minus_zero_ = has_minus_zero_integer(text_);
  return *minus_zero_;
}

std::optional<Json> FastDocument::to_json(simdjson::dom::element e, int depth, bool zero_kind_matters) {
  using simdjson::dom::element_type;
  switch (e.type()) {
    case element_type::ARRAY: {
      if (depth + 1 >= kJsonMaxDepth) return std::nullopt;
      Json out = Json::array();
      auto& items = *out.get_ptr<Json::array_t*>();
      simdjson::dom::array a;
      if (e.get_array().get(a)) return std::nullopt;
      items.reserve(a.size());
      for (simdjson::dom::element x : a) {
        auto v = to_json(x, depth + 1, zero_kind_matters);
        if (!v) return std::nullopt;
        items.push_back(std::move(*v));
      }
      return out;
    }
    case element_type::OBJECT: {
      if (depth + 1 >= kJsonMaxDepth) return std::nullopt;
      Json out = Json::object();
      auto& members = *out.get_ptr<Json::object_t*>();
      simdjson::dom::object o;
      if (e.get_object().get(o)) return std::nullopt;
      for (auto field : o) {
        auto v = to_json(field.value, depth + 1, zero_kind_matters);
        if (!v) return std::nullopt;
        // The last of repeated keys wins.
        members.insert_or_assign(std::string(field.key), std::move(*v));
      }
      return out;
    }
    case element_type::INT64: {
      const std::int64_t i = e.get_int64().value_unsafe();
      // The careful reader keeps whole numbers without a sign unsigned.
      if (i == 0 && zero_kind_matters && has_minus_zero()) return std::nullopt;
      if (i >= 0) return Json(static_cast<std::uint64_t>(i));
      return Json(i);
    }
    case element_type::UINT64: return Json(e.get_uint64().value_unsafe());
    case element_type::DOUBLE: return Json(e.get_double().value_unsafe());
    case element_type::STRING: return Json(std::string(e.get_string().value_unsafe()));
    case element_type::BOOL: return Json(e.get_bool().value_unsafe());
    case element_type::NULL_VALUE: return Json();
  }
  return std::nullopt;
}

namespace {

FastDocument& args_reader() {
  thread_local FastDocument doc;
  return doc;
}

}  // namespace

std::size_t json_read_fast_kept_bytes() { return args_reader().kept_bytes(); }

std::optional<Json> json_read_fast(std::string_view text) {
  FastDocument& doc = args_reader();
  struct TrimAtEnd {
    FastDocument& doc;
    ~TrimAtEnd() { doc.trim(kKeptReaderBytes); }
  } const trim_at_end{doc};
  if (!doc.parse(text)) return std::nullopt;
  return doc.to_json(doc.root());
}

std::optional<ArgsKeepingText> json_read_fast_keeping_text(std::string_view text, std::string_view member) {
  // A reader of its own: the view it answers outlives calls of json_read_fast.
  thread_local FastDocument doc;
  if (!doc.parse(text)) return std::nullopt;
  simdjson::dom::object o;
  if (doc.root().get_object().get(o)) {
    auto whole = doc.to_json(doc.root());
    if (!whole) return std::nullopt;
    return ArgsKeepingText{std::move(*whole), std::nullopt};
  }
  // The last member of the name decides, as the tree's insert_or_assign does.
  std::optional<simdjson::dom::element> kept;
  for (auto field : o)
    if (field.key == member) kept = field.value;
  ArgsKeepingText out{Json::object(), std::nullopt};
  if (kept && kept->is_string()) out.text = kept->get_string().value_unsafe();
  auto& members = *out.args.get_ptr<Json::object_t*>();
  for (auto field : o) {
    if (out.text && field.key == member) continue;
    auto v = doc.to_json(field.value, 1);
    if (!v) return std::nullopt;
    members.insert_or_assign(std::string(field.key), std::move(*v));
  }
  return out;
}

}  // namespace orvane
