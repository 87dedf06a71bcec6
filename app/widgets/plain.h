// Texts from people or feeds shown where Qt would read markup: a tooltip's rich-text guess
// would otherwise render "<b>" or even load "<img src=file:…>"; and the plain-text label of
// the pages that show a few of them (headings, notes, a sheet's lines).
#pragma once

#include <QString>

class QLabel;

namespace plain {

// Tooltip markup that shows `text` literally, line breaks and runs of blanks included.
QString plain_tooltip(const QString& text);

// A colour text as a style sheet may hold it ("#rrggbb"); `fallback` when it reads as no colour,
// so text from another device never reaches a sheet as it stands.
QString sheet_color(const QString& text, const QString& fallback);

struct LabelStyle {
  int size = 13;     // px
  int weight = 500;  // CSS weight
  QString color{};   // empty: the theme's text colour at the moment the label is made
};

// A label without a parent showing `text` as plain text, its look in a sheet of its own: for
// widgets that exist once or a few times per window, never for one repeated per row.
QLabel* label(const QString& text, const LabelStyle& style = {});

}  // namespace plain
