/*
 * Runs and paints the rows of the sidebar's lists. Pointer moves set hover_row and start a 16 ms
 * timer, whose steps ease the hover and selection levels towards what the list shows now and stop
 * once both have settled. The delegate reads those levels at each paint, together with the
 * entrance, arrival, drop, menu and keyboard marks kept on the list. A dragged task marks the row
 * under it, and its drop on a row with an id goes out as a signal.
 */
#include "views/sidebar/genre_rail_rows.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHelpEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolTip>
#include <algorithm>
#include <cmath>
#include <set>

#include "look/anim.h"
#include "look/glass_paint.h"
#include "look/theme.h"
#include "shell/guarded_connect.h"
#include "views/sidebar/genre_rail_paint.h"
#include "views/tasks/task_list_view.h"
#include "widgets/key_focus.h"
#include "widgets/plain.h"

namespace genre_rail {

GenreList::GenreList(QWidget* parent) : QListWidget(parent) {
  // Without tracking, moves arrive only while a button is held, and hover_row would not follow the
  // pointer.
  setMouseTracking(true);
  viewport()->setAttribute(Qt::WA_Hover, true);
  glide_ = new QTimer(this);
  glide_->setInterval(16);
  guarded::guarded_connect(glide_, &QTimer::timeout, this, [this] { _step(); });
  key_focus::wear_ring(this);
}

void GenreList::focusInEvent(QFocusEvent* event) {
  // Passes over the item view's own handler, which can make a row current when none is: a change
  // of current row opens a list here.
  QAbstractScrollArea::focusInEvent(event);
  viewport()->update();
}

// key_row is apart from the current row, so the arrows can move the ring without opening a list.
bool GenreList::key_ring(int row) const { return row == key_row && key_focus::ring_shown(this); }

// No such row answers nullopt, a row without an id an empty string; level and _targets treat the
// two alike.
std::optional<QString> GenreList::_key(int row) const {
  if (row < 0) return std::nullopt;
  const QListWidgetItem* it = item(row);
  if (!it) return std::nullopt;
  return it->data(ROLE_ID).toString();
}

// Levels are kept by list id, not by row, so they stay with their list when rows are rebuilt or
// moved. An id with no entry is at 0, and so is a row without an id, which therefore gets no wash
// and no eased pill.
double GenreList::level(int row, bool selected) const {
  const auto id = _key(row);
  if (!id || id->isEmpty()) return 0.0;
  const auto& levels = selected ? select_level : hover_level;
  const auto it = levels.find(*id);
  return it == levels.end() ? 0.0 : it->second;
}

// The timer stops itself once the levels settle, so a change of hover or selection must come
// through here to be eased.
void GenreList::kick() {
  if (!glide_->isActive()) glide_->start();
}

// Each map holds at most one id, at 1.0; an id left out is on its way to 0. The current row counts
// only while it is also selected.
std::pair<std::map<QString, double>, std::map<QString, double>> GenreList::_targets() const {
  std::map<QString, double> hover;
  std::map<QString, double> selection;
  if (const auto id = _key(hover_row); id && !id->isEmpty()) hover[*id] = 1.0;
  const int row = currentRow();
  if (row >= 0) {
    const QListWidgetItem* it = item(row);
    if (it && it->isSelected()) {
      const QString id = it->data(ROLE_ID).toString();
      if (!id.isEmpty()) selection[id] = 1.0;
    }
  }
  return {hover, selection};
}

// Each step covers a fixed share of the way left: a hover goes 0, 0.28, 0.48 and lands on 1 at the
// 15th step, about 240 ms; a selection takes 17.
void GenreList::_step() {
  bool moving = false;
  auto [hover_targets, select_targets] = _targets();
  const std::pair<std::map<QString, double>*, const std::map<QString, double>*> channels[] = {
      {&hover_level, &hover_targets}, {&select_level, &select_targets}};
  const double rates[] = {0.28, 0.24};
  for (int c = 0; c < 2; ++c) {
    auto& levels = *channels[c].first;
    const auto& targets = *channels[c].second;
    // An id just left stands only in the levels and one just entered only in the targets, so both
    // are gathered. The copy also lets the loop below erase from levels.
    std::set<QString> ids;
    for (const auto& [id, v] : levels) ids.insert(id);
    for (const auto& [id, v] : targets) ids.insert(id);
    for (const QString& id : ids) {
      const auto at = levels.find(id);
      const double cur = at == levels.end() ? 0.0 : at->second;
      const auto want = targets.find(id);
      const double tgt = want == targets.end() ? 0.0 : want->second;
      double next = cur + (tgt - cur) * rates[c];
      // Snapped when within 0.01, so that the ease ends and the timer can stop.
      if (std::abs(tgt - next) < 0.01) next = tgt;
      else moving = true;
      // A level back at 0 is dropped, so ids of lists that are gone do not pile up.
      if (next <= 0.0) levels.erase(id);
      else levels[id] = next;
    }
  }
  viewport()->update();
  if (!moving) glide_->stop();
}

int GenreList::row_at(const QPoint& pos) const {
  const QListWidgetItem* it = itemAt(pos);
  return it ? row(it) : -1;
}

void GenreList::mouseMoveEvent(QMouseEvent* event) {
  guarded::run([&] {
    const int r = row_at(event->position().toPoint());
    if (r != hover_row) {
      hover_row = r;
      kick();
    }
  });
  QListWidget::mouseMoveEvent(event);
}

void GenreList::leaveEvent(QEvent* event) {
  // No move follows once the pointer is outside, so the hover is let go here.
  if (hover_row != -1) {
    hover_row = -1;
    kick();
  }
  QListWidget::leaveEvent(event);
}

std::optional<QString> GenreList::_task_id(const QDropEvent* event) {
  return task_list::dragged_task_id(event->mimeData());
}

void GenreList::_set_drop_row(int r) {
  // Drag moves come in a stream; only a change of row repaints.
  if (r == drop_row) return;
  drop_row = r;
  viewport()->update();
}

int GenreList::_genre_row_at(const QDropEvent* event) const {
  const QListWidgetItem* it = itemAt(event->position().toPoint());
  // A row without an id cannot take a task, so it is not marked.
  if (!it || it->data(ROLE_ID).toString().isEmpty()) return -1;
  return row(it);
}

namespace {
bool is_task(const std::optional<QString>& id) { return id && !id->isEmpty(); }
}  // namespace

void GenreList::drag_over(QDragMoveEvent* event) {
  _set_drop_row(_genre_row_at(event));
  // Taken everywhere over the list, so the pointer does not flicker to "no drop" between rows.
  event->acceptProposedAction();
}

void GenreList::dragEnterEvent(QDragEnterEvent* event) {
  if (!is_task(_task_id(event))) return QListWidget::dragEnterEvent(event);
  drag_over(event);
}

void GenreList::dragMoveEvent(QDragMoveEvent* event) {
  if (!is_task(_task_id(event))) return QListWidget::dragMoveEvent(event);
  drag_over(event);
}

void GenreList::dragLeaveEvent(QDragLeaveEvent* event) {
  _set_drop_row(-1);
  QListWidget::dragLeaveEvent(event);
}

void GenreList::dropEvent(QDropEvent* event) {
  const auto task = _task_id(event);
  // Cleared before any return, so no way out leaves a row marked.
  _set_drop_row(-1);
  if (!is_task(task)) return QListWidget::dropEvent(event);
  const QListWidgetItem* it = itemAt(event->position().toPoint());
  const QString genre = it ? it->data(ROLE_ID).toString() : QString();
  if (genre.isEmpty()) {
    // The drag was accepted here too while it moved; only the drop itself is refused.
    event->ignore();
    return;
  }
  // Only reported: the receiver looks the task and the list up before it moves anything.
  emit task_dropped(*task, genre);
  event->acceptProposedAction();
}

// ---- RailDelegate ---------------------------------------------------------------------------

QSize RailDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  // The row's own hint wins, which is how an arrival grows its row from 1 px; without one, or at
  // height 0, the row is ROW_HEIGHT tall.
  const QVariant hint = index.data(Qt::SizeHintRole);
  const QSize size = hint.canConvert<QSize>() ? hint.toSize() : QSize();
  return QSize(option.rect.width(), size.height() > 0 ? size.height() : ROW_HEIGHT);
}

void RailDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const theme::ThemeTokens& t = theme::current_tokens();
  // Under any other parent the row is painted from its selected state alone, without easing or
  // marks.
  const auto* list = qobject_cast<const GenreList*>(parent());
  const int row = index.row();
  QPainter& p = *painter;
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r = QRectF(option.rect).adjusted(2, 1, -2, -1);

  double pop = 1.0;
  if (list)
    if (const auto it = list->pops.find(row); it != list->pops.end()) pop = it->second;
  // Comes before all drawing, so pill, dot, count and name fade and grow as one.
  begin_pop(p, r, pop);

  const bool selected = option.state.testFlag(QStyle::State_Selected);
  const bool drop = list && list->drop_row == row;
  const QColor accent(t.accent);
  double sel = selected ? 1.0 : 0.0;
  double hov = 0.0;
  if (list) {
    // The drop target wears the full pill at once, not eased, and with stronger alphas than a
    // selection.
    sel = drop ? 1.0 : list->level(row, true);
    hov = list->level(row, false);
  }
  // The name's colour switches rather than eases: on a fresh hover at the second step, when the
  // level passes 0.4.
  const bool brightened = hov > 0.4 || sel > 0.5;

  paint_pill(p, r, accent, sel, drop ? 0.3 : 0.24, drop ? 0.75 : 0.42);
  paint_wash(p, r, hov, sel);
  if (list && (list->menu_row == row || list->key_ring(row))) glass_paint::paint_focus_ring(p, r, PILL);

  const double dx = r.left() + 20.0;
  const double cy = r.center().y();
  const QString gid = index.data(ROLE_ID).toString();
  const QColor colour = list_color(index.data(ROLE_COLOR).toString(), accent);
  std::optional<double> arriving;
  if (list && list->arrival && !gid.isEmpty() && list->arrival->first == gid) arriving = list->arrival->second;
  if (arriving) {
    _paint_arrival(p, r, QPointF(dx, cy), colour, *arriving);
    // Set after the ripple and band, so it fades in only the dot, count and name: from p 0.15 to
    // 0.45, or 135 to 405 ms of the 900.
    p.setOpacity(std::clamp((*arriving - 0.15) / 0.3, 0.0, 1.0));
  }

  if (!gid.isEmpty()) {
    const double rad = 5.0 * (arriving ? anim::pop(*arriving) : 1.0);
    p.setPen(Qt::NoPen);
    if (selected) {
      QColor halo(colour);
      halo.setAlphaF(0.3f);
      p.setBrush(halo);
      p.drawEllipse(QRectF(dx - 8, cy - 8, 16, 16));
    }
    p.setBrush(colour);
    p.drawEllipse(QRectF(dx - rad, cy - rad, 2 * rad, 2 * rad));
  } else {
    // With no pill to show it, this row's selection is told by the accent on its glyph.
    paint_grid_glyph(p, QPointF(dx, cy), QColor(selected ? t.accent : t.text_muted));
  }

  paint_count(p, option.font, r, r.right() - 12.0, index.data(ROLE_COUNT).toLongLong(),
              QColor(selected ? t.text : t.text_dim));

  const NameRoom room = name_room(option, index);
  p.setFont(room.font);
  p.setPen(QColor(selected || brightened || drop ? t.text : t.text_muted));
  const QString name = p.fontMetrics().elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                  static_cast<int>(room.rect.width()));
  p.drawText(room.rect, Qt::AlignVCenter | Qt::AlignLeft, name);
  p.restore();
}

