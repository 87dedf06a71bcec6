/*
 * Turns loosely typed JSON arguments and SQL row values into C++ values, and makes the ids and
 * small SQL pieces that go with them. Most argument readers go through json_get_present, which
 * folds a non-object, an absent key and a null into one nullptr, so each reader only decides what
 * a missing or wrongly typed value means: an error, nullopt or a default. The row readers do the
 * same over the maps that db_rows_as_maps builds. Both sides share one set of number rules: reals
 * are cut toward zero and held to the 64-bit range, and text is trimmed and then read as a strict
 * decimal.
 */
#include "args.h"

#include <openssl/rand.h>
#include <openssl/evp.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace orvane {

namespace {

constexpr std::int64_t kI64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kI64Min = std::numeric_limits<std::int64_t>::min();

// Decodes the code point at s[i] and advances i; a broken sequence reads as U+FFFD (one byte),
// so a stray lead byte is never mistaken for white space.
char32_t next_code_point(std::string_view s, std::size_t& i) {
  // The caller must pass i < s.size(). The lead byte is consumed here before any check, so a
  // broken sequence still moves the caller on by one byte.
  unsigned char c = static_cast<unsigned char>(s[i++]);
  if (c < 0x80) return c;
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
  // A lone continuation byte gives extra = -1 and is caught by the first test, so the cast of a
  // negative count is never used.
  if (extra < 0 || i + static_cast<std::size_t>(extra) > s.size()) return 0xFFFD;
  // The mask keeps the payload bits of the lead byte: 5, 4 or 3 of them for 1, 2 or 3 further
  // bytes. E2 80 83 gives 2, then 0x80, then 0x2003, which counts as white space.
  char32_t cp = c & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    unsigned char x = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
    if ((x & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (x & 0x3F);
  }
  i += static_cast<std::size_t>(extra);
  return cp;
}

bool is_unicode_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

// An optional sign and ASCII digits only, fitting in a signed 64-bit integer.
std::optional<std::int64_t> parse_signed_decimal(std::string_view t) {
  if (t.empty()) return std::nullopt;
  bool negative = false;
  if (t[0] == '+' || t[0] == '-') {
    negative = t[0] == '-';
    t.remove_prefix(1);
  }
  if (t.empty()) return std::nullopt;
  std::uint64_t magnitude = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return std::nullopt;
    // The bound leaves room for one more digit of up to 9, so the multiplication below cannot
    // wrap. Longer numbers are refused here, and the signed range is checked after the loop.
    if (magnitude > (std::numeric_limits<std::uint64_t>::max() - 9) / 10) return std::nullopt;
    magnitude = magnitude * 10 + static_cast<unsigned>(c - '0');
  }
  if (negative) {
    // The negative side reaches one further than the positive. The magnitude 9223372036854775808
    // has no positive int64 form to negate, so it is mapped to kI64Min directly.
    if (magnitude > static_cast<std::uint64_t>(kI64Max) + 1) return std::nullopt;
    return magnitude == static_cast<std::uint64_t>(kI64Max) + 1 ? kI64Min
                                                                : -static_cast<std::int64_t>(magnitude);
  }
  if (magnitude > static_cast<std::uint64_t>(kI64Max)) return std::nullopt;
  return static_cast<std::int64_t>(magnitude);
}

// Cuts toward zero and clamps, because casting a double outside the int64 range is undefined
// behaviour.
std::int64_t saturating_trunc(double d) {
  if (std::isnan(d)) return 0;
  // 2^63 is exact as a double while kI64Max is not, hence >= against the power of two. The lower
  // limit -2^63 is itself a valid int64, hence the strict < there.
  if (d >= 9223372036854775808.0) return kI64Max;
  if (d < -9223372036854775808.0) return kI64Min;
  return static_cast<std::int64_t>(d);
}

std::string uuid_bytes_text(const unsigned char* b) {
  static const char* hex = "0123456789abcdef";
  std::string out;
  out.reserve(36);
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += hex[b[i] >> 4];
    out += hex[b[i] & 0xF];
  }
  return out;
}

// The -1 for other characters also serves as a filter: uuid_v5_text uses it to drop the hyphens.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string_view text_trim_unicode(std::string_view s) {
  std::size_t begin = 0;
  while (begin < s.size()) {
    std::size_t j = begin;
    if (!is_unicode_white_space(next_code_point(s, j))) break;
    begin = j;
  }
  std::size_t end = s.size();
  while (end > begin) {
    // Walks back over continuation bytes to the lead byte, so a multi-byte space is judged and
    // removed whole and the cut never leaves half a character.
    std::size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
    std::size_t j = start;
    if (!is_unicode_white_space(next_code_point(s, j))) break;
    end = start;
  }
  return s.substr(begin, end - begin);
}

