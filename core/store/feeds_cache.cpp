/*
 * Keeps a feed's download state in meta as a JSON object, apart from its calendar text, each under
 * a prefix followed by the feed id. A caller reads the state first and hands it to the text
 * functions, which tell from it whether the text is inside the state, in its own entry or not
 * there at all. The rest takes calendar text from a command's arguments and removes or overwrites
 * what a feed left in the file.
 */
#include "core/store/feeds_cache.h"

#include <array>
#include <cstdint>
#include <cstdio>

#include "core/store/library.h"
#include "core/store/meta.h"

namespace orvane {

std::string text_fnv1a_hex(std::string_view text) {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  // Taken as unsigned, since a signed char of 0x80 or more would sign-extend and flip the upper
  // bits of the hash too.
  for (unsigned char c : text) {
    h ^= c;
    h *= 0x100000001b3ULL;
  }
  char buf[17];
  // Zero padding keeps the length at 16 digits for small hashes as well; the 17th byte is the
  // terminator.
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
  return buf;
}

static std::string fetch_key(std::string_view id) { return "feed_fetch:" + std::string(id); }
static std::string ics_key(std::string_view id) { return "feed_ics:" + std::string(id); }

Result<FetchState> feeds_fetch_state_get(Connection& conn, std::string_view feed_id) {
  ORV_ASSIGN(auto stored, meta_get(conn, fetch_key(feed_id)));
  FetchState st;
  if (!stored) return st;
  // Parsing does not throw: broken JSON gives a discarded value, which is no object, so it reads
  // as an empty state just like a missing entry. Only a failing query is an error.
  Json j = Json::parse(*stored, nullptr, false);
  if (!j.is_object()) return st;
  // A null, a missing member and one of another type all read as none, which is how the nulls that
  // feeds_fetch_state_put writes come back.
  auto text = [&](const char* name) -> std::optional<std::string> {
    auto it = j.find(name);
    if (it == j.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
  };
  st.fetched_at = text("fetched_at");
  st.etag = text("etag");
  st.last_modified = text("last_modified");
  st.error = text("error");
  st.error_at = text("error_at");
  st.ics_hash = text("ics_hash");
  st.zone = text("zone");
  st.ics = text("ics");
  return st;
}

Status feeds_fetch_state_put(Connection& conn, std::string_view feed_id, const FetchState& st) {
  auto member = [](const std::optional<std::string>& v) { return v ? Json(*v) : Json(nullptr); };
  // The text member is left out, so writing back a state that carried its text inside drops it
  // from this entry; later reads then turn to the separate one.
  Json j = Json::object();
  j["error"] = member(st.error);
  j["error_at"] = member(st.error_at);
  j["etag"] = member(st.etag);
  j["fetched_at"] = member(st.fetched_at);
  j["ics_hash"] = member(st.ics_hash);
  j["last_modified"] = member(st.last_modified);
  j["zone"] = member(st.zone);
  return meta_set(conn, fetch_key(feed_id), json_write(j));
}

// A state holding only an error counts as never downloaded, which spares the text functions a
// query.
static bool never_downloaded(const FetchState& st) { return !st.fetched_at && !st.ics_hash; }

Result<std::optional<std::string>> feeds_cached_ics_get(Connection& conn, std::string_view feed_id,
                                                        const FetchState& st) {
  if (st.ics) return std::optional<std::string>(*st.ics);
  if (never_downloaded(st)) return std::optional<std::string>();
  return meta_get(conn, ics_key(feed_id));
}

Result<bool> feeds_cached_ics_is_text(Connection& conn, std::string_view feed_id, const FetchState& st) {
  if (st.ics) return true;
  if (never_downloaded(st)) return false;
  // Asks for the type alone, so the text is not loaded; a value stored as a blob counts as
  // unusable.
  ORV_ASSIGN(auto type, conn.query_value("SELECT typeof(value) FROM meta WHERE key = ?", {sql_text(ics_key(feed_id))}));
  if (!type) return false;
  const std::string* name = std::get_if<std::string>(&*type);
  return name && *name == "text";
}

namespace {

// Each byte's six bits; blanks are skipped, "=" ends the text, and anything else is refused.
// Both alphabets are read: "+" and "-" stand for 62, "/" and "_" for 63.
constexpr std::int8_t kB64Skip = -1, kB64End = -2, kB64Bad = -3;
constexpr std::array<std::int8_t, 256> kB64Table = [] {
  std::array<std::int8_t, 256> t{};
  t.fill(kB64Bad);
  for (int i = 0; i < 26; ++i) {
    t['A' + i] = static_cast<std::int8_t>(i);
    t['a' + i] = static_cast<std::int8_t>(26 + i);
  }
  for (int i = 0; i < 10; ++i) t['0' + i] = static_cast<std::int8_t>(52 + i);
  t['+'] = t['-'] = 62;
  t['/'] = t['_'] = 63;
  t['\t'] = t['\n'] = t['\r'] = t[' '] = kB64Skip;
  t['='] = kB64End;
  return t;
}();

}  // namespace

Result<std::optional<std::string>> args_ics(const Json& args) {
  if (!args.is_object()) return std::optional<std::string>();
  if (auto it = args.find("ics"); it != args.end() && it->is_string())
    return std::optional<std::string>(it->get<std::string>());
  auto it = args.find("ics_base64");
  if (it == args.end() || !it->is_string()) return std::optional<std::string>();
  const std::string& in = it->get_ref<const std::string&>();
  // Four characters give three bytes, and the extra 3 cover an incomplete last group: 7 characters
  // decode to 5 bytes and get room for 6.
  std::string out(in.size() / 4 * 3 + 3, '\0');
  char* write = out.data();
  std::uint32_t acc = 0;
  int bits = 0;
  for (const char ch : in) {
    const std::int8_t v = kB64Table[static_cast<unsigned char>(ch)];
    if (v >= 0) {
      // Old bits shift out at the top, as only the lowest `bits` still count. For "TWFu", T (19)
      // and W (22) make 12 bits; the upper eight are 77, "M", and four stay for the next byte.
      acc = (acc << 6) | static_cast<std::uint32_t>(v);
      bits += 6;
      if (bits >= 8) {
        bits -= 8;
        *write++ = static_cast<char>((acc >> bits) & 0xFF);
      }
    } else if (v == kB64End) {
      break;
    } else if (v == kB64Bad) {
      return core_error_bad_arguments("'ics_base64' is not base64");
    }
  }
  // Fewer than eight bits left over are dropped, so text without its padding decodes the same.
  out.resize(static_cast<std::size_t>(write - out.data()));
  return std::optional<std::string>(std::move(out));
}

Status feeds_drop_cache(Library& lib, std::string_view feed_id) {
  ORV_TRY(with_secure_delete(lib.conn, [&] { return meta_delete_prefixed(lib.conn, feed_id); }));
  // Reached only when the deletion succeeded, so a failure leaves the parsed entry in place.
  lib.feed_cache.entries.erase(std::string(feed_id));
  return {};
}

Result<int> feeds_prune_orphan_cache(Connection& conn) {
  // The id is what follows the first colon, so an id with colons of its own stays whole. A feed
  // marked deleted counts as gone.
  return conn.run(
      "DELETE FROM meta WHERE (key GLOB 'feed_fetch:*' OR key GLOB 'feed_ics:*')\n"
      "         AND substr(key, instr(key, ':') + 1) NOT IN (SELECT id FROM feeds WHERE deleted_at IS NULL)");
}

Result<int> feeds_set_url_secure(Connection& conn, std::string_view feed_id, std::string_view url) {
  return with_secure_delete(conn, [&] {
    return conn.run("UPDATE feeds SET url = ? WHERE id = ?", {sql_text(url), sql_text(feed_id)});
  });
}

}  // namespace orvane