// Shared by paint and tip, so the tooltip judges the very cut that was painted. A 200 px row has
// its body from 2 to 198; with a count room of 22 the name runs from 40 to 164.
RailDelegate::NameRoom RailDelegate::name_room(const QStyleOptionViewItem& option, const QModelIndex& index) {
  const QRectF r = QRectF(option.rect).adjusted(2, 1, -2, -1);
  const bool selected = option.state.testFlag(QStyle::State_Selected);
  const double left = r.left() + 38.0;
  const double right = r.right() - 12.0 - count_room(option.font, index.data(ROLE_COUNT).toLongLong());
  return {sized(option.font, 15, selected ? QFont::DemiBold : QFont::Medium),
          QRectF(left, r.top(), right - left, r.height())};
}

// Empty when the name fits, which helpEvent takes as nothing to show.
QString RailDelegate::tip(const QStyleOptionViewItem& option, const QModelIndex& index, const QWidget* on) {
  const QString whole = index.data(Qt::DisplayRole).toString();
  const NameRoom room = name_room(option, index);
  const QString shown = QFontMetrics(room.font, on).elidedText(whole, Qt::ElideRight, int(room.rect.width()));
  return shown == whole ? QString() : plain::plain_tooltip(whole);
}

bool RailDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                             const QModelIndex& index) {
  if (event->type() != QEvent::ToolTip || !view) return QStyledItemDelegate::helpEvent(event, view, option, index);
  // A cut name shows whole in its tooltip, as a board column's cut name does. The view leaves the
  // selection out of the option it hands here; the chosen row's name is painted bolder.
  QStyleOptionViewItem row = option;
  if (view->selectionModel() && view->selectionModel()->isSelected(index)) row.state |= QStyle::State_Selected;
  if (const QString whole = index.isValid() ? tip(row, index, view->viewport()) : QString(); !whole.isEmpty()) {
    // Given the row's rectangle, the tooltip goes away when the pointer leaves the row.
    QToolTip::showText(event->globalPos(), whole, view->viewport(), option.rect);
    return true;
  }
  // Takes down a tooltip still up from another row when this name fits or no row is under the
  // pointer.
  QToolTip::hideText();
  event->ignore();
  return false;
}

}  // namespace genre_rail
