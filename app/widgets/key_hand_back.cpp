#include "widgets/key_hand_back.h"

#include <QApplication>
#include <QEvent>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <tuple>

#include "look/focus_style.h"
#include "shell/guarded_connect.h"

namespace key_hand_back {

namespace {

constexpr const char* KEEPS = "handsKeyboardBack";

QStringList names_of(const QWidget* w) { return w->property(ITEM).toStringList(); }

bool usable(const QWidget* w) {
  return w && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !w->focusProxy() && w->isVisible() && w->isEnabled();
}

// The region `w` stands in: the nearest marked ancestor inside its window, else the window.
QWidget* region_of(QWidget* w) {
  for (QWidget* at = w; at && !at->isWindow(); at = at->parentWidget())
    if (at->property(REGION).toBool()) return at;
  return w->window();
}

// The Tab stops inside `container` (not itself) that stand in `region`, a stop's relay (a list
// that hands Tab on to its first card) left out.
std::vector<QWidget*> stops_in(QWidget* container, QWidget* region) {
  std::vector<QWidget*> out;
  for (QWidget* w : container->findChildren<QWidget*>()) {
    // A list or board that only hands Tab on is no stop of its own; a page that scrolls by keys
    // and wears its ring is.
    const bool relay = w->property(focus_style::HANDS_ON).toBool() && !w->property(focus_style::WEARS_RING).toBool();
    if (!usable(w) || w->window() != container->window() || relay) continue;
    if (region_of(w) != region) continue;
    out.push_back(w);
  }
  return out;
}

QRect rect_in(const QWidget* w, const QWidget* ancestor) { return QRect(w->mapTo(ancestor, QPoint(0, 0)), w->size()); }

bool same_row(const QRect& a, const QRect& b) { return a.top() <= b.bottom() && b.top() <= a.bottom(); }

// In reading order: the stop standing where `was` stood or the first after it, else the last
// before it.
QWidget* pick(const std::vector<QWidget*>& stops, QWidget* in, const QRect& was) {
  using Rank = std::tuple<int, int, int>;
  QWidget *after = nullptr, *before = nullptr;
  Rank after_rank{}, before_rank{};
  for (QWidget* w : stops) {
    const QRect r = rect_in(w, in);
    const bool row = same_row(r, was);
    const QPoint c = r.center();
    // In another row, the nearest row, then the stop nearest across: the same stop of the next
    // row takes the place of one whose row went.
    const int across = std::abs(c.x() - was.center().x());
    if (row ? c.x() >= was.left() : c.y() > was.center().y()) {
      const Rank rank = row ? Rank{0, 0, r.left()} : Rank{1, r.top(), across};
      if (!after || rank < after_rank) after = w, after_rank = rank;
    } else {
      const Rank rank = row ? Rank{0, 0, -c.x()} : Rank{1, -r.bottom(), across};
      if (!before || rank < before_rank) before = w, before_rank = rank;
    }
  }
  return after ? after : before;
}

void sort_in_reading_order(std::vector<QWidget*>& stops, const QWidget* in) {
  std::sort(stops.begin(), stops.end(), [in](QWidget* a, QWidget* b) {
    const QRect ra = rect_in(a, in), rb = rect_in(b, in);
    return same_row(ra, rb) ? ra.left() < rb.left() : ra.top() < rb.top();
  });
}

// The index of `stop` among the stops of `item` in reading order.
int stop_index(QWidget* item, QWidget* stop, QWidget* region) {
  std::vector<QWidget*> stops = stops_in(item, region);
  if (stop != item && std::find(stops.begin(), stops.end(), stop) == stops.end()) stops.push_back(stop);
  sort_in_reading_order(stops, item);
  return static_cast<int>(std::find(stops.begin(), stops.end(), stop) - stops.begin());
}

QWidget* nth_stop(QWidget* item, int index, QWidget* region) {
  std::vector<QWidget*> stops = stops_in(item, region);
  if (usable(item)) stops.insert(stops.begin(), item);
  if (stops.empty()) return nullptr;
  sort_in_reading_order(stops, item);
  return stops[static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(stops.size()) - 1))];
}

// The first stop inside `in` in reading order.
QWidget* first_stop(QWidget* in, QWidget* region) {
  const std::vector<QWidget*> stops = stops_in(in, region);
  return stops.empty() ? nullptr : pick(stops, in, QRect(0, 0, 1, 1));
}

// The first stop of a page the region shows.
QWidget* first_page_stop(QWidget* region) {
  for (QWidget* w : region->findChildren<QWidget*>())
    if (w->property(PAGE).toBool() && w->isVisible() && region_of(w) == region)
      if (QWidget* stop = first_stop(w, region)) return stop;
  return nullptr;
}

