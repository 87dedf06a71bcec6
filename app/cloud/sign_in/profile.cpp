/*
 * Tidies a typed name and keeps the name, its pending copy and the owning account's id as meta
 * values in the store, which holds all the state. A name set here is written as both name and
 * pending; one from the server replaces the name and ends the pending state, and a claim by
 * another account drops both. A missing value and an empty one read alike. The setters save what
 * they are given, without running clean_name.
 */
#include "cloud/sign_in/profile.h"

#include <QChar>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace profile {

namespace {

// Tab and the line breaks a paste may carry: controls, yet they become spaces.
constexpr std::array<char32_t, 5> LINE_SPACE = {0x09, 0x0A, 0x0D, 0x0B, 0x0C};
// Invisible formatting characters that would let two names look alike.
constexpr std::array<char32_t, 16> HIDDEN = {0x200B, 0x200C, 0x200D, 0x200E, 0x200F, 0x202A, 0x202B, 0x202C,
                                             0x202D, 0x202E, 0x2060, 0x2066, 0x2067, 0x2068, 0x2069, 0xFEFF};

bool contains(const auto& set, char32_t c) { return std::find(set.begin(), set.end(), c) != set.end(); }

// Unicode White_Space, as the phone app splits a name; not QChar::isSpace, which also takes
// U+0085 and U+001C..U+001F.
bool is_white(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
         c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The code points of the text, or nothing when a surrogate stands without its partner
// (toUcs4() would replace it silently).
std::optional<std::vector<char32_t>> code_points(const QString& text) {
  std::vector<char32_t> out;
  out.reserve(static_cast<std::size_t>(text.size()));
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      out.push_back(QChar::surrogateToUcs4(c, text[i + 1]));
      ++i;
    } else if (c.isSurrogate()) {
      return std::nullopt;
    } else {
      out.push_back(c.unicode());
    }
  }
  return out;
}

std::string stored(store::Store& store, std::string_view key) { return store.get_meta(std::string(key)).value_or(""); }

}  // namespace

QString clean_name(const QString& text) {
  const auto points = code_points(text);
  if (!points) return {};
  for (char32_t c : *points) {
    // Tested first because these are Other_Control too and would otherwise get the whole name
    // refused.
    if (contains(LINE_SPACE, c)) continue;
    if (contains(HIDDEN, c) || QChar::category(c) == QChar::Other_Control) return {};
  }
  std::vector<char32_t> out;
  bool gap = false;
  for (char32_t c : *points) {
    if (is_white(c)) {
      // Only a gap after some text counts, and it is written when the next character comes, so "
      // Ann \t Lee " becomes "Ann Lee".
      gap = !out.empty();
      continue;
    }
    if (gap) out.push_back(U' ');
    gap = false;
    out.push_back(c);
  }
  // The limit applies after blanks are collapsed and counts code points, so a surrogate pair
  // counts as one.
  if (out.empty() || out.size() > static_cast<std::size_t>(NAME_LIMIT)) return {};
  return QString::fromUcs4(out.data(), static_cast<qsizetype>(out.size()));
}

std::string name(store::Store& store) { return stored(store, NAME_KEY); }
std::string pending(store::Store& store) { return stored(store, PENDING_KEY); }
std::string owner(store::Store& store) { return stored(store, OWNER_KEY); }

bool needs_name(store::Store& store) { return name(store).empty() && pending(store).empty(); }

void set_pending(store::Store& store, const std::string& value) {
  store.set_meta(std::string(PENDING_KEY), value);
  store.set_meta(std::string(NAME_KEY), value);
}

void apply_server_name(store::Store& store, const std::string& value) {
  // Written before pending is cleared, so with a non-empty value needs_name() stays false between
  // the two writes.
  store.set_meta(std::string(NAME_KEY), value);
  store.set_meta(std::string(PENDING_KEY), std::nullopt);
}

bool claim(store::Store& store, const std::string& user_id) {
  if (user_id.empty()) return false;
  const std::string previous = owner(store);
  if (previous == user_id) return false;
  // Has to be read before the wipe below. With no previous owner, a name already entered is kept
  // for the new account and the result is false.
  const bool forgets = !previous.empty() && !needs_name(store);
  if (!previous.empty()) {
    store.set_meta(std::string(NAME_KEY), std::nullopt);
    store.set_meta(std::string(PENDING_KEY), std::nullopt);
  }
  // Written last: if clearing throws, the old owner still stands and the next claim clears again.
  store.set_meta(std::string(OWNER_KEY), user_id);
  return forgets;
}

void clear(store::Store& store) {
  for (std::string_view key : {NAME_KEY, PENDING_KEY, OWNER_KEY}) store.set_meta(std::string(key), std::nullopt);
}

}  // namespace profile
