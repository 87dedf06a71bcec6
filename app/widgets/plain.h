// Texts from people or feeds shown where Qt would read markup: a tooltip's or a label's
// rich-text guess would otherwise render "<b>" or even load "<img src=file:…>".
#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace plain {

// Tooltip markup that shows `text` literally, line breaks and runs of blanks included; lines of
// up to 80 code points stay whole, longer ones wrap.
QString plain_tooltip(const QString& text);

// A new label showing `text` as plain text, with its own style sheet (a label that exists a few
// times per window, never one per row). Made inside `parent` when one is given: its sheet is then
// taken in once, at its first showing, not again when a layout moves it into its parent.
QLabel* sheet_label(const QString& text, const QString& style, bool wrap = false, QWidget* parent = nullptr);

// A colour text as a style sheet may hold it ("#rrggbb"); `fallback` when it reads as no colour,
// so text from another device never reaches a sheet as it stands.
QString sheet_color(const QString& text, const QString& fallback);

// A label's look: pixel size, CSS weight, colour (the theme's text colour when empty), word wrap.
struct LabelStyle {
  int size = 13;     // px
  int weight = 500;  // CSS weight
  QString color{};   // empty: the theme's text colour at the moment the label is made
  bool wrap = false;
};

// The sheet such a label gets: "color: C; font-size: Npx; font-weight: W; background: transparent;".
QString label_sheet(const LabelStyle& style);
// The same label in a pixel size, a CSS weight and a colour on a transparent background.
QLabel* label(const QString& text, const LabelStyle& style = {}, QWidget* parent = nullptr);

}  // namespace plain