// The first stop of the page the region shows, else of the region.
QWidget* first_shown_stop(QWidget* region) {
  QWidget* stop = first_page_stop(region);
  return stop ? stop : first_stop(region, region);
}

bool kept(const QWidget* window) {
  for (const QWidget* w = window; w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr)
    if (w->property(KEEPS).toBool()) return true;
  return false;
}

QWidget* region_or_window(const Place& place) { return place.region ? place.region.data() : place.window.data(); }

// The page itself went: what showed the next one places the keyboard.
bool page_gone(const Place& place) { return place.page && !place.page->isVisible(); }

// The same item built anew, wherever it now stands: its stop of the same index.
QWidget* built_anew(const Place& place) {
  if (place.item.isEmpty()) return nullptr;
  QWidget* region = region_or_window(place);
  if (auto* group = dynamic_cast<Group*>(place.group.data()); group && place.group->isVisible())
    if (QWidget* stop = group->key_stop_of(place.item, place.stop_in_item)) return stop;
  // The topmost that answers to it.
  QWidget* found = nullptr;
  for (QWidget* w : region->findChildren<QWidget*>())
    if (w->isVisible() && names_of(w).contains(place.item) && region_of(w) == region &&
        (!found || w->mapTo(region, QPoint(0, 0)).y() < found->mapTo(region, QPoint(0, 0)).y()))
      found = w;
  return found ? nth_stop(found, place.stop_in_item, region) : nullptr;
}

// Outward from where it stood: its item, its group, the containers round them.
QWidget* neighbour(const Place& place) {
  QWidget* region = region_or_window(place);
  auto* group = dynamic_cast<Group*>(place.group.data());
  QWidget* item = nullptr;
  for (const auto& [at, was] : place.around) {
    if (!at || !at->isVisible()) continue;
    if (!item && !names_of(at).isEmpty()) item = at;
    if (place.group && at != place.group && place.group->isAncestorOf(at) && at != item) continue;
    if (at == place.group) {
      if (group) {
        if (QWidget* stop = group->key_stop_from(place.group_place)) return stop;
        if (group->key_bounded() && place.page) return first_stop(place.page, region);
      }
      continue;
    }
    std::vector<QWidget*> stops = stops_in(at, region);
    std::erase(stops, place.widget.data());
    if (QWidget* stop = pick(stops, at, was)) return stop;
  }
  return nullptr;
}

// The keyboard to `to`, as the program moves it: it wears the ring where the keyboard had that
// window, and the style brings it into view there.
void hand_to(QWidget* to) { to->setFocus(Qt::OtherFocusReason); }

