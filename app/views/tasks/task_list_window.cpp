// Which entries of a task list are widgets: those on screen and about a screen above and below.
// Every entry is placed in the column at the height of its card or face, or, never having come
// near, at the height of its shape; the ones near the visible part of the column (clipped by every
// scrolling ancestor, so a column as tall as its cards inside a scrolling board counts too) are
// built, the ones far from it let go. When heights change, the entry the list keeps in place stays
// where it was on screen. Keyboard focus walks the cards in their order and brings the next one
// into view.
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCursor>
#include <QFocusEvent>
#include <QLabel>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QShowEvent>
#include <QTimer>

#include <algorithm>

#include "look/anim.h"
#include "look/focus_style.h"
#include "look/theme.h"
#include "rules/projects.h"
#include "shell/guarded_connect.h"
#include "system/prefs.h"
#include "views/tasks/task_list_view.h"
#include "widgets/check.h"
#include "widgets/controls.h"
#include "widgets/key_focus.h"

namespace task_list {

namespace {

constexpr int FADE_MS = 240;
// The least reach above and below the visible part: about a screen.
constexpr int MIN_REACH = 400;
// A list not on screen yet knows no visible part: it builds what a tall screen would show.
constexpr int UNSHOWN_REACH = 1600;

}  // namespace

TaskCardOptions TaskListView::_options(const models::Task& task, const std::optional<SessionInfo>& session_info,
                                       const std::optional<stats::ProjectProgress>& progress) const {
  TaskCardOptions options;
  options.show_genre = last_ ? last_->show_genre : false;
  if (progress) {
    options.project_percent = static_cast<int>(progress->percent);
    options.project_remaining = static_cast<int>(progress->remaining_minutes);
    options.session_count = static_cast<int>(progress->total_sessions);
  }
  options.sessions_open = !collapsed_.contains(task.id);
  if (session_info) {
    options.heading = QStringLiteral("#%1 %2")
                          .arg(session_info->number)
                          .arg(QString::fromStdString(session_info->project.title).trimmed());
    options.badge = QStringLiteral("%1 of %2").arg(session_info->number).arg(session_info->count);
  } else if (task.is_work_session()) {
    options.heading = QString::fromStdString(projects::session_name(task.title));
  }
  options.accent = accents;
  options.deletable = delete_buttons && !session_info;
  options.density = density_;
  return options;
}

void TaskListView::_connect(TaskCard* card) {
  card->set_relay(relay_);
  connect(card, &TaskCard::toggled, this, &TaskListView::toggled);
  connect(card, &TaskCard::edit_requested, this, &TaskListView::edit_requested);
  connect(card, &TaskCard::delete_requested, this, &TaskListView::delete_requested);
  connect(card, &TaskCard::reschedule_requested, this, &TaskListView::reschedule_requested);
  connect(card, &TaskCard::plan_project_requested, this, &TaskListView::plan_project_requested);
  connect(card, &TaskCard::unproject_requested, this, &TaskListView::unproject_requested);
  // Re-rendering reaches the core and the preferences, which can fail: kept inside the slot.
  guarded::guarded_connect(card, &TaskCard::toggle_sessions, this, &TaskListView::_toggle_sessions);
  connect(card, &TaskCard::height_changed, this, [this, card] {
    const int i = _index_of(card);
    if (i >= 0) entries_[static_cast<std::size_t>(i)].measured_width = -1;
    _lay_out_again(i >= 0 ? static_cast<std::size_t>(i) : 0);
    _schedule_sync();
  });
}

TaskCard* TaskListView::_make_card(Entry& entry) {
  TaskCardOptions options = entry.options;
  if (entry.face && entry.face->push_days) options.push_days = entry.face->push_days;
  else if (!options.push_days && push_days_) options.push_days = push_days_;
  const auto found = last_->genres.find(entry.task->genre_id);
  const std::optional<models::Genre> genre = found == last_->genres.end() ? std::nullopt : std::optional(found->second);
  // Kept past the card, so the entry is measured exactly once it has come near.
  if (!entry.face)
    entry.face = std::make_unique<task_card::Face>(task_card::make_face(
        *entry.task, genre, options,
        // The push length is a library read: once per rendering, and only when an overdue card needs it.
        [this] {
          if (!push_days_) push_days_ = prefs::current_push_days();
          return *push_days_;
        },
        [this] {
          if (!pass_now_) pass_now_ = timefmt::now_local();
          return *pass_now_;
        }));
  auto* card = new TaskCard(*entry.task, genre, container_, options, *entry.face);
  _connect(card);
  return card;
}

QWidget* TaskListView::_make_label(const Entry& entry) {
  auto* label = new QLabel(entry.text, container_);
  label->setTextFormat(Qt::PlainText);
  // Styled by the application's sheet through the property: no sheet of its own.
  if (entry.kind == Entry::Kind::Empty) {
    label->setProperty("listCaption", QStringLiteral("empty"));
    label->setAlignment(Qt::AlignCenter);
  } else {
    label->setProperty("listCaption", QStringLiteral("completed"));
    // A look or theme switch drops every label, so this is read again for the next one.
    label->setProperty("onGlass", theme::tahoe() && controls::glass_depth(container_) > 0);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  }
  return label;
}

int TaskListView::_measure(Entry& entry, int width) {
  if (entry.measured_width == width) return entry.height;
  if (entry.kind != Entry::Kind::Card) {
    if (!entry.widget) entry.widget = _make_label(entry);
    entry.widget->ensurePolished();
    entry.height = entry.widget->sizeHint().height();
  } else if (const std::optional<int> exact = _exact_height(entry, width)) {
    entry.height = *exact;
    _learn(entry, width, *exact);
  } else {
    entry.height = _estimate(entry, width);
  }
  entry.measured_width = width;
  return entry.height;
}

std::optional<int> TaskListView::_exact_height(const Entry& entry, int width) const {
  if (const auto* card = qobject_cast<const TaskCard*>(entry.widget.data())) return card->heightForWidth(width);
  if (entry.face) return task_card::height_for_width(*entry.face, density_, width);
  return std::nullopt;
}

int TaskListView::_shape(Entry& entry) {
  if (entry.shape < 0) entry.shape = task_card::shape_of(*entry.task, entry.options, entry.key->overdue).index();
  return entry.shape;
}

int TaskListView::_estimate(Entry& entry, int width) {
  const int shape = _shape(entry);
  if (width != shaped_width_) return task_card::one_line_height(task_card::Shape::from_index(shape), density_, width);
  ShapeHeights& h = shape_heights_[static_cast<std::size_t>(shape)];
  if (h.learned >= 0) return h.learned;
  if (h.one_line < 0) h.one_line = task_card::one_line_height(task_card::Shape::from_index(shape), density_, width);
  return h.one_line;
}

void TaskListView::_learn(Entry& entry, int width, int height) {
  if (width != shaped_width_) return;
  const int shape = _shape(entry);
  ShapeHeights& h = shape_heights_[static_cast<std::size_t>(shape)];
  if (h.learned >= 0) return;
  h.learned = height;
  // The cards of this shape given another height are measured again at the next layout.
  for (Entry& e : entries_)
    if (e.kind == Entry::Kind::Card && e.measured_width == width && !e.widget && !e.face && e.shape == shape &&
        e.height != height) {
      e.measured_width = -1;
      _lay_out_again();
    }
}

void TaskListView::_lay_out_again(std::size_t from) {
  laid_width_ = -1;
  relay_from_ = std::min(relay_from_, from);
}

int TaskListView::_lay_out(int width) {
  // The entries before `from` keep the places they had at this width.
  std::size_t from = std::exchange(relay_from_, SIZE_MAX);
  if (width != shaped_width_ || density_ != shaped_density_) {
    shape_heights_.fill({});
    shaped_width_ = width;
    shaped_density_ = density_;
    from = 0;
  }
  if (width != placed_width_) from = 0;
  from = std::min(from, entries_.size());
  // The exact heights first: what they teach of each shape holds for every estimate of the pass,
  // so a shape learned anew places every entry again.
  const auto known_shapes = shape_heights_;
  for (std::size_t i = from; i < entries_.size(); ++i)
    if (Entry& e = entries_[i]; e.kind == Entry::Kind::Card && (e.widget || e.face)) _measure(e, width);
  if (shape_heights_ != known_shapes) from = 0;
  const int gap = density_.gap;
  int y = from > 0 ? entries_[from - 1].y + entries_[from - 1].height : 0;
  for (std::size_t i = from; i < entries_.size(); ++i) {
    if (i > 0) y += gap;
    entries_[i].y = y;
    y += _measure(entries_[i], width);
  }
  relay_from_ = SIZE_MAX;
  placed_width_ = width;
  return y;
}

int TaskListView::_total_height(int width) {
  if (entries_.empty()) return 0;
  if (width == laid_width_) {
    const Entry& last = entries_.back();
    return last.y + last.height;
  }
  // Asked at another width: the heights there, leaving the layout as it is.
  int y = 0;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    if (i > 0) y += density_.gap;
    if (e.measured_width == width || e.kind != Entry::Kind::Card) {
      y += _measure(e, width);
    } else {
      const std::optional<int> exact = _exact_height(e, width);
      y += exact ? *exact : _estimate(e, width);
    }
  }
  return y;
}

