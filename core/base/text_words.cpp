/*
 * Lower-cases and case-folds UTF-8 text through ICU, and cuts text into lower-cased words. Pure
 * ASCII text skips ICU, since there both operations come to the same A to Z mapping. The word set
 * is filled by the word walker, which passes each run to a callback as it goes.
 */
#include "core/base/text_words.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace orvane {

namespace {

bool all_ascii(std::string_view text) {
  for (unsigned char c : text)
    if (c >= 0x80) return false;
  return true;
}

// Beyond ASCII, numeric characters such as "½" count as well as letters, but a combining accent
// does not and so ends a word.
bool is_word_char(UChar32 c) {
  if (c < 0x80) return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  if (U_GET_GC_MASK(c) & U_GC_L_MASK) return true;
  return u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

}  // namespace

std::string text_lower_unicode(std::string_view text) {
  if (all_ascii(text)) {
    std::string out(text);
    for (char& c : out)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
  }
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  // The root locale keeps results the same under every user language; Turkish rules would turn "I"
  // into "ı".
  u.toLower(icu::Locale::getRoot());
  std::string out;
  u.toUTF8String(out);
  return out;
}

std::string text_fold_unicode(std::string_view text) {
  if (all_ascii(text)) return text_lower_unicode(text);
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  u.foldCase(U_FOLD_CASE_DEFAULT);
  std::string out;
  u.toUTF8String(out);
  return out;
}

std::set<std::string> text_word_set(std::string_view text) {
  std::set<std::string> words;
  text_for_each_word(text, [&](const std::string& w) { words.insert(w); });
  return words;
}

void text_for_each_word(std::string_view text, const std::function<void(const std::string&)>& word) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const int32_t length = static_cast<int32_t>(text.size());
  int32_t i = 0;
  int32_t run_start = -1;
  int32_t run_chars = 0;
  auto close_run = [&](int32_t end) {
    // The minimum is in code points, not bytes: a lone "é" is dropped although it takes two bytes.
    if (run_start >= 0 && run_chars >= 2) word(text_lower_unicode(text.substr(run_start, end - run_start)));
    run_start = -1;
    run_chars = 0;
  };
  while (i < length) {
    int32_t at = i;
    UChar32 c;
    // Malformed bytes make c negative and end the run like a separator.
    U8_NEXT(bytes, i, length, c);
    if (c >= 0 && is_word_char(c)) {
      if (run_start < 0) run_start = at;
      ++run_chars;
    } else {
      close_run(at);
    }
  }
  // Closes a word that runs up to the end of the text.
  close_run(length);
}

}  // namespace orvane