// Follows the focus of every kept window: the control that holds the keyboard there and its
// place, kept fresh; when that control goes, the rule hands the keyboard on once the change that
// took it has run, unless something else placed the keyboard meanwhile.
class Keeper : public QObject {
 public:
  explicit Keeper(QObject* app) : QObject(app) {
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget* old, QWidget* now) { guarded::run([&] { on_focus(old, now); }); });
  }

  // A page going with the keyboard in it: Qt would move the keyboard along its chain from there,
  // to a control far along the next page that its list or board then scrolls to. The keyboard
  // is let go first; what showed the next page places it, else that page's first stop takes it.
  void let_go_with(QWidget* page) {
    QWidget* window = page->window();
    QWidget* focus = window->focusWidget();
    if (!focus || !page->isAncestorOf(focus) || !kept(window)) return;
    Place place = place_of(focus);
    place.page = page;
    owe(window, place, nullptr, true);
    focus->clearFocus();
  }

  // The control that lent `holder` the keyboard while it worked, else nullptr.
  QWidget* lender_of(const QWidget* holder) const {
    for (const Loan& l : loans_)
      if (l.to == holder) return l.from;
    return nullptr;
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::EnabledChange && lent_by(watched)) take_back_later(static_cast<QWidget*>(watched));
    // Hidden itself, not with its window (a window put away keeps its keyboard for its return).
    if (event->type() == QEvent::Hide && !event->spontaneous() && watched->property(PAGE).toBool() &&
        static_cast<QWidget*>(watched)->isHidden()) {
      guarded::run([&] { let_go_with(static_cast<QWidget*>(watched)); });
      return false;
    }
    Held* held = held_by(watched);
    if (!held) return false;
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::MouseButtonPress:
        // What a key or a click acts on may move the control first: its place as it stands now.
        if (usable(held->widget)) guarded::run([&] { held->place = place_of(held->widget); });
        break;
      case QEvent::Hide:
      case QEvent::EnabledChange:
        // Where the control holds the application's focus, the focus change tells; else its
        // window is under a sheet or pop-up and keeps it as its own focus, which Qt moves on
        // (disabled) or leaves on it (hidden) without a word.
        if (event->spontaneous() || QApplication::focusWidget() == held->widget || usable(held->widget)) break;
        owe(held->window, held->place, held->window ? held->window->focusWidget() : nullptr);
        break;
      default: break;
    }
    return false;
  }

 private:
  struct Held {
    QPointer<QWidget> window, widget;
    QObject* raw = nullptr;
    QMetaObject::Connection gone;
    Place place;
  };
  struct Owed {
    QPointer<QWidget> window;
    Place place;
    QPointer<QWidget> fallback;  // where Qt put the keyboard, or nullptr
    // The page went with the control: a page switch, whose new page takes the keyboard, even
    // where it is the same page shown again by the time the rule runs.
    bool page_went = false;
    int tries = 0;
  };

  Held* held_by(const QObject* widget) {
    for (Held& h : held_)
      if (h.raw == widget) return &h;
    return nullptr;
  }
  Held* held_in(const QWidget* window) {
    for (Held& h : held_)
      if (h.window == window) return &h;
    return nullptr;
  }

  void on_focus(QWidget* old, QWidget* now) {
    if (now) {
      // The keyboard moved on inside its window: what it was lent is its own now.
      std::erase_if(loans_, [&](const Loan& l) { return !l.to || (l.to->window() == now->window() && l.to != now); });
      // Back on the borrower as its window comes back (a sheet over it closed): the lender
      // takes it, if it can again.
      for (const Loan& l : loans_)
        if (l.to == now && usable(l.from)) take_back_later(l.from);
    }
    if (old && (!now || now->window() == old->window())) {
      // Hidden or disabled now, or gone (Qt clears the focus of a widget it deletes; code may
      // clear it too, which the check on the next turn tells apart).
      Held* held = held_by(old);
      if (held && (!now || !old->isVisible() || !old->isEnabled())) owe(held->window, held->place, now);
    }
    if (now && kept(now->window())) hold(now);
  }

  void hold(QWidget* widget) {
    QWidget* window = widget->window();
    Held* held = held_in(window);
    if (!held) {
      std::erase_if(held_, [](const Held& h) { return !h.window; });
      held_.push_back({window, nullptr, nullptr, {}, {}});
      held = &held_.back();
    }
    if (held->raw != widget) {
      if (held->widget) held->widget->removeEventFilter(this);
      disconnect(held->gone);
      held->widget = widget;
      held->raw = widget;
      widget->installEventFilter(this);
      held->gone = connect(widget, &QObject::destroyed, this, [this](QObject* dying) { on_destroyed(dying); });
    }
    held->place = place_of(widget);
  }

  void on_destroyed(QObject* dying) {
    Held* held = held_by(dying);
    if (!held) return;
    held->raw = nullptr;
    // A window that had the application's focus was told by the focus change already.
    const bool owed = std::any_of(owed_.begin(), owed_.end(), [&](const Owed& o) { return o.window == held->window; });
    if (!owed && held->window) owe(held->window, held->place, held->window->focusWidget());
  }

  void owe(QWidget* window, const Place& place, QWidget* fallback, bool page_went = false) {
    if (!window || !kept(window)) return;
    for (Owed& o : owed_)
      if (o.window == window) {
        // The first loss of a change is the one to mend; where Qt's own pick went too (a whole
        // row hidden control by control), the keyboard fell on from there.
        if (o.fallback && o.fallback == place.widget) o.fallback = fallback;
        // A page switch after it makes the next page's first stop the answer.
        o.page_went = o.page_went || page_went;
        return;
      }
    owed_.push_back({window, place, fallback, page_went || page_gone(place)});
    settle_in(0);
  }

  void settle_in(int ms) {
    if (!timer_) {
      timer_ = new QTimer(this);
      timer_->setSingleShot(true);
      connect(timer_, &QTimer::timeout, this, [this] { guarded::run([this] { settle(); }); });
    }
    if (!timer_->isActive() || timer_->remainingTime() > ms) timer_->start(ms);
  }

  void settle() {
    // Where things now stand: the change's layouts run first (they would before the next paint).
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    std::vector<Owed> owed = std::move(owed_);
    owed_.clear();
    std::vector<Owed> later;
    for (const Owed& o : owed) {
      // Cleared on purpose, or back already.
      if (!o.window || (!o.page_went && usable(o.place.widget))) continue;
      QWidget* now = o.window->focusWidget();
      // Placed meanwhile by what made the change (a page's own choice), inside the part of the
      // window it was in: a stack showing its next page gives the keyboard back to whatever had
      // it there last, the sidebar too.
      const bool moved = now && now != o.place.widget;
      if (moved && now != o.fallback.data() && region_of(now) == region_or_window(o.place)) continue;
      // A page switch the keyboard went with: the new page's first stop takes it.
      const bool page_went = o.page_went || page_gone(o.place);
      QWidget* region = region_or_window(o.place);
      QWidget* to = nullptr;
      if (page_went) {
        to = first_page_stop(region);
      } else {
        to = built_anew(o.place);
        if (!to) to = neighbour(o.place);
      }
      // A page may show what it built a few turns later: nothing to take the keyboard in it yet
      // is tried again before anything outside it takes it.
      const bool building = page_went ? !to : o.place.page && (!to || !o.place.page->isAncestorOf(to));
      if (building && o.tries < RETRIES) {
        Owed again = o;
        ++again.tries;
        later.push_back(std::move(again));
        continue;
      }
      if (!to && (!now || region_of(now) != o.place.region)) to = first_shown_stop(region);
      if (!to) continue;
      // A control disabled while it works, there still: the keyboard is only lent.
      if (QWidget* from = o.place.widget; from && !page_went && from->isVisible() && !from->isEnabled()) lend(from, to);
      if (to == now) continue;
      hand_to(to);
      // A window under a sheet takes it as its own focus, with no word of it.
      if (QApplication::focusWidget() != to && to->window() == o.window) hold(to);
    }
    for (Owed& o : later)
      if (std::none_of(owed_.begin(), owed_.end(), [&](const Owed& n) { return n.window == o.window; }))
        owed_.push_back(std::move(o));
    if (!later.empty()) settle_in(RETRY_MS);
  }

  struct Loan {
    QPointer<QWidget> from, to;
  };

  void lend(QWidget* from, QWidget* to) {
    std::erase_if(loans_, [&](const Loan& l) { return !l.from || !l.to || l.to->window() == to->window(); });
    loans_.push_back({from, to});
    from->installEventFilter(this);
  }
  const Loan* lent_by(const QObject* from) const {
    for (const Loan& l : loans_)
      if (l.from == from) return &l;
    return nullptr;
  }

  // `from` usable again takes the keyboard back where its borrower still holds it; the loan ends
  // with that move. Once the change that enabled it has run: it may disable it again at once.
  // A window under a sheet waits for the keyboard to come back to it.
  void take_back_later(QWidget* from) {
    QTimer::singleShot(0, this, [this, lender = QPointer<QWidget>(from)] {
      guarded::run([&] {
        const Loan* loan = lender ? lent_by(lender) : nullptr;
        if (loan && usable(lender) && loan->to && QApplication::focusWidget() == loan->to) hand_to(lender);
      });
    });
  }

  static constexpr int RETRIES = 5, RETRY_MS = 30;

  std::vector<Loan> loans_;
  std::vector<Held> held_;
  std::vector<Owed> owed_;
  QTimer* timer_ = nullptr;
};

