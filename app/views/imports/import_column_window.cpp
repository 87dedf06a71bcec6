// An import column's rows built as they come near: each row of the sections' pages stands as a
// spacer of its expected height until it nears the visible part of the column, where it is built
// at once; the rest are built in short slices once the event loop is idle, so a column at rest
// holds every row of its pages, laid out as ever. A row's height is learnt from the last row of
// its shape laid out at the column's width.
#include <QFontMetrics>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpacerItem>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

#include "shell/guarded_connect.h"
#include "views/imports/import_column.h"
#include "views/imports/import_item_row.h"
#include "widgets/painted_text.h"

namespace {

using corebridge::Json;
using imports_view::field;
using imports_view::truthy;

// An idle slice builds rows for about this long before it lets the event loop run again.
constexpr auto SLICE = std::chrono::milliseconds(4);

}  // namespace

int row_shape(Section section, const Json& item) {
  int bits = 0;
  if (section == Section::Linked) {
    bits |= truthy(field(item, "moved_due")) ? 1 : 0;
    bits |= truthy(field(item, "renamed")) ? 2 : 0;
    bits |= truthy(field(item, "description_changed")) ? 4 : 0;
    bits |= truthy(field(item, "missing")) ? 8 : 0;
    bits |= imports_view::text(item, "state") == QLatin1String("done") ? 16 : 0;
  } else if (section == Section::Elsewhere) {
    bits |= truthy(field(field(item, "task"), "completed")) ? 16 : 0;
  }
  return static_cast<int>(section) * 32 + bits;
}

int ImportColumn::expected_height(int shape) const {
  if (const auto found = shape_heights_.find(shape); found != shape_heights_.end()) return found->second;
  // Before any row of the shape was laid out: one line each of title and meta, a line per
  // note and the actions, in the row's fonts and margins.
  const QFont base = font();
  const int title = QFontMetrics(sized_font(base, 14, QFont::DemiBold)).height();
  const int small = QFontMetrics(sized_font(base, 12, QFont::Medium)).height();
  const int button = small + 8;
  int notes = 0;
  for (int bit = 0; bit < 4; ++bit) notes += (shape >> bit) & 1;
  if (shape / 32 == static_cast<int>(Section::Elsewhere)) notes = 1;
  return 9 + title + 3 + small + notes * (3 + button) + 3 + 2 + button + 8;
}

int ImportColumn::spacer_height(int shape) const {
  // A layout puts no spacing beside a spacer: its own room takes the row's.
  return expected_height(shape) + sections->spacing();
}

void ImportColumn::learn_heights() {
  const QMargins margins = sections->contentsMargins();
  const int width = content->width() - margins.left() - margins.right();
  if (width != shaped_width_) {
    shape_heights_.clear();
    shaped_width_ = width;
  }
  bool learnt = false;
  for (const auto& [key, built] : _rows) {
    // Laid out at the column's width: its height is that of its shape there. The sections take
    // at least a row's least height, which a painted text's bounding box may make a pixel more
    // than its laid lines: a spacer keeps that room too, so the scroll range is the same.
    if (!built.row || built.row->width() != width || built.row->height() <= 0) continue;
    const int height = std::max(built.row->height(), built.row->minimumSizeHint().height());
    int& known = shape_heights_[built.shape];
    if (known == 0 || height < known) {
      learnt = learnt || known != height;
      known = height;
    }
  }
  if (!learnt) return;
  for (const Slot& slot : _slots) {
    const int height = spacer_height(slot.shape);
    if (slot.spacer->sizeHint().height() != height)
      slot.spacer->changeSize(0, height, QSizePolicy::Minimum, QSizePolicy::Fixed);
  }
  sections->invalidate();
}

namespace {

bool tab_stop(const QWidget* w) { return (w->focusPolicy() & Qt::TabFocus) != 0; }

// The widget and its descendants that Tab stops at, in the order they were made, which inside
// one row or caption is the order they stand in.
std::vector<QWidget*> stops_in(QWidget* widget) {
  std::vector<QWidget*> out;
  if (tab_stop(widget)) out.push_back(widget);
  for (QWidget* w : widget->findChildren<QWidget*>())
    if (tab_stop(w)) out.push_back(w);
  return out;
}

// Puts `stops` on Tab's road one after the other, right after `after`.
QWidget* chain(QWidget* after, const std::vector<QWidget*>& stops) {
  for (QWidget* stop : stops) {
    QWidget::setTabOrder(after, stop);
    after = stop;
  }
  return after;
}

}  // namespace

