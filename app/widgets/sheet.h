// Dialogs as sheets: one call in a dialog's constructor makes it a frameless, rounded panel
// that hangs under its window's own bars (menu bar, title bar), centred across it. A sheet asked for while
// another sheet is up over that window belongs to the topmost one: it is its transient parent,
// so the window manager shows the new sheet above it, and it covers that sheet (a message its
// width). On every show a sheet gains a heading when it names itself nowhere (its title bar is
// gone), is placed again and, once mapped, is raised over the sheet it came from; on every paint
// its panel is drawn first (sheet_paint.h).
#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QRegularExpression>
#include <QSize>

#include "widgets/sheet_paint.h"

class QDialog;
class QWidget;

namespace sheet {

// Set true on a sheet whose body scrolls where the room is short (dialogs::scrolling_body): it
// asks for all its layout wants, whatever size Qt first gave it.
inline constexpr const char* SCROLLING_PROPERTY = "sheetScrolls";

// A heading-sized font in a label's own style sheet: 18 to 99 px, two digits directly before px.
const QRegularExpression& BIG_TEXT();

// The event filter of one sheet and of its native window, owned by its dialog.
class Attach : public QObject {
  Q_OBJECT
 public:
  explicit Attach(QDialog* dialog);
  bool eventFilter(QObject* watched, QEvent* event) override;

  // Placed shorter than it asked for (a short room under the window's bars): the height it asked
  // for and the one it got, so that a later showing with more room gives the height back.
  int asked_height = 0;
  int given_height = 0;

 private:
  QDialog* dialog_;
  bool raised_ = false;  // since the last show
  int corrections_ = 0;  // of its place, since the last show
  bool covering_ = false;  // growing over the sheet under it
};

// What a sheet or message asked for over `asked` belongs to: the topmost modal sheet shown
// over asked's window (and the sheet over that one, and so on), else `asked` itself; never
// `excluding` (the sheet that asks). A sheet transient for the window under another sheet
// would be stacked under that sheet by the window manager, modal and out of sight.
QWidget* owner(QWidget* asked, const QWidget* excluding = nullptr);

// Without a parent the dialog stays an ordinary window with its title bar. Shown, it is
// transient for its owner() and placed under it.
void as_sheet(QDialog* dialog);
// A sheet with no window to hang under (a notice before any window exists): frameless and
// painted as every sheet is, centred on the screen the pointer is on.
void as_lone_sheet(QDialog* dialog);
// The dialog's filter, or nullptr when it is not a sheet.
Attach* attachment(const QDialog* dialog);

// Adds the title as a heading label at the top of a box layout, once, when the dialog does not
// name itself. The decision is kept in the "sheetHeading" property.
void _add_heading(QDialog* dialog);
// True when a label carries the title, or is big enough to be the dialog's own heading.
bool _has_heading(const QDialog* dialog, const QString& title);

// Where a sheet of `size` goes under a host whose client area is `host` and whose own bars take
// its top `bars` pixels: centred across the host (never left of it), 10 px under the bars, and
// kept inside the window: where the room between the bars and 10 px above the window's bottom
// edge is short, it gives up height down to `least_height` (a sheet whose body scrolls is given
// the room), and only a sheet that still does not fit rises over the bars, no higher than the
// window's top. `available`, the host screen's free area, has the last word, so its buttons
// stay in reach where the window itself runs off the screen.
QRect sheet_geometry(const QRect& host, int bars, const QSize& size, int least_height, const QRect& available);
// The sheet the dialog stands over (its owner's window, when that is a sheet), else nullptr.
const QDialog* sheet_under(const QDialog* dialog);
// Over another sheet, the dialog covers it: at least as large as that sheet (as far as its own
// largest size allows) and at its top edge, so nothing of the sheet under it shows beside it. A
// message covers its width only and keeps the height its text needs there.
void cover_sheet(QDialog* dialog, const QDialog* under);
// How far down the host's own bars reach, in its client area: its "title_bar_height" property (a
// bar it paints itself) or the bottom of a main window's menu bar, whichever is lower; 0 without.
int bars_height(const QWidget* host);
// Moves the dialog to its place under its owner's window, or over the sheet it is owned by
// (cover_sheet); a lone sheet to the middle of its screen; nothing for any other dialog without
// a parent.
void place_sheet(QDialog* dialog);
// Tells the native window again where the dialog stands when the two disagree. A window
// manager may report a new window's place while its frame still stands at the screen's origin
// and never correct it: every point of the sheet would then be mapped to the screen off by the
// sheet's own place (a drop-down list would open that far up and left of its box). True when
// it told the window.
bool keep_place(QDialog* dialog);

}  // namespace sheet
