/*
 * Reads the sync cursors kept as JSON text under one key of the `meta` table and turns cursor
 * lists back into such text. Loading tries the strict parser first; when that fails, non-finite
 * numbers are swapped for reserved strings, the text is parsed again and the strings become
 * doubles in the tree. Writing goes the other way and spells those doubles as the bare words the
 * loader recognises. Cursors arriving in an inbox are converted to the same list form, and lists
 * are combined by name, a later value replacing an earlier one.
 */
#include "core/store/sync_cursors.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>
#include <string_view>
#include <variant>

#include "core/base/json_io.h"
#include "core/base/value_text.h"

namespace orvane {

namespace {

// What stands for a non-finite number while the text passes our parser, which rejects them.
constexpr std::string_view kReservedInf = "\x01inf";
constexpr std::string_view kReservedNinf = "\x01ninf";
constexpr std::string_view kReservedNan = "\x01nan";

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_word_char(char c) { return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }

// `word` at `i`, not followed by a letter, digit or underscore.
bool word_at(std::string_view text, std::size_t i, std::string_view word) {
  if (text.substr(i, word.size()) != word) return false;
  std::size_t after = i + word.size();
  return after == text.size() || !is_word_char(text[after]);
}

// Length of the number ("-"?, digits, fraction?, exponent?) at `i`, 0 when there is none.
std::size_t number_length(std::string_view text, std::size_t i) {
  std::size_t j = i;
  if (j < text.size() && text[j] == '-') ++j;
  std::size_t first_digit = j;
  while (j < text.size() && is_digit(text[j])) ++j;
  // A lone minus counts as no number, so the caller copies it as an ordinary character.
  if (j == first_digit) return 0;
  // The point belongs to the number only when a digit follows: "1." has length 1, and the point
  // left behind still makes the parser refuse the text.
  if (j + 1 < text.size() && text[j] == '.' && is_digit(text[j + 1])) {
    j += 2;
    while (j < text.size() && is_digit(text[j])) ++j;
  }
  if (j < text.size() && (text[j] == 'e' || text[j] == 'E')) {
    // `k` looks ahead and `j` moves only once an exponent digit is found, so "2e+" has length 1.
    std::size_t k = j + 1;
    if (k < text.size() && (text[k] == '+' || text[k] == '-')) ++k;
    if (k < text.size() && is_digit(text[k])) {
      while (k < text.size() && is_digit(text[k])) ++k;
      j = k;
    }
  }
  return j - i;
}

// Whether a number token overflows a double. from_chars reports overflow and underflow
// alike, so the decimal order of magnitude tells them apart.
bool number_is_infinite(std::string_view token) {
  double value = 0;
  auto r = std::from_chars(token.data(), token.data() + token.size(), value);
  if (r.ec == std::errc()) return std::isinf(value);
  if (r.ec != std::errc::result_out_of_range) return false;
  std::size_t i = token[0] == '-' ? 1 : 0;
  // For "250e307" the leading 2 has order 2, and 2 + 307 = 309 is positive, so it overflowed. For
  // "0.004e-400" the order is -3, the sum is -403, and it is a mere underflow. The sign is enough
  // because from_chars has already found the value out of range.
  long long order = 0;  // decimal exponent of the leading non-zero digit
  bool found = false;
  long long int_digits = 0;
  for (; i < token.size() && is_digit(token[i]); ++i, ++int_digits) {
    if (!found && token[i] != '0') {
      found = true;
      order = -int_digits;  // completed below once the integer part's length is known
    }
  }
  if (found) order += int_digits - 1;
  if (i < token.size() && token[i] == '.') {
    long long pos = 0;
    for (++i; i < token.size() && is_digit(token[i]); ++i) {
      ++pos;
      if (!found && token[i] != '0') {
        found = true;
        order = -pos;
      }
    }
  }
  if (!found) return false;
  long long exp = 0;
  if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
    ++i;
    bool neg = false;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) neg = token[i++] == '-';
    for (; i < token.size(); ++i) {
      // Digits stop being added once the exponent reaches a thousand million, so a very long
      // exponent cannot overflow `exp`.
      if (exp < 1'000'000'000) exp = exp * 10 + (token[i] - '0');
    }
    if (neg) exp = -exp;
  }
  return order + exp > 0;
}

// JSON forbids raw control characters in strings, so the leading byte of `which` is written as an
// escape and the rest copied after it. Parsing gives back exactly the reserved constant.
void append_reserved(std::string& out, std::string_view which) {
  out += "\"\\u0001";
  out.append(which.substr(1));
  out += '"';
}

// Rewrites bare NaN, Infinity, -Infinity and overflowing numbers outside strings into the
// reserved strings; answers whether anything was rewritten.
bool rewrite_non_finite(std::string_view text, std::string& out) {
  out.clear();
  out.reserve(text.size() + 16);
  bool rewritten = false;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (in_string) {
      // A backslash takes the next character with it; otherwise an escaped quote would seem to end
      // the string and its remaining text would be rewritten.
      if (c == '\\' && i + 1 < text.size()) {
        out.append(text.substr(i, 2));
        i += 2;
        continue;
      }
      if (c == '"') in_string = false;
      out += c;
      ++i;
      continue;
    }
    if (c == '"') {
      in_string = true;
      out += c;
      ++i;
      continue;
    }
    // The signed word has to be matched at its minus sign. Left to the later tests, the minus
    // would be copied and a string put after it, which is not JSON.
    if (word_at(text, i, "-Infinity")) {
      append_reserved(out, kReservedNinf);
      i += 9;
      rewritten = true;
      continue;
    }
    if (word_at(text, i, "Infinity")) {
      append_reserved(out, kReservedInf);
      i += 8;
      rewritten = true;
      continue;
    }
    if (word_at(text, i, "NaN")) {
      append_reserved(out, kReservedNan);
      i += 3;
      rewritten = true;
      continue;
    }
    if (std::size_t n = number_length(text, i); n > 0) {
      std::string_view token = text.substr(i, n);
      if (number_is_infinite(token)) {
        append_reserved(out, token[0] == '-' ? kReservedNinf : kReservedInf);
        rewritten = true;
      } else {
        out.append(token);
      }
      // The whole token is skipped at once, so its tail, such as the exponent digits, is not read
      // as another number.
      i += n;
      continue;
    }
    out += c;
    ++i;
  }
  // False tells the loader that non-finite numbers were not why the parse failed, so a second
  // parse would be pointless.
  return rewritten;
}

