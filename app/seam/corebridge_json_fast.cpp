#include "seam/corebridge_json_fast.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "core/base/json_fast_read.h"
#include "core/base/json_io.h"

namespace corebridge {

namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;

// False when the careful reader must decide (a 0 that may have been written "-0", which it
// keeps a signed integer).
bool build(orvane::FastDocument& doc, element e, Json& out) {
  switch (e.type()) {
    case element_type::ARRAY: {
      out = Json::array();
      auto& items = *out.get_ptr<Json::array_t*>();
      simdjson::dom::array a = e.get_array().value_unsafe();
      items.reserve(a.size());
      for (element x : a) {
        items.emplace_back();
        if (!build(doc, x, items.back())) return false;
      }
      return true;
    }
    case element_type::OBJECT: {
      out = Json::object();
      auto& members = *out.get_ptr<Json::object_t*>();
      simdjson::dom::object o = e.get_object().value_unsafe();
      members.reserve(o.size());
      for (auto field : o) {
        Json v;
        if (!build(doc, field.value, v)) return false;
        // Repeated keys keep the first place and the last value.
        auto it = members.begin();
        while (it != members.end() && it->first != field.key) ++it;
        if (it != members.end()) it->second = std::move(v);
        else static_cast<Json::object_t::Container&>(members).emplace_back(std::string(field.key), std::move(v));
      }
      return true;
    }
    case element_type::INT64: {
      const std::int64_t i = e.get_int64().value_unsafe();
      if (i == 0 && doc.has_minus_zero()) return false;
      // Whole numbers without a sign read as unsigned.
      if (i >= 0) out = static_cast<std::uint64_t>(i);
      else out = i;
      return true;
    }
    case element_type::UINT64: out = e.get_uint64().value_unsafe(); return true;
    case element_type::DOUBLE: out = e.get_double().value_unsafe(); return true;
    case element_type::STRING: out = std::string(e.get_string().value_unsafe()); return true;
    case element_type::BOOL: out = e.get_bool().value_unsafe(); return true;
    case element_type::NULL_VALUE: out = nullptr; return true;
  }
  return false;
}

}  // namespace

bool json_each_object(std::string_view text, const std::function<void(std::size_t)>& begin,
                      const std::function<void(std::span<const JsonMember>)>& object) {
  thread_local orvane::FastDocument doc;
  if (!doc.parse(text) || doc.root().type() != element_type::ARRAY) return false;
  simdjson::dom::array items = doc.root().get_array().value_unsafe();
  begin(items.size());
  // Gathered per object and read by the caller once all are written: a member handed over by
  // itself is read back at once, before the stores of its fields have settled.
  std::vector<JsonMember> members;
  std::deque<Json> others;  // the values held as Json live until their object is done
  for (element item : items) {
    if (item.type() != element_type::OBJECT) return false;
    members.clear();
    simdjson::dom::object fields = item.get_object().value_unsafe();
    for (auto field : fields) {
      JsonMember& m = members.emplace_back();
      m.key = field.key;
      JsonScalar& v = m.value;
      switch (field.value.type()) {
        case element_type::NULL_VALUE: break;
        case element_type::BOOL:
          v.kind = JsonScalar::Bool;
          v.boolean = field.value.get_bool().value_unsafe();
          break;
        case element_type::INT64:
          v.kind = JsonScalar::Int;
          v.integer = field.value.get_int64().value_unsafe();
          break;
        case element_type::STRING:
          v.kind = JsonScalar::Text;
          v.text = field.value.get_string().value_unsafe();
          break;
        default:
          if (!build(doc, field.value, others.emplace_back())) return false;
          v.kind = JsonScalar::Other;
          v.other = &others.back();
      }
    }
    object(members);
    others.clear();
  }
  return true;
}

namespace {

// A fixed text the layout expects, such as a key with its quotes, compared a word at a time:
// the key of every member of every record is checked.
class Token {
 public:
  static constexpr std::size_t kWords = 3;
  explicit Token(std::string text) : text_(std::move(text)) {
    for (std::size_t i = 0; i < text_.size() && i < kWords * 8; ++i) {
      words_[i / 8] |= std::uint64_t{static_cast<unsigned char>(text_[i])} << (i % 8 * 8);
      masks_[i / 8] |= std::uint64_t{0xff} << (i % 8 * 8);
    }
  }
  std::string_view text() const { return text_; }
  // Whether `s` starts with the token.
  bool starts(std::string_view s) const {
    if (text_.size() > kWords * 8 || s.size() < kWords * 8) return s.starts_with(text_);
    std::uint64_t diff = 0;
    for (std::size_t w = 0; w < kWords; ++w) {
      std::uint64_t word;
      std::memcpy(&word, s.data() + w * 8, sizeof word);
      diff |= (word ^ words_[w]) & masks_[w];
    }
    return diff == 0;
  }

 private:
  std::string text_;
  std::array<std::uint64_t, kWords> words_{};
  std::array<std::uint64_t, kWords> masks_{};
};

// A reader over the core's record layout; each step false at the first byte it does not expect.
class RecordReader {
 public:
  explicit RecordReader(std::string_view text) : s_(text) {}
  bool done() const { return i_ == s_.size(); }
  bool eat(char c) {
    if (i_ == s_.size() || s_[i_] != c) return false;
    ++i_;
    return true;
  }
  // A literal of the layout; its size known here, the comparison is a load or two.
  template <std::size_t N>
  bool eat(const char (&literal)[N]) {
    constexpr std::size_t n = N - 1;
    if (s_.size() - i_ < n || std::memcmp(s_.data() + i_, literal, n) != 0) return false;
    i_ += n;
    return true;
  }
  bool eat(const Token& token) {
    if (!token.starts(s_.substr(i_))) return false;
    i_ += token.text().size();
    return true;
  }

