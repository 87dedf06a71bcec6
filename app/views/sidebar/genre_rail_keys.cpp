// The sidebar from the keyboard: Up and Down walk the destinations, the rows of the lists and
// New List as one column, and Return or Space on a list's row opens that list. The list keeps
// its rows out of Tab's road: the arrows bring the keyboard to them.
#include "views/sidebar/genre_rail.h"

#include <QKeyEvent>
#include <QListWidgetItem>

#include <algorithm>

#include "shell/guarded_connect.h"

namespace genre_rail {

namespace {

bool is_open_key(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space; }

}  // namespace

void GenreRail::watch_keys() {
  for (NavButton* button : nav_buttons()) button->installEventFilter(this);
  new_->installEventFilter(this);
  list_->installEventFilter(this);
}

std::vector<GenreRail::KeyStop> GenreRail::key_stops() const {
  std::vector<KeyStop> stops;
  for (NavButton* button : nav_buttons()) stops.push_back({button, -1});
  for (int row = 0; row < list_->count(); ++row) stops.push_back({list_, row});
  stops.push_back({new_, -1});
  return stops;
}

void GenreRail::step_keys(const QWidget* from, int step) {
  const std::vector<KeyStop> stops = key_stops();
  const int row = from == list_ ? std::clamp(list_->key_row, 0, std::max(0, list_->count() - 1)) : -1;
  const auto at = std::find_if(stops.begin(), stops.end(),
                               [&](const KeyStop& stop) { return stop.widget == from && stop.row == row; });
  if (at == stops.end()) return;
  const auto index = std::clamp<std::ptrdiff_t>(at - stops.begin() + step, 0, static_cast<std::ptrdiff_t>(stops.size()) - 1);
  const KeyStop& next = stops[static_cast<std::size_t>(index)];
  const Qt::FocusReason reason = step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason;
  if (next.widget == list_) {
    list_->key_row = next.row;
    list_->scrollToItem(list_->item(next.row));
    list_->viewport()->update();
  }
  if (!next.widget->hasFocus()) next.widget->setFocus(reason);
}

void GenreRail::open_key_row() {
  QListWidgetItem* item = list_->item(list_->key_row);
  if (!item) return;
  // The row already chosen opens its list again: the window may show another page.
  if (list_->currentItem() == item) _on_current(item);
  else list_->setCurrentItem(item);
}

bool GenreRail::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return views::GenreRailBase::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->modifiers() & ~Qt::KeypadModifier) return false;
  auto* widget = static_cast<QWidget*>(watched);
  switch (key->key()) {
    case Qt::Key_Down: step_keys(widget, 1); return true;
    case Qt::Key_Up: step_keys(widget, -1); return true;
    default: break;
  }
  if (watched != list_) return false;
  // The list's own keys would choose a row at each move: only Tab and Backtab leave it.
  if (is_open_key(key->key())) guarded::run([this] { open_key_row(); });
  return key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab;
}

}  // namespace genre_rail