// Turns the reserved strings back into numbers anywhere in the tree. Walks with its own stack:
// the stored text may nest deeper than the call stack would allow.
void restore_reserved(JsonTree& root) {
  const double inf = std::numeric_limits<double>::infinity();
  // The pointers stay valid during the walk because only string leaves are overwritten; no array
  // or object is resized.
  std::vector<JsonTree*> stack{&root};
  while (!stack.empty()) {
    JsonTree* node = stack.back();
    stack.pop_back();
    if (node->is_string()) {
      const auto& s = node->get_ref<const std::string&>();
      // `s` refers into the node, so assigning to the node ends its life. The else chain makes
      // sure it is not read afterwards.
      if (s == kReservedInf) *node = inf;
      else if (s == kReservedNinf) *node = -inf;
      else if (s == kReservedNan) *node = std::numeric_limits<double>::quiet_NaN();
    } else if (node->is_array()) {
      for (auto& child : *node) stack.push_back(&child);
    } else if (node->is_object()) {
      for (auto& member : node->get_ref<JsonTree::object_t&>()) stack.push_back(&member.second);
    }
  }
}

void append_u_escape(std::string& out, unsigned unit) {
  // Room for the six characters of an escape and the terminator. `unit` must fit in 16 bits, which
  // is why larger code points are split before the call.
  char buf[8];
  std::snprintf(buf, sizeof buf, "\\u%04x", unit);
  out += buf;
}