  // One value; a text with escapes is decoded into `decoded`.
  bool value(JsonScalar& v, std::string& decoded) {
    if (i_ == s_.size()) return false;
    switch (s_[i_]) {
      case 'n': v.kind = JsonScalar::Null; return eat("null");
      case 't': v.kind = JsonScalar::Bool, v.boolean = true; return eat("true");
      case 'f': v.kind = JsonScalar::Bool, v.boolean = false; return eat("false");
      case '"': v.kind = JsonScalar::Text; return text(v.text, decoded);
      default: v.kind = JsonScalar::Int; return integer(v.integer);
    }
  }

 private:
  // JSON's form of a whole number; 18 digits always fit. "-0" reads as 0, as simdjson has it.
  bool integer(std::int64_t& out) {
    const bool negative = eat('-');
    const std::size_t from = i_;
    std::int64_t magnitude = 0;
    while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9' && i_ - from < 18)
      magnitude = magnitude * 10 + (s_[i_++] - '0');
    const std::size_t n = i_ - from;
    if (n == 0 || (n > 1 && s_[from] == '0')) return false;
    if (i_ < s_.size() && ((s_[i_] >= '0' && s_[i_] <= '9') || s_[i_] == '.' || s_[i_] == 'e' || s_[i_] == 'E'))
      return false;
    out = negative ? -magnitude : magnitude;
    return true;
  }

  // A text: in place when nothing in it is escaped; escapes are simdjson's to decode, which
  // also judges the rest of such a text.
  bool text(std::string_view& out, std::string& decoded) {
    const std::size_t open = i_++;
    const std::size_t plain = orvane::json_plain_prefix(s_.substr(i_));
    if (i_ + plain < s_.size() && s_[i_ + plain] == '"') {
      out = s_.substr(i_, plain);
      i_ += plain + 1;
      return true;
    }
    bool escaped = false;
    std::size_t j = i_ + plain;
    for (; j < s_.size() && s_[j] != '"'; ++j) {
      const auto c = static_cast<unsigned char>(s_[j]);
      if (c < 0x20) return false;
      if (c == '\\') {
        escaped = true;
        ++j;
      }
    }
    if (j >= s_.size()) return false;
    if (!escaped) {
      out = s_.substr(i_, j - i_);
      if (!simdjson::validate_utf8(out.data(), out.size())) return false;
    } else {
      thread_local orvane::FastDocument doc;
      std::string_view read;
      if (!doc.parse(s_.substr(open, j + 1 - open)) || doc.root().get_string().get(read)) return false;
      decoded.assign(read);
      out = decoded;
    }
    i_ = j + 1;
    return true;
  }

  std::string_view s_;
  std::size_t i_ = 0;
};

}  // namespace

bool json_each_record(std::string_view text, std::span<const std::string_view> keys,
                      const std::function<void(std::size_t)>& begin,
                      const std::function<void(std::span<const JsonScalar>)>& object) {
  if (keys.empty()) return false;
  // What each key is written as, with the byte before it: "{" for the first, "," for the rest.
  std::vector<Token> tokens;
  tokens.reserve(keys.size());
  std::size_t smallest = 2;  // the closing brace and the comma after it
  for (std::string_view key : keys) {
    tokens.emplace_back((tokens.empty() ? "{\"" : ",\"") + std::string(key) + "\":");
    smallest += tokens.back().text().size() + 1;
  }
  RecordReader r(text);
  if (!r.eat('[')) return false;
  begin(text.size() / smallest + 1);
  std::vector<JsonScalar> values(keys.size());
  std::vector<std::string> decoded(keys.size());
  if (r.eat(']')) return r.done();
  do {
    for (std::size_t k = 0; k < keys.size(); ++k)
      if (!r.eat(tokens[k]) || !r.value(values[k], decoded[k])) return false;
    if (!r.eat('}')) return false;
    object(values);
  } while (r.eat(','));
  return r.eat(']') && r.done();
}

namespace {

// The parser of the whole-text readers, its buffers kept for the next text of the thread.
orvane::FastDocument& whole_text_document() {
  thread_local orvane::FastDocument doc;
  return doc;
}

}  // namespace

std::optional<Json> json_loads_fast(std::string_view text) {
  orvane::FastDocument& doc = whole_text_document();
  if (!doc.parse(text)) return std::nullopt;
  Json out;
  if (!build(doc, doc.root(), out)) return std::nullopt;
  return out;
}

std::optional<Json> json_members_fast(std::string_view text, std::span<const std::string_view> keys) {
  orvane::FastDocument& doc = whole_text_document();
  if (!doc.parse(text) || doc.root().type() != element_type::OBJECT) return std::nullopt;
  Json out = Json::object();
  auto& members = *out.get_ptr<Json::object_t*>();
  const simdjson::dom::object fields = doc.root().get_object().value_unsafe();
  for (auto field : fields) {
    if (std::find(keys.begin(), keys.end(), field.key) == keys.end()) continue;
    Json v;
    if (!build(doc, field.value, v)) return std::nullopt;
    // Repeated keys keep the first place and the last value, as in the whole reader.
    auto it = members.begin();
    while (it != members.end() && it->first != field.key) ++it;
    if (it != members.end()) it->second = std::move(v);
    else static_cast<Json::object_t::Container&>(members).emplace_back(std::string(field.key), std::move(v));
  }
  return out;
}

}  // namespace corebridge