std::optional<TaskListView::Anchor> TaskListView::_anchor(int width) const {
  const QScrollBar* bar = verticalScrollBar();
  if (entries_.empty() || entries_.front().y < 0 || bar->maximum() <= 0) return std::nullopt;
  const int value = bar->value();
  const bool resized = width != placed_width_;
  if (!resized && value >= bar->maximum()) return Anchor{0, 0, true};
  int at = value;
  if (resized) {
    const QPoint pointer = viewport()->mapFromGlobal(QCursor::pos());
    if (viewport()->rect().contains(pointer)) at += pointer.y();
  }
  // The first entry reaching below that line.
  const auto it = std::partition_point(entries_.begin(), entries_.end(),
                                       [at](const Entry& e) { return e.y + e.height <= at; });
  if (it == entries_.end()) return std::nullopt;
  return Anchor{static_cast<std::size_t>(it - entries_.begin()), it->y - value, false};
}

void TaskListView::_place_entries(int width) {
  const std::optional<Anchor> anchor = _anchor(width);
  const int total = _lay_out(width);
  laid_width_ = width;
  const int height = std::max(total, 0);
  // The scroll bar follows the column and the anchor: this pass places what it shows then.
  const QScopedValueRollback<bool> placing(placing_, true);
  if (container_->size() != QSize(width, height)) container_->resize(width, height);
  if (!anchor) return;
  QScrollBar* bar = verticalScrollBar();
  bar->setValue(anchor->at_end ? bar->maximum() : entries_[anchor->index].y - anchor->offset);
}

