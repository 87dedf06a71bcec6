#include "views/tasks/task_card_text.h"

#include <QRegularExpression>

#include "rules/code_points.h"
#include "system/prefs.h"

namespace task_card {

namespace {

constexpr QChar SOFT_BREAK(0x200B);
constexpr QChar ELLIPSIS(0x2026);
constexpr int MAX_UNBROKEN = 16;
const QString BREAK_AFTER = QStringLiteral("/?&=#_.-:,;|\\");

// Compiled once; \s and \S follow Unicode white space, as QString::trimmed does.
const QRegularExpression& sentence_end() {
  static const QRegularExpression re(QStringLiteral("(?<=[.!?])\\s+|\\s*\\n+\\s*"),
                                     QRegularExpression::UseUnicodePropertiesOption);
  return re;
}

const QRegularExpression& long_run() {
  static const QRegularExpression re(QStringLiteral("\\S{24,}"), QRegularExpression::UseUnicodePropertiesOption);
  return re;
}

const CardDensity*& current() {
  static const CardDensity* d = &RELAXED;
  return d;
}

// What stands before the last U+0020 of `head`, unless that leaves nothing.
QString before_last_space(const QString& head) {
  const qsizetype space = head.lastIndexOf(QLatin1Char(' '));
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
  if (pieces.size() < 2) add(text.size());
  return pieces;
}

// Whether `text` (trimmed) with its white-space runs collapsed holds more than `n` characters;
// stops as soon as it knows, so long notes are not walked to the end.
bool flat_longer_than(const QString& text, qsizetype n) {
  qsizetype count = 0;
  bool in_space = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c.isSpace()) {
      if (!in_space) ++count;  // a trimmed text's runs all lie inside it: each becomes one space
      in_space = true;
    } else {
      in_space = false;
      if (!c.isLowSurrogate() || i == 0 || !text.at(i - 1).isHighSurrogate()) ++count;
    }
    if (count > n) return true;
  }
  return false;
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
  if (pieces.size() > 1 && code_points::count(preview) < 80) preview += QLatin1Char(' ') + pieces.at(1);

  if (code_points::count(preview) > PREVIEW_CHARS) {
    QString cut = before_last_space(code_points::first(preview, PREVIEW_CHARS));
    while (!cut.isEmpty() && QStringLiteral(" ,;:").contains(cut.back())) cut.chop(1);
    return {cut + ELLIPSIS, true};
  }

  const QString flat = preview.simplified();
  const bool more = flat_longer_than(notes, code_points::count(flat));
  return {more ? flat + QStringLiteral(" ") + ELLIPSIS : flat, more};
}

QString notes_expanded(const std::optional<QString>& text) {
  const QString notes = text.value_or(QString()).trimmed();
  // Walks no further than the limit, however long the notes are.
  const QString head = code_points::first(notes, EXPANDED_CHARS);
  if (head.size() == notes.size()) return notes;
  QString cut = before_last_space(head);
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
      if (BREAK_AFTER.contains(c) || ++since_break >= MAX_UNBROKEN) {
        out += SOFT_BREAK;
        since_break = 0;
      }
    }
    while (out.endsWith(SOFT_BREAK)) out.chop(1);
    from = m.capturedEnd();
  }
  if (out.isNull()) return text;
  out += QStringView(text).mid(from);
  return out;
}

}  // namespace task_card
