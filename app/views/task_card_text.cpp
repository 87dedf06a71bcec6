/*
 * Shortens a task's notes to a preview or a longer text, puts invisible break points into long
 * unbroken runs, and holds the card density in force. Both note functions trim first, measure
 * through code_points rather than by QString size, and cut back to a space with one shared helper.
 * The density is a process-wide pointer: set_density moves it and density reads it, so code that
 * copied the struct earlier keeps its old values.
 */
#include "views/task_card_text.h"

#include <QRegularExpression>

#include "rules/code_points.h"
#include "shell/prefs.h"

namespace task_card {

namespace {

constexpr QChar SOFT_BREAK(0x200B);
constexpr QChar ELLIPSIS(0x2026);
constexpr int MAX_UNBROKEN = 16;
const QString BREAK_AFTER = QStringLiteral("/?&=#_.-:,;|\\");

// Compiled once; \s and \S follow Unicode white space, as QString::trimmed does.
const QRegularExpression& sentence_end() {
  // The lookbehind leaves the stop with its sentence and needs white space after it: "Pay 3.5 now.
  // Then call" splits into "Pay 3.5 now." and "Then call".
  static const QRegularExpression re(QStringLiteral("(?<=[.!?])\\s+|\\s*\\n+\\s*"),
                                     QRegularExpression::UseUnicodePropertiesOption);
  return re;
}

const QRegularExpression& long_run() {
  static const QRegularExpression re(QStringLiteral("\\S{24,}"), QRegularExpression::UseUnicodePropertiesOption);
  return re;
}

// Returns the pointer itself by reference, so set_density can assign through it; relaxed holds
// until the first call.
const CardDensity*& current() {
  static const CardDensity* d = &RELAXED;
  return d;
}

// The first `n` characters, then only what stands before the last U+0020 in them, unless that
// leaves nothing.
QString cut_at_space(const QString& text, int n) {
  const QString head = code_points::first(text, n);
  const qsizetype space = head.lastIndexOf(QLatin1Char(' '));
  // No space (-1) and a space at index 0 both keep the whole head, so a single long word is cut
  // mid-word rather than lost.
  return space > 0 ? head.left(space) : head;
}

// The first two pieces of the notes between sentence ends and line breaks, blank ones dropped.
QStringList first_two_pieces(const QString& text) {
  QStringList pieces;
  qsizetype from = 0;
  auto add = [&](qsizetype to) {
    const QString piece = text.mid(from, to - from);
    if (!piece.trimmed().isEmpty()) pieces.push_back(piece);
  };
  for (auto it = sentence_end().globalMatch(text); it.hasNext() && pieces.size() < 2;) {
    const QRegularExpressionMatch m = it.next();
    add(m.capturedStart());
    from = m.capturedEnd();
  }
  // The tail after the last separator counts only while a place is free; with two pieces found,
  // the rest of the notes is left out.
  if (pieces.size() < 2) add(text.size());
  return pieces;
}

}  // namespace

const CardDensity& density() { return *current(); }

void set_density(const std::optional<std::string>& name) {
  current() = name && *name == prefs::CARD_DENSITY_COMPACT ? &COMPACT : &RELAXED;
}

std::pair<QString, bool> notes_preview(const std::optional<QString>& text) {
  const QString notes = text.value_or(QString()).trimmed();
  if (notes.isEmpty()) return {QString(), false};

  const QStringList pieces = first_two_pieces(notes);
  QString preview = pieces.front();
  // A first piece of 79 characters still takes the second along; one of 80 stands alone.
  if (pieces.size() > 1 && code_points::count(preview) < 80) preview += QLatin1Char(' ') + pieces.at(1);

  if (code_points::count(preview) > PREVIEW_CHARS) {
    QString cut = cut_at_space(preview, PREVIEW_CHARS);
    while (!cut.isEmpty() && QStringLiteral(" ,;:").contains(cut.back())) cut.chop(1);
    return {cut + ELLIPSIS, true};
  }

  const QString flat = preview.simplified();
  // Both sides are simplified so that line breaks alone don't count as more: "Buy milk\nand eggs"
  // previews as "Buy milk and eggs", 17 characters on either side.
  const bool more = code_points::count(flat) < code_points::count(notes.simplified());
  return {more ? flat + QStringLiteral(" ") + ELLIPSIS : flat, more};
}

QString notes_expanded(const std::optional<QString>& text) {
  const QString notes = text.value_or(QString()).trimmed();
  // The UTF-16 size is never below the character count, so the cheap test settles short notes
  // without counting.
  if (notes.size() <= EXPANDED_CHARS || code_points::count(notes) <= EXPANDED_CHARS) return notes;
  QString cut = cut_at_space(notes, EXPANDED_CHARS);
  while (!cut.isEmpty() && cut.back().isSpace()) cut.chop(1);
  return cut + ELLIPSIS + QStringLiteral("\n\nDouble-click to read the rest.");
}

QString soft_wrap(const QString& text) {
  QString out;
  qsizetype from = 0;
  for (auto it = long_run().globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    if (out.isNull()) out.reserve(text.size() + text.size() / 8);
    out += QStringView(text).mid(from, m.capturedStart() - from);
    const QStringView run = QStringView(text).mid(m.capturedStart(), m.capturedLength());
    int since_break = 0;
    for (qsizetype i = 0; i < run.size(); ++i) {
      const QChar c = run.at(i);
      out += c;
      // A surrogate pair is one character: copy its second half before counting.
      if (c.isHighSurrogate() && i + 1 < run.size() && run.at(i + 1).isLowSurrogate()) out += run.at(++i);
      // A run of 40 letters gets breaks after the 16th and 32nd; a listed separator gets one at
      // once and restarts the count.
      if (BREAK_AFTER.contains(c) || ++since_break >= MAX_UNBROKEN) {
        out += SOFT_BREAK;
        since_break = 0;
      }
    }
    while (out.endsWith(SOFT_BREAK)) out.chop(1);
    from = m.capturedEnd();
  }
  // Still null means no run of 24 or more was found, so the text goes back unchanged.
  if (out.isNull()) return text;
  out += QStringView(text).mid(from);
  return out;
}

}  // namespace task_card