QRect TaskListView::_visible_part(const QWidget* of) const {
  QRect part = of->rect();
  // Clipped by every ancestor up to the window, as Qt would clip its painting.
  for (const QWidget* w = of; w && !w->isWindow(); w = w->parentWidget()) {
    const QWidget* parent = w->parentWidget();
    if (!parent) break;
    part &= QRect(of->mapFrom(parent, QPoint(0, 0)), parent->size());
  }
  return part;
}

void TaskListView::_schedule_sync() {
  if (sync_pending_) return;
  sync_pending_ = true;
  QTimer::singleShot(0, this, [this] {
    sync_pending_ = false;
    guarded::run([this] { _sync_window(); });
  });
}

void TaskListView::_sync_now() {
  if (placing_) return;
  if (passing_) return _schedule_sync();
  guarded::run([this] { _sync_window(); });
}

void TaskListView::_let_go(QWidget* widget) {
  widget->hide();
  widget->setParent(nullptr);
  widget->deleteLater();
}

void TaskListView::_sync_window(std::optional<std::size_t> must_build) {
  if (rendering_) {
    sync_owed_ = true;
    return;
  }
  // The strip the scroll bar keeps may follow a new bar policy.
  _fit_scroll_bar();
  const QScopedValueRollback<bool> passing(passing_, true);
  if (!last_ || cards_dropped_) return;
  // While its window shows it (its own show comes after its cards'), the list knows where it is.
  // Before that it builds and measures nothing, unless a caller asks for its cards: a window
  // being made would build cards only to let most of them go at its first show, and would
  // measure every entry at a width its first layout changes.
  const bool showing = isVisible() || (window()->isVisible() && isVisibleTo(window()));
  // A list hidden and shown again at the width it was laid out at keeps its places: whatever
  // changes its entries lays them out again.
  if (!showing && !build_unshown_) return;
  const int width = card_width();
  pass_now_.reset();
  // A list scrolled out of sight (a column beside the board's view) places and builds nothing
  // until it comes back, unless an entry of it is asked for.
  const bool out_of_sight = showing && !must_build && _visible_part(viewport()).isEmpty();
  if (width != laid_width_ && !out_of_sight) _place_entries(width);
  const QRect seen = showing ? _visible_part(container_) : QRect(0, verticalScrollBar()->value(), width, 1);
  const bool nothing_seen = out_of_sight || seen.isEmpty();
  const int top = seen.top();
  const int bottom = seen.bottom();
  const int reach = showing ? std::max(MIN_REACH, bottom - top) : UNSHOWN_REACH;
  // Built within one reach of the visible part, let go beyond two: a little scrolling back and
  // forth builds nothing again.
  const auto within = [&](const Entry& e, int from, int to) {
    return !nothing_seen && e.y + e.height >= from && e.y <= to;
  };
  const QWidget* focused = _window_focus();
  // Every entry once the entries changed; else those that held a widget at the last pass and
  // those near the visible part (they stand in the order of their places): a pass costs what it
  // shows, not the length of the list.
  const bool every = visit_all_;
  std::vector<std::size_t> visit;
  if (!every) {
    visit = held_;
    if (!nothing_seen) {
      const auto first = std::partition_point(entries_.begin(), entries_.end(),
                                              [&](const Entry& e) { return e.y + e.height < top - 2 * reach; });
      for (auto it = first; it != entries_.end() && it->y <= bottom + 2 * reach; ++it)
        visit.push_back(static_cast<std::size_t>(it - entries_.begin()));
    }
    if (must_build && *must_build < entries_.size()) visit.push_back(*must_build);
    std::sort(visit.begin(), visit.end());
    visit.erase(std::unique(visit.begin(), visit.end()), visit.end());
  }
  std::vector<std::size_t> held;
  const std::size_t count = every ? entries_.size() : visit.size();
  for (std::size_t n = 0; n < count; ++n) {
    const std::size_t i = every ? n : visit[n];
    Entry& e = entries_[i];
    const bool near = within(e, top - reach, bottom + reach) || (must_build && *must_build == i);
    bool built = false;
    if (!e.widget && near) {
      built = true;
      if (e.kind == Entry::Kind::Card) {
        TaskCard* card = _make_card(e);
        e.widget = card;
        const int height = card->heightForWidth(width);
        _learn(e, width, height);
        if (height != e.height) {
          e.measured_width = -1;
          _lay_out_again(i);
        }
      } else {
        e.widget = _make_label(e);
      }
    }
    QWidget* w = e.widget.data();
    if (!w) continue;
    const bool kept = within(e, top - 2 * reach, bottom + 2 * reach) || (must_build && *must_build == i) ||
                      (focused && (focused == w || w->isAncestorOf(focused)));
    if (!kept && e.kind == Entry::Kind::Card) {
      _let_go(w);
      e.widget = nullptr;
      continue;
    }
    held.push_back(i);
    const QRect place(0, e.y, width, e.height);
    if (w->geometry() != place) w->setGeometry(place);
    if (built || w->isHidden()) {
      w->show();
      if (built && e.fade) anim::fade_in(w, FADE_MS);
    }
  }
  held_ = std::move(held);
  // A built card measured otherwise than its face: placed again with the card's own height.
  if (laid_width_ == -1 && !out_of_sight) {
    _sync_window(must_build);
    return;
  }
  // Only what a rendering built fades in; cards built later by scrolling just appear. A change
  // of the entries marks them, and has them visited.
  if (every)
    for (Entry& e : entries_) e.fade = false;
  else
    for (std::size_t i : visit) entries_[i].fade = false;
  visit_all_ = false;
}