// The pointer leads into args, so it holds only while args lives unchanged.
const Json* json_get_member(const Json& args, std::string_view key) {
  if (!args.is_object()) return nullptr;
  auto it = args.find(key);
  return it == args.end() ? nullptr : &*it;
}

const Json* json_get_present(const Json& args, std::string_view key) {
  const Json* m = json_get_member(args, key);
  return m && !m->is_null() ? m : nullptr;
}

std::string text_strip_nul(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s)
    if (c != '\0') out += c;
  return out;
}

Result<std::string> args_str(const Json& args, std::string_view key) {
  const Json* m = json_get_present(args, key);
  if (!m || !m->is_string())
    return core_error_bad_arguments("missing string argument '" + std::string(key) + "'");
  const auto& s = m->get_ref<const std::string&>();
  // Every key but "url" loses its NUL bytes; a url is passed on exactly as sent.
  return key == "url" ? s : text_strip_nul(s);
}

// A value of the wrong type reads as absent here, where args_str reports an error.
std::optional<std::string> args_opt_str(const Json& args, std::string_view key) {
  const Json* m = json_get_present(args, key);
  if (!m || !m->is_string()) return std::nullopt;
  const auto& s = m->get_ref<const std::string&>();
  return key == "url" ? s : text_strip_nul(s);
}

// Unlike args_opt_str this keeps NUL bytes under every key.
std::optional<std::string> args_opt_raw_str(const Json& args, std::string_view key) {
  const Json* m = json_get_present(args, key);
  if (!m || !m->is_string()) return std::nullopt;
  return m->get<std::string>();
}

// Falls back to the local clock only when "now" is missing or not text. Text that cannot be parsed
// does not fall back; the parser's result is returned.
Result<AwareTime> args_now(const Json& args) {
  const Json* m = json_get_present(args, "now");
  if (!m || !m->is_string()) return timeutil_local_now();
  return timeutil_parse_iso(m->get_ref<const std::string&>(), 0);
}

Result<AwareTime> args_now_required(const Json& args) {
  const Json* m = json_get_present(args, "now");
  if (!m || !m->is_string()) return core_error_bad_arguments("missing string argument 'now'");
  return timeutil_parse_iso(m->get_ref<const std::string&>(), 0);
}

// Absent, null and empty text succeed with no value, a value that is not text is an error, and
// other text must parse. Callers therefore have to check the result and then the optional inside
// it.
Result<std::optional<AwareTime>> args_opt_iso(const Json& args, std::string_view key, int offset_s) {
  const Json* m = json_get_present(args, key);
  if (!m) return std::optional<AwareTime>();
  if (!m->is_string())
    return core_error_bad_arguments("'" + std::string(key) + "' must be ISO text, got " + json_write(*m));
  const auto& s = m->get_ref<const std::string&>();
  if (s.empty()) return std::optional<AwareTime>();
  ORV_ASSIGN(AwareTime t, timeutil_parse_iso(s, offset_s));
  return std::optional<AwareTime>(t);
}

Result<Json> args_data(const Json& args) {
  // Reads with json_get_member, so an explicit null is accepted as data and only an absent key is
  // an error.
  const Json* m = json_get_member(args, "data");
  if (!m) return core_error_bad_arguments("missing argument 'data'");
  return *m;
}

// Accepts booleans and numbers alone: 1 is true, but the text "true" reads as false.
bool args_flag(const Json& args, std::string_view key) {
  const Json* m = json_get_present(args, key);
  if (!m) return false;
  if (m->is_boolean()) return m->get<bool>();
  if (m->is_number()) return m->get<double>() != 0.0;
  return false;
}

std::optional<std::int64_t> args_opt_int(const Json& args, std::string_view key) {
  const Json* m = json_get_present(args, key);
  return m ? json_int_lenient(*m) : std::nullopt;
}

