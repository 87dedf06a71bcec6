// How the keyboard focus came, followed application-wide, and the widget style that shows it:
// Fusion, but a push button or check box the keyboard brought the focus to wears the accent
// ring round its shape (glass_paint::paint_focus_ring_over) where Fusion drew a faint box behind
// its label. A ring shows while the focus that Tab or Backtab brought is there, or that moved
// after a key pressed since the last click (a page's key, a window or sheet the keys opened),
// and not once a click took over. Each window keeps the way its focus last came: focus the
// program moves on its own (a rebuilt card, a sheet closing and giving the focus back) wears the
// ring where the keyboard had it; a window new to the focus that no key opened does not until
// Tab. A control Tab or Backtab
// brings the focus to is scrolled into view in the scroll areas it stands in, and so is one the
// program moves a ringed keyboard to (a ticked card in its new place, a control handed on), once
// the change's layouts have run; focus a click brought, or that comes back with its window to
// where it was, leaves the view as it is. A scroll area itself is no Tab stop but where it hands
// the keyboard on (HANDS_ON). Its bars' extension arrows are Qt's own pictures, read as PNGs
// (png_image.h).
#pragma once

class QScrollArea;
class QStyle;
class QWidget;

namespace focus_style {

// Set true on a painted item that wears the ring while the focus is in it (key_focus::wear_ring):
// it is repainted whenever its ring comes or goes.
inline constexpr const char* WEARS_RING = "wearsFocusRing";
// Set true on a scroll area that is a Tab stop only to hand the keyboard on to what it holds
// (the board, a page's card list): the style leaves its focus policy as it is.
inline constexpr const char* HANDS_ON = "handsOnFocus";

// Starts following the focus of the whole application; a second call changes nothing. Needs an
// application object.
void follow();
// True while the focus is in `item` (itself or a widget inside it) and the keyboard brought it.
bool ring_shown(const QWidget* item);
// The innermost scroll area that scrolls `widget`, from `from` (an ancestor of it) outward.
QScrollArea* scroll_area_round(const QWidget* widget, QWidget* from);
// Brings `widget` into view in every scroll area it stands in, the innermost first, as Tab does.
void scroll_into_view(QWidget* widget);

// The application's style, following the focus from now on. QApplication takes it.
QStyle* make();

}  // namespace focus_style
