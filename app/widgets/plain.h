// Texts from people or feeds shown where Qt would read markup: a tooltip's or a label's
// rich-text guess would otherwise render "<b>" or even load "<img src=file:…>".
#pragma once

#include <QString>

class QLabel;

namespace plain {

// Tooltip markup that shows `text` literally, line breaks and runs of blanks included.
QString plain_tooltip(const QString& text);

// A new parentless label showing `text` as plain text, with its own style sheet (a label that
// exists a few times per window, never one per row).
QLabel* label(const QString& text, const QString& style, bool wrap = false);

}  // namespace plain
