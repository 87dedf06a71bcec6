// Where the keyboard is: a painted item wears the theme's focus ring while it, or a widget inside
// it, holds the focus that Tab or Backtab brought (focus_style says how the focus came; the
// application's style rings push buttons and check boxes by the same rule).
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

#include "widgets/key_hand_back.h"

class QKeyEvent;
class QPainter;
class QRectF;
class QScrollBar;

namespace key_focus {

// `item` is repainted whenever its ring comes or goes: the focus enters or leaves it or a widget
// inside it, or a press of the mouse or a Tab changes how the focus came. Follows the focus of
// the whole application from the first call on.
void wear_ring(QWidget* item);
// True while the focus is in `item` (itself or a widget inside it) and the keyboard brought it.
bool ring_shown(const QWidget* item);
// The theme's ring over `rect` at `radius` while ring_shown(item); the painter is left as it was.
void paint_ring(QPainter& painter, const QWidget& item, const QRectF& rect, double radius);

// A ring for a stop that paints none of its own (Qt's calendar, lists and text views, a page
// that scrolls): a sibling drawn above `target`, `outset` px round it, shown while the keyboard
// brought the focus to it, or with `inside` also to a widget inside it. Follows the target's
// place; goes with it.
struct RingOver {
  double radius = 12.0;
  int outset = 3;
  bool inside = true;
};
void ring_over(QWidget* target, RingOver options = {});
// The name that ring carries: it shows where the keyboard is, nothing of the window's own.
inline constexpr const char* RING_OVERLAY = "keyRingOver";
// The keys a stop that scrolls answers, as a list does: Up and Down scroll `bar` a line, Page Up
// and Page Down a page, Home and End to either end. False, with nothing scrolled, for another
// key or one held with a modifier (the keypad's aside).
bool scroll_by_key(QScrollBar* bar, const QKeyEvent& event);
// `stop`, a part of what a scroll area holds, made a Tab stop wearing the ring over it (as
// `ring` says): Tab brings it into view like any stop, and while it holds the keyboard the keys
// of scroll_by_key scroll the innermost scroll area it stands in. For a part that shows what
// the person must see but holds no control of its own to Tab to.
void scrolling_stop(QWidget* stop, RingOver ring);

// A ring over every Tab stop of `window` that shows no focus of its own: a sheet Qt builds (its
// file sheet), whose controls are not ours to paint. Fields, combo boxes and push buttons wear
// the application's own focus already.
void ring_bare_stops(QWidget* window);

// The stop Tab (`next`) or Backtab reaches from `place`'s own spot on its window's road, past
// everything inside it: for an item whose insides are built later than the window (cards), which
// Qt puts at the road's end. nullptr when there is none.
QWidget* stop_beside(QWidget* place, bool next);
// Tab or Backtab goes on to that stop. True when a stop took the keyboard.
bool tab_on_from(QWidget* place, bool next);

// Where the keyboard was when a sheet or overlay opened, so that closing gives it back: to the
// control that lent it the keyboard while it worked once that can hold it again, else to the
// same control while it still shows, else to a stand-in the opener names (the week's day after a
// month day), else where the keyboard goes when its control goes (key_hand_back: the card built
// anew for the same task, the next card). Given with the program's own reason, it wears the ring
// where the keyboard had that window (focus_style).
class Opener {
 public:
  // The widget holding the keyboard now, if any.
  Opener();
  explicit Opener(QWidget* widget);

  QWidget* widget() const { return widget_; }
  // Gives the keyboard back now; false when neither the opener nor a stand-in shows.
  bool give_back(const std::function<QWidget*()>& stand_in = {}) const;
  // The same on `context`'s next turn, once what the sheet changed has been drawn; nothing when
  // `context` is gone by then.
  void give_back_later(QWidget* context, std::function<QWidget*()> stand_in = {}) const;

 private:
  QPointer<QWidget> widget_;
  QPointer<QWidget> lender_;
  key_hand_back::Place place_;
};

}  // namespace key_focus