void write_json_string(std::string& out, std::string_view raw) {
  // The decoding below reads continuation bytes without a bounds check, so it depends on this
  // step.
  const std::string s = utf8_sanitize(raw);
  out += '"';
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\f': out += "\\f"; break;
        case '\r': out += "\\r"; break;
        default:
          if (c < 0x20 || c == 0x7F) append_u_escape(out, c);
          else out += static_cast<char>(c);
      }
      ++i;
      continue;
    }
    // The text is valid UTF-8 here, so the lead byte gives the length.
    std::size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    unsigned cp = c & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
    for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    if (cp > 0xFFFF) {
      // Code points above 0xFFFF become a surrogate pair: U+1F600 leaves 0xF600, whose high bits
      // give d83d and low ten bits de00.
      cp -= 0x10000;
      append_u_escape(out, 0xD800 + (cp >> 10));
      append_u_escape(out, 0xDC00 + (cp & 0x3FF));
    } else {
      append_u_escape(out, cp);
    }
    i += len;
  }
  out += '"';
}

void write_scalar(std::string& out, const JsonTree& v) {
  switch (v.type()) {
    case JsonTree::value_t::boolean: out += v.get<bool>() ? "true" : "false"; break;
    case JsonTree::value_t::number_integer: out += std::to_string(v.get<std::int64_t>()); break;
    case JsonTree::value_t::number_unsigned: out += std::to_string(v.get<std::uint64_t>()); break;
    case JsonTree::value_t::number_float: {
      const double d = v.get<double>();
      // These spellings are not JSON, but rewrite_non_finite knows them, so such values survive
      // being stored and loaded.
      if (std::isnan(d)) out += "NaN";
      else if (std::isinf(d)) out += d > 0 ? "Infinity" : "-Infinity";
      else out += float_text(d);
      break;
    }
    case JsonTree::value_t::string: write_json_string(out, v.get_ref<const std::string&>()); break;
    // Null, and the binary and discarded kinds no reader produces, are written as null.
    default: out += "null"; break;
  }
}

// Iterative as well, for the same reason as restore_reserved.
void write_value(std::string& out, const JsonTree& root) {
  using Item = std::variant<const JsonTree*, std::string_view, const std::string*>;  // value, literal, key
  // Last in, first out: whatever must be written first is pushed last. The items point into
  // `root`, which must stay unchanged meanwhile.
  std::vector<Item> todo{&root};
  while (!todo.empty()) {
    Item item = todo.back();
    todo.pop_back();
    if (auto* lit = std::get_if<std::string_view>(&item)) {
      out += *lit;
      continue;
    }
    if (auto* key = std::get_if<const std::string*>(&item)) {
      write_json_string(out, **key);
      continue;
    }
    const JsonTree& v = *std::get<const JsonTree*>(item);
    if (v.is_array()) {
      if (v.empty()) {
        out += "[]";
        continue;
      }
      out += '[';
      // The closing bracket goes in first to come out last. For [1, 2] the pushes are "]", 2, ",
      // ", 1, and they are written in reverse.
      todo.emplace_back(std::string_view("]"));
      for (std::size_t k = v.size(); k-- > 0;) {
        todo.emplace_back(&v[k]);
        if (k) todo.emplace_back(std::string_view(", "));
      }
    } else if (v.is_object()) {
      const auto& members = v.get_ref<const JsonTree::object_t&>();
      if (members.empty()) {
        out += "{}";
        continue;
      }
      out += '{';
      todo.emplace_back(std::string_view("}"));
      for (auto it = members.rbegin(); it != members.rend(); ++it) {
        // Pushed as value, colon, key so that the key is written first. The comma goes on top of
        // all but the first member and so precedes its key.
        todo.emplace_back(&it->second);
        todo.emplace_back(std::string_view(": "));
        todo.emplace_back(&it->first);
        if (std::next(it) != members.rend()) todo.emplace_back(std::string_view(", "));
      }
    } else {
      write_scalar(out, v);
    }
  }
}

}  // namespace

