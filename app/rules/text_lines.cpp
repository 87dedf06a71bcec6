/*
 * Cuts a text into lines in one pass, with start marking where the current line begins.
 */
#include "rules/text_lines.h"

namespace text_lines {

namespace {

bool is_boundary(char16_t c) {
  switch (c) {
    case u'\n':
    case u'\r':
    case u'\v':
    case u'\f':
    case u'\x1C':
    case u'\x1D':
    case u'\x1E':
    case u'\x85':
    case u'\u2028':
    case u'\u2029':
      return true;
    default:
      return false;
  }
}

}  // namespace

QStringList split_lines(const QString& text) {
  QStringList lines;
  qsizetype start = 0;
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t c = text.at(i).unicode();
    if (!is_boundary(c)) continue;
    lines.append(text.mid(start, i - start));
    // CR LF counts as one boundary: without this skip, "a\r\nb" would give an empty line between a
    // and b.
    if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n') ++i;
    start = i + 1;
  }
  if (start < n) lines.append(text.mid(start));
  return lines;
}

}  // namespace text_lines