namespace {

// A place among a column's rows: its section, its item's index there and the stop's in its row.
constexpr int PLACES_PER_SECTION = 1'000'000, STOPS_PER_ROW = 10;

std::vector<QWidget*> shown_stops(QWidget* row) {
  std::vector<QWidget*> out;
  for (QWidget* w : stops_in(row))
    if (w != row && w->isVisibleTo(row) && w->isEnabled()) out.push_back(w);
  return out;
}

}  // namespace

int ImportColumn::key_place(const QWidget* stop) const {
  const QWidget* row = stop;
  while (row && !qobject_cast<const ItemRow*>(row)) row = row->parentWidget();
  if (!row) return -1;
  for (const auto& [key, built] : _rows) {
    if (built.row != row) continue;
    const corebridge::Json* items = _sections[static_cast<std::size_t>(key.first)];
    if (!items) return -1;
    for (std::size_t i = 0; i < items->size(); ++i) {
      if (imports_view::text((*items)[i], "key").toStdString() != key.second) continue;
      const std::vector<QWidget*> stops = shown_stops(const_cast<QWidget*>(row));
      const auto at = std::find(stops.begin(), stops.end(), stop) - stops.begin();
      return static_cast<int>(key.first) * PLACES_PER_SECTION + static_cast<int>(i) * STOPS_PER_ROW +
             static_cast<int>(std::min<std::ptrdiff_t>(at, STOPS_PER_ROW - 1));
    }
  }
  return -1;
}

QWidget* ImportColumn::key_stop_from(int place) {
  if (place < 0) return nullptr;
  const auto section = static_cast<Section>(place / PLACES_PER_SECTION);
  const int index = place % PLACES_PER_SECTION / STOPS_PER_ROW, stop = place % STOPS_PER_ROW;
  const corebridge::Json* items = _sections[static_cast<std::size_t>(section)];
  if (!items) return nullptr;
  for (const int i : {index, index - 1}) {
    if (i < 0 || i >= static_cast<int>(items->size())) continue;
    ItemRow* row = nullptr;
    // A row that cannot be built gives the keyboard nowhere, never a failure.
    guarded::run([&] { row = _row_for({section, imports_view::text((*items)[static_cast<std::size_t>(i)], "key").toStdString()}); });
    const std::vector<QWidget*> stops = row ? shown_stops(row) : std::vector<QWidget*>{};
    if (stops.empty()) continue;
    make_room();
    scroll->ensureWidgetVisible(row, 0, 24);
    return stops[static_cast<std::size_t>(std::min<int>(stop, static_cast<int>(stops.size()) - 1))];
  }
  return nullptr;
}

void ImportColumn::focus_row_at(int index) {
  QLayoutItem* item = index >= 0 && index < sections->count() ? sections->itemAt(index) : nullptr;
  if (!item) return;
  QWidget* row = item->widget();
  for (std::size_t i = 0; !row && i < _slots.size(); ++i)
    if (_slots[i].spacer == item->spacerItem()) row = build_slot(i);
  const std::vector<QWidget*> stops = row ? stops_in(row) : std::vector<QWidget*>{};
  if (stops.empty()) return;
  make_room();
  stops.front()->setFocus(Qt::OtherFocusReason);
  scroll->ensureWidgetVisible(row, 0, 24);
  _scroll_value = scroll->verticalScrollBar()->value();
}

void ImportColumn::order_stops() {
  // The last stop before the sections on the road: the header's.
  QWidget* after = nullptr;
  for (QWidget* w = scroll->previousInFocusChain(); w && w != scroll; w = w->previousInFocusChain()) {
    if (tab_stop(w) && !scroll->isAncestorOf(w)) {
      after = w;
      break;
    }
  }
  if (!after) return;
  for (int i = 0; i < sections->count(); ++i)
    if (QWidget* w = sections->itemAt(i)->widget()) after = chain(after, stops_in(w));
}