void TaskListView::_watch_scrolling() {
  // A column as tall as its cards scrolls with an ancestor: that ancestor's scrolling moves the
  // visible part too.
  for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
    auto* area = qobject_cast<QAbstractScrollArea*>(w);
    if (!area) continue;
    // At once, not queued: a column coming into view shows its cards in the same frame.
    for (QScrollBar* bar : {area->verticalScrollBar(), area->horizontalScrollBar()})
      connect(bar, &QScrollBar::valueChanged, this, &TaskListView::_sync_now, Qt::UniqueConnection);
  }
}

void TaskListView::showEvent(QShowEvent* event) {
  views::TaskListViewBase::showEvent(event);
  _watch_scrolling();
  _schedule_sync();
}

void TaskListView::resizeEvent(QResizeEvent* event) {
  const bool nested = passing_;
  const QScopedValueRollback<bool> passing(passing_, true);
  views::TaskListViewBase::resizeEvent(event);
  if (nested) return _schedule_sync();
  guarded::run([this] { _sync_window(); });
}

int TaskListView::_index_of(const QWidget* widget) const {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    if (const auto* card = qobject_cast<const TaskCard*>(w)) {
      const auto it = index_.find(card->task().id);
      return it == index_.end() ? -1 : static_cast<int>(it->second);
    }
    if (w == this) break;
  }
  return -1;
}