// Examples: true gives 1, 3.9 gives 3, -3.9 gives -3 and " +42 " gives 42. The text "3.9" gives
// nullopt, since text must be a whole number, and so do null, arrays and objects.
std::optional<std::int64_t> json_int_lenient(const Json& v) {
  switch (v.type()) {
    case Json::value_t::boolean: return v.get<bool>() ? 1 : 0;
    case Json::value_t::number_integer: return v.get<std::int64_t>();
    case Json::value_t::number_unsigned: {
      auto u = v.get<std::uint64_t>();
      // A value above the signed maximum is held at kI64Max, because a plain cast would turn it
      // negative.
      return u > static_cast<std::uint64_t>(kI64Max) ? kI64Max : static_cast<std::int64_t>(u);
    }
    case Json::value_t::number_float: return saturating_trunc(v.get<double>());
    case Json::value_t::string: return parse_signed_decimal(text_trim_unicode(v.get_ref<const std::string&>()));
    default: return std::nullopt;
  }
}

// Goes by emptiness for text and containers, so "0" and "false" count as true while "" and []
// count as false. This is wider than args_flag, which reads all text as false.
bool json_truthy(const Json* v) {
  if (!v) return false;
  switch (v->type()) {
    case Json::value_t::null: return false;
    case Json::value_t::boolean: return v->get<bool>();
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return v->get<double>() != 0.0;
    case Json::value_t::string: return !v->get_ref<const std::string&>().empty();
    case Json::value_t::array:
    case Json::value_t::object: return !v->empty();
    default: return true;
  }
}

// All or nothing: one element that is not text fails the whole list. An empty array gives an empty
// vector.
Result<std::vector<std::string>> json_text_list(const Json& array, std::string_view key) {
  std::vector<std::string> out;
  if (!array.is_array()) return core_error_bad_arguments("'" + std::string(key) + "' must be a list of text");
  out.reserve(array.size());
  for (const auto& e : array) {
    if (!e.is_string()) return core_error_bad_arguments("'" + std::string(key) + "' must be a list of text");
    out.push_back(e.get<std::string>());
  }
  return out;
}

std::optional<std::string> json_opt_text(const Json& value) {
  if (!value.is_string()) return std::nullopt;
  return value.get<std::string>();
}

// A path may hold bytes that are not UTF-8, which JSON text cannot carry, so it is cleaned first.
Json json_path_text(std::string_view path) { return Json(utf8_sanitize(path)); }

// Runs the statement to its end and holds all rows in memory. A failing step returns its error and
// drops the rows read so far.
Result<std::vector<RowMap>> db_rows_as_maps(Statement& st) {
  std::vector<std::string> names;
  names.reserve(static_cast<std::size_t>(st.column_count()));
  for (int i = 0; i < st.column_count(); ++i) names.push_back(st.column_name(i));
  std::vector<RowMap> rows;
  while (true) {
    ORV_ASSIGN(bool has_row, st.step());
    if (!has_row) break;
    RowMap row;
    // The map is keyed by column name, so of two columns with the same name the later one wins.
    // Queries that join tables need aliases to keep both.
    for (int i = 0; i < static_cast<int>(names.size()); ++i) row[names[static_cast<std::size_t>(i)]] = st.column(i);
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string real_plain_text(double x) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
  // Without an exponent the largest double takes 309 digits and the smallest, 5e-324, takes 326
  // characters, so 400 bytes hold every finite value and the conversion cannot run out of room.
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed);
  return std::string(buf, r.ptr);
}

namespace {
const SqlValue* rowmap_find(const RowMap& row, std::string_view column) {
  auto it = row.find(std::string(column));
  return it == row.end() ? nullptr : &it->second;
}
}  // namespace

// Numbers are turned into text (2.0 gives "2"), while null, blob and missing columns give nullopt.
std::optional<std::string> rowmap_text(const RowMap& row, std::string_view column) {
  const SqlValue* v = rowmap_find(row, column);
  if (!v) return std::nullopt;
  if (auto* i = std::get_if<std::int64_t>(v)) return std::to_string(*i);
  if (auto* d = std::get_if<double>(v)) return real_plain_text(*d);
  if (auto* s = std::get_if<std::string>(v)) return *s;
  return std::nullopt;
}

// Yields 0 for whatever cannot be read, such as null, a blob, a missing column or the text
// "12abc", so a stored 0 looks the same as no value. rowmap_int_opt tells those apart.
std::int64_t rowmap_int(const RowMap& row, std::string_view column) {
  const SqlValue* v = rowmap_find(row, column);
  if (!v) return 0;
  if (auto* i = std::get_if<std::int64_t>(v)) return *i;
  if (auto* d = std::get_if<double>(v)) return saturating_trunc(*d);
  if (auto* s = std::get_if<std::string>(v)) return parse_signed_decimal(text_trim_unicode(*s)).value_or(0);
  return 0;
}