void ImportColumn::order_stops_of(QWidget* placed) {
  const std::vector<QWidget*> stops = stops_in(placed);
  if (stops.empty()) return;
  for (int i = sections->indexOf(placed) - 1; i >= 0; --i) {
    QWidget* w = sections->itemAt(i)->widget();
    if (!w) continue;
    if (const std::vector<QWidget*> above = stops_in(w); !above.empty()) {
      chain(above.back(), stops);
      return;
    }
  }
  // Nothing with a stop above it: the whole road, from the header on.
  order_stops();
}

ItemRow* ImportColumn::build_slot(std::size_t at) {
  Slot slot = std::move(_slots[at]);
  _slots.erase(_slots.begin() + static_cast<std::ptrdiff_t>(at));
  const Json& item = (*_sections[static_cast<int>(slot.key.first)])[slot.index];
  row_parent_ = content;
  ItemRow* row = nullptr;
  try {
    row = _make_row(slot.key.first, item);
  } catch (...) {
    row_parent_ = nullptr;
    throw;
  }
  row_parent_ = nullptr;
  const int place = sections->indexOf(slot.spacer);
  delete sections->takeAt(place);
  sections->insertWidget(place, row);
  // In a column on screen, shown now, not once the event loop runs: a row scrolled to is laid out
  // and painted at once. A column not shown yet shows it with itself, laid out once at its place;
  // shown now, it would be laid out at a child's first size as well.
  if (content->isVisible()) row->show();
  _rows[slot.key] = BuiltRow{row, RowLook{item, names_, style_}, slot.shape};
  order_stops_of(row);
  return row;
}

void ImportColumn::_fill_near() {
  if (_slots.empty()) return;
  learn_heights();
  // The visible part, or a screen's height before the column was ever laid out; while the
  // place is being brought back, the place it comes back to as well.
  const int shown = scroll->verticalScrollBar()->value();
  const int top = _restoring ? std::min(shown, _scroll_value) : shown;
  int view = std::max(scroll->viewport()->height(), height());
  if (view < 200) view = 900;
  const int from = top, to = (_restoring ? std::max(shown, _scroll_value) : shown) + view;
  std::vector<std::size_t> near;
  // A widget given a place by a layout keeps its height until the next one, even after the
  // sections changed around it; one never laid out yet has only its hint.
  const auto laid = [](QLayoutItem* item) {
    const QWidget* widget = item->widget();
    return widget && widget->testAttribute(Qt::WA_Resized);
  };
  int y = sections->contentsMargins().top();
  std::size_t next = 0;
  for (int i = 0; i < sections->count() && y <= to; ++i) {
    QLayoutItem* item = sections->itemAt(i);
    int height = 0;
    if (next < _slots.size() && item == _slots[next].spacer) {
      height = item->sizeHint().height();
      if (y + height >= from) near.push_back(next);
      ++next;
    } else if (laid(item)) {
      height = item->isEmpty() ? 0 : item->geometry().height();
    } else {
      height = item->isEmpty() ? 0 : item->sizeHint().height();
    }
    y += height + sections->spacing();
  }
  // From the last, so the places of the earlier ones stay.
  for (auto it = near.rbegin(); it != near.rend(); ++it) build_slot(*it);
}

void ImportColumn::_finish_rows() {
  while (!_slots.empty()) build_slot(_slots.size() - 1);
}

void ImportColumn::schedule_fill() {
  if (_slots.empty()) return;
  if (!fill_timer_) {
    // A timer of no delay fires once the events waiting are handled, the first paint among them:
    // a queued call would run before it.
    fill_timer_ = new QTimer(this);
    fill_timer_->setSingleShot(true);
    fill_timer_->setInterval(0);
    guarded::guarded_connect(fill_timer_, &QTimer::timeout, this, [this] { fill_step(); });
  }
  if (!fill_timer_->isActive()) fill_timer_->start();
}

void ImportColumn::fill_step() {
  _fill_near();
  const auto until = std::chrono::steady_clock::now() + SLICE;
  while (!_slots.empty() && std::chrono::steady_clock::now() < until) build_slot(0);
  schedule_fill();
}