void TaskListView::_reveal_index(std::size_t index) {
  _sync_window(index);
  const Entry& e = entries_[index];
  if (!e.widget) return;
  ensureWidgetVisible(e.widget, 0, 0);
  // A column as tall as its cards: the scrolling ancestor brings it into view.
  for (QWidget* w = parentWidget(); w; w = w->parentWidget())
    if (auto* area = qobject_cast<QScrollArea*>(w)) {
      area->ensureWidgetVisible(e.widget, 0, 0);
      break;
    }
  _sync_window(index);
}

TaskCard* TaskListView::_card_from(int from, int step) {
  for (int i = from; i >= 0 && i < static_cast<int>(entries_.size()); i += step) {
    if (entries_[static_cast<std::size_t>(i)].kind != Entry::Kind::Card) continue;
    // Building the card can fail; the key press must not end the program.
    guarded::run([this, i] { _reveal_index(static_cast<std::size_t>(i)); });
    if (auto* card = qobject_cast<TaskCard*>(entries_[static_cast<std::size_t>(i)].widget.data())) return card;
  }
  return nullptr;
}

bool TaskListView::_focus_card_from(int from, int step) {
  TaskCard* card = _card_from(from, step);
  if (!card) return false;
  const std::vector<QWidget*> stops = card->key_stops();
  (step > 0 ? stops.front() : stops.back())->setFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  return true;
}

bool TaskListView::focus_end_card(bool first) {
  if (rendering_) return false;
  _finish_pending();
  return first ? _focus_card_from(0, 1) : _focus_card_from(static_cast<int>(entries_.size()) - 1, -1);
}

QWidget* TaskListView::card_stop_from(int place) {
  if (rendering_ || place < 0) return nullptr;
  _finish_pending();
  TaskCard* card = _card_from(place, 1);
  if (!card) card = _card_from(std::min(place, static_cast<int>(entries_.size())) - 1, -1);
  return card ? card->key_stops().front() : nullptr;
}

QWidget* TaskListView::key_stop_of(const QString& item, int index) {
  if (rendering_) return nullptr;
  const std::string id = item.toStdString();
  TaskCard* card = nullptr;
  // Building the card can fail; handing the keyboard on must not.
  guarded::run([&] {
    card = reveal(id);
    // A task planned into a project: its first work session stands for it.
    for (std::size_t i = 0; !card && i < entries_.size(); ++i) {
      const Entry& e = entries_[i];
      if (e.kind == Entry::Kind::Card && e.task && e.task->parent_id == id) card = reveal(e.id);
    }
  });
  if (!card) return nullptr;
  const std::vector<QWidget*> stops = card->key_stops();
  return stops[static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(stops.size()) - 1))];
}

void TaskListView::take_tab_in() {
  takes_tab_in_ = true;
  setFocusPolicy(Qt::TabFocus);
  setProperty(focus_style::HANDS_ON, true);
}

bool TaskListView::focusNextPrevChild(bool next) {
  QWidget* focus = QApplication::focusWidget();
  const int at = rendering_ ? -1 : _index_of(focus);
  if (at >= 0) {
    // Within the card first: from its tick to its trash and back.
    if (auto* card = qobject_cast<TaskCard*>(entries_[static_cast<std::size_t>(at)].widget.data())) {
      const std::vector<QWidget*> stops = card->key_stops();
      const auto it = std::find(stops.begin(), stops.end(), focus);
      if (it != stops.end() && next && it + 1 != stops.end()) {
        it[1]->setFocus(Qt::TabFocusReason);
        return true;
      }
      if (it != stops.end() && !next && it != stops.begin()) {
        it[-1]->setFocus(Qt::BacktabFocusReason);
        return true;
      }
    }
    if (_focus_card_from(at + (next ? 1 : -1), next ? 1 : -1)) return true;
    if (takes_tab_in_) return key_focus::tab_on_from(this, next);
  }
  return views::TaskListViewBase::focusNextPrevChild(next);
}

void TaskListView::focusInEvent(QFocusEvent* event) {
  views::TaskListViewBase::focusInEvent(event);
  const bool tab = event->reason() == Qt::TabFocusReason, backtab = event->reason() == Qt::BacktabFocusReason;
  if (!takes_tab_in_ || (!tab && !backtab)) return;
  bool moved = false;
  guarded::run([&] { moved = focus_end_card(tab); });
  if (!moved) key_focus::tab_on_from(this, tab);
}

}  // namespace task_list