Result<CursorList> sync_load_cursors(Connection& conn) {
  ORV_ASSIGN(std::optional<SqlValue> stored,
             conn.query_value("SELECT value FROM meta WHERE key = ?", {sql_text("sync_cursors")}));
  // A missing row, an SQL null and an empty text all keep this default and load as no cursors.
  std::string text = "{}";
  if (stored) {
    if (const auto* s = std::get_if<std::string>(&*stored)) {
      if (!s->empty()) text = *s;
    } else if (!std::holds_alternative<SqlNull>(*stored)) {
      return CursorList{};
    }
  }

  // With exceptions off, a failed parse yields a discarded value. Text that cannot be read even
  // after rewriting gives an empty list, not an error.
  JsonTree tree = JsonTree::parse(text, nullptr, /*allow_exceptions=*/false);
  if (tree.is_discarded()) {
    std::string rewritten;
    if (!rewrite_non_finite(text, rewritten)) return CursorList{};
    tree = JsonTree::parse(rewritten, nullptr, /*allow_exceptions=*/false);
    if (tree.is_discarded()) return CursorList{};
    // Only now: a stored text that merely holds a reserved string keeps it as a string.
    restore_reserved(tree);
  }
  if (!tree.is_object()) return CursorList{};

  CursorList cursors;
  auto& members = tree.get_ref<JsonTree::object_t&>();
  cursors.reserve(members.size());
  // Moved, not copied: copying a value tree recurses as deep as it nests.
  for (auto& member : members) cursors.emplace_back(member.first, std::move(member.second));
  return cursors;
}

std::string sync_json_text(const JsonTree& value) {
  std::string out;
  write_value(out, value);
  return out;
}

// Members follow the list's order, in the same layout write_value gives an object, so
// sync_load_cursors can read the result.
std::string sync_json_text(const CursorList& cursors) {
  if (cursors.empty()) return "{}";
  std::string out = "{";
  bool first = true;
  for (const auto& [name, value] : cursors) {
    if (!first) out += ", ";
    first = false;
    write_json_string(out, name);
    out += ": ";
    write_value(out, value);
  }
  out += '}';
  return out;
}

}  // namespace orvane

namespace orvane {

JsonTree json_value_tree(const Json& value) {
  // Both types share the parser's number kinds, so a text round trip keeps every value; the
  // object's byte-ordered keys become the tree's member order.
  return JsonTree::parse(json_write(value), nullptr, /*allow_exceptions=*/false);
}

// Accepts an object or a list of pairs; an absent or null member gives an empty list. One
// malformed pair fails the whole call, and the pairs already gathered are dropped.
Result<CursorList> sync_inbox_cursors(const Json& inbox) {
  CursorList out;
  if (!inbox.is_object()) return out;
  auto it = inbox.find("cursors");
  if (it == inbox.end() || it->is_null()) return out;
  if (it->is_object()) {
    for (const auto& [name, value] : it->items()) out.emplace_back(name, json_value_tree(value));
    return out;
  }
  if (!it->is_array()) return core_error_bad_arguments("inbox.cursors must be an object or a list of pairs");
  for (const auto& pair : *it) {
    if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string())
      return core_error_bad_arguments("inbox.cursors pairs must be [table, cursor]");
    // Merging pair by pair settles repeated names: [["a",1],["b",2],["a",3]] gives a = 3, still in
    // first place, then b = 2.
    sync_merge_cursors(out, CursorList{{pair[0].get<std::string>(), json_value_tree(pair[1])}});
  }
  return out;
}

// A known name keeps its position and takes the new value; new names are appended in incoming
// order. `incoming` is taken by value so that its trees can be moved out, not copied.
void sync_merge_cursors(CursorList& stored, CursorList incoming) {
  for (auto& [name, value] : incoming) {
    bool replaced = false;
    for (auto& entry : stored) {
      if (entry.first == name) {
        entry.second = std::move(value);
        replaced = true;
        // Stopping at the first match relies on names being unique in `stored`, and `value` has
        // been moved from by now.
        break;
      }
    }
    if (!replaced) stored.emplace_back(std::move(name), std::move(value));
  }
}

}  // namespace orvane
