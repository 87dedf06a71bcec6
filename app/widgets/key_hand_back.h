// Where the keyboard goes when the control that had it goes: removed, hidden or disabled by what
// a key, a click, a sheet or a sync did. One rule for every window that keeps it: the control
// that takes its place (the same item built anew, or the one now standing where it stood), else
// the next in its group (the next card, row or step), else the one before, else the nearest
// stop of its page; never into another part of the window (the sidebar) and never nowhere.
#pragma once

#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <utility>
#include <vector>

namespace key_hand_back {

// A part of a window that the keyboard is handed neither into nor out of (the sidebar beside
// the pages): set true on the widget.
inline constexpr const char* REGION = "keyRegion";
// A page of a window (set by `mark_page`): once the page itself has gone, whatever showed the
// next page places the keyboard, else the next page's first stop takes it.
inline constexpr const char* PAGE = "keyPage";
// The names of what an item shows, a QStringList (a card's task, and the project a work session
// belongs to): an item built anew that answers to the first name of the one that went, wherever
// it now stands, takes the keyboard first (a planned task's first work session, say).
inline constexpr const char* ITEM = "keyItem";

// A row of items built only near the screen (a list's cards), which knows their order itself.
class Group {
 public:
  virtual ~Group() = default;
  // The place of the item holding `stop`; -1 where none does.
  virtual int key_place(const QWidget* stop) const = 0;
  // The stop at `index` (or its last) of the first item that answers to `item`, built and
  // brought into view; nullptr where the group holds no such item.
  virtual QWidget* key_stop_of(const QString& item, int index) = 0;
  // The first stop of the item now at `place`, else of the nearest one before it; nullptr for
  // an empty group.
  virtual QWidget* key_stop_from(int place) = 0;
  // An empty group hands the keyboard to its page's first stop, not to what stands round it (a
  // section of rows whose neighbours do other things).
  virtual bool key_bounded() const { return false; }
};

// Where a control stands: what the rule reads once the control is gone.
struct Place {
  QPointer<QWidget> widget, window, region, page, group;
  QString item;
  int stop_in_item = 0;
  int group_place = -1;
  // Each ancestor up to the region, nearest first, with where the control stood in it.
  std::vector<std::pair<QPointer<QWidget>, QRect>> around;
};

Place place_of(QWidget* widget);
// The control that takes the keyboard from the one at `place`, by the rule: that control itself
// while it can still hold it; nullptr where its page has gone or nothing is left to take it.
QWidget* successor(const Place& place);
// A control disabled while it works (a sync, a check) only lends the keyboard to the one that
// takes it: it takes it back once enabled again, where the keyboard has not moved on since. The
// control that lent `holder` the keyboard, else nullptr.
QWidget* lender_of(const QWidget* holder);
// From now on, a control of `window`, or of a sheet or pop-up over it, that goes while it holds
// the keyboard hands it on by the rule. Follows the whole application from the first call.
void keep(QWidget* window);
// Marks `page` as one of its window's pages and follows it going.
void mark_page(QWidget* page);
// `page` is about to show something else in its place (another list): the keyboard in it goes
// as it goes with a page that hides.
void page_changes(QWidget* page);

}  // namespace key_hand_back