QPointer<Keeper>& keeper() {
  static QPointer<Keeper> one;
  return one;
}

void follow() {
  if (!keeper() && QCoreApplication::instance()) keeper() = new Keeper(QCoreApplication::instance());
}

}  // namespace

Place place_of(QWidget* widget) {
  Place p;
  p.widget = widget;
  p.window = widget->window();
  QWidget* region = region_of(widget);
  p.region = region;
  for (QWidget* w = widget; w && w != region; w = w->parentWidget()) {
    if (p.item.isEmpty() && !names_of(w).isEmpty()) {
      p.item = names_of(w).front();
      p.stop_in_item = stop_index(w, widget, region);
    }
    // A group's own controls outside its items (a column's header) stand in it as in any
    // container.
    if (!p.group)
      if (auto* group = dynamic_cast<Group*>(w); group && group->key_place(widget) >= 0) {
        p.group = w;
        p.group_place = group->key_place(widget);
      }
    if (!p.page && w->property(PAGE).toBool()) p.page = w;
    QWidget* above = w->parentWidget();
    if (above) p.around.emplace_back(above, rect_in(widget, above));
  }
  return p;
}

QWidget* successor(const Place& place) {
  if (!place.window) return nullptr;
  if (usable(place.widget)) return place.widget;
  if (page_gone(place)) return nullptr;
  if (QWidget* anew = built_anew(place)) return anew;
  return neighbour(place);
}

QWidget* lender_of(const QWidget* holder) { return keeper() && holder ? keeper()->lender_of(holder) : nullptr; }

void keep(QWidget* window) {
  window->setProperty(KEEPS, true);
  follow();
}

void page_changes(QWidget* page) {
  if (keeper()) guarded::run([&] { keeper()->let_go_with(page); });
}

void mark_page(QWidget* page) {
  page->setProperty(PAGE, true);
  follow();
  if (keeper()) page->installEventFilter(keeper());
}

}  // namespace key_hand_back