// Text and blobs are true when not empty, so the stored text "0" is true while the integer 0 is
// false.
bool rowmap_bool(const RowMap& row, std::string_view column) {
  const SqlValue* v = rowmap_find(row, column);
  if (!v) return false;
  if (auto* i = std::get_if<std::int64_t>(v)) return *i != 0;
  if (auto* d = std::get_if<double>(v)) return *d != 0.0;
  if (auto* s = std::get_if<std::string>(v)) return !s->empty();
  if (auto* b = std::get_if<SqlBlob>(v)) return !b->empty();
  return false;
}

// Text is not parsed here: a stored "7" gives nullopt, though rowmap_int reads it as 7.
std::optional<std::int64_t> rowmap_int_opt(const RowMap& row, std::string_view column) {
  const SqlValue* v = rowmap_find(row, column);
  if (!v) return std::nullopt;
  if (auto* i = std::get_if<std::int64_t>(v)) return *i;
  if (auto* d = std::get_if<double>(v)) return saturating_trunc(*d);
  return std::nullopt;
}

// Text comes out bare and other kinds are wrapped in their type name: 5 gives "Integer(5)" and the
// bytes 1 and 2 give "Blob([1, 2])".
std::string sqlvalue_text(const SqlValue& value) {
  if (auto* s = std::get_if<std::string>(&value)) return *s;
  if (auto* i = std::get_if<std::int64_t>(&value)) return "Integer(" + std::to_string(*i) + ")";
  if (auto* d = std::get_if<double>(&value)) {
    std::string t;
    json_write_to(t, Json(*d));
    // JSON has no form for NaN or infinity, so those take the text from real_plain_text.
    return "Real(" + (std::isfinite(*d) ? t : real_plain_text(*d)) + ")";
  }
  if (auto* b = std::get_if<SqlBlob>(&value)) {
    std::string t = "Blob([";
    for (std::size_t k = 0; k < b->size(); ++k) {
      if (k) t += ", ";
      t += std::to_string((*b)[k]);
    }
    return t + "])";
  }
  return "Null";
}

std::string uuid_v4_random() {
  unsigned char b[16];
  if (RAND_bytes(b, sizeof b) != 1) {
    // The OpenSSL generator seeds itself from the OS; failing that, read the OS source directly.
    FILE* f = std::fopen("/dev/urandom", "rb");
    std::size_t got = f ? std::fread(b, 1, sizeof b, f) : 0;
    if (f) std::fclose(f);
    // With no random bytes from either source the process stops, as an id made from an unfilled
    // buffer could repeat.
    if (got != sizeof b) std::abort();
  }
  // Sets the UUID version to 4 and the variant bits to binary 10, leaving the other bits random:
  // 0xAB becomes 0x4B in byte 6, and 0xFF becomes 0xBF in byte 8.
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
  return uuid_bytes_text(b);
}

// Ids waiting in the queue are handed out first, in order, and removed from the caller's queue; a
// random one is made only once it is empty.
std::string uuid_v4_text(std::deque<std::string>& id_queue) {
  if (!id_queue.empty()) {
    std::string id = std::move(id_queue.front());
    id_queue.pop_front();
    return id;
  }
  return uuid_v4_random();
}

// Hashes the 16 raw namespace bytes followed by the name with SHA-1, so the same pair gives the
// same id each time. The first 16 of the 20 digest bytes become the UUID.
std::string uuid_v5_text(std::string_view namespace_uuid, std::string_view name) {
  std::string input;
  input.reserve(16 + name.size());
  std::string hex_digits;
  for (char c : namespace_uuid)
    if (hex_value(c) >= 0) hex_digits += c;
  for (std::size_t i = 0; i + 1 < hex_digits.size() && input.size() < 16; i += 2)
    input += static_cast<char>(hex_value(hex_digits[i]) * 16 + hex_value(hex_digits[i + 1]));
  // Fills a namespace with too few hex digits up with zero bytes, so the name starts at byte 16 of
  // the hashed input.
  input.resize(16, '\0');
  input.append(name);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(input.data(), input.size(), digest, &len, EVP_sha1(), nullptr);
  digest[6] = static_cast<unsigned char>((digest[6] & 0x0F) | 0x50);
  digest[8] = static_cast<unsigned char>((digest[8] & 0x3F) | 0x80);
  return uuid_bytes_text(digest);
}

// Meant to be joined with sql_join: three parts and ", " give "?, ?, ?". For n = 0 the joined text
// is empty.
std::vector<std::string> sql_placeholders(std::size_t n) { return std::vector<std::string>(n, "?"); }

std::string sql_join(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out += separator;
    out += parts[i];
  }
  return out;
}

}  // namespace orvane
