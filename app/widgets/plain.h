// Texts from people or feeds shown where Qt would read markup: a tooltip's rich-text guess
// would otherwise render "<b>" or even load "<img src=file:…>".
#pragma once

#include <QString>

class QLabel;

namespace plain {

// Tooltip markup that shows `text` literally, line breaks and runs of blanks included.
QString plain_tooltip(const QString& text);

// A label's look: pixel size, weight, colour (the theme's text colour when empty), word wrap.
struct LabelOptions {
  int size = 13;
  int weight = 500;
  QString color{};
  bool wrap = false;
};
// A new parentless plain-text label over a transparent background, styled by its own sheet.
QLabel* _label(const QString& text = QString(), const LabelOptions& options = {});
// The sheet _label gives: "color: C; font-size: Npx; font-weight: W; background: transparent;".
QString label_sheet(const LabelOptions& options);

}  // namespace plain
