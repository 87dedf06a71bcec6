// Drawing one answer: the toolbar's texts, the minutes to go, the waiting row, a new grid of
// days and chips swapped in for the old one, and the slide or fade from the old view.
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "look/theme.h"
#include "rules/floor_division.h"
#include "rules/timefmt.h"
#include "views/calendar/calendar_chip.h"
#include "views/calendar/calendar_grid.h"
#include "views/calendar/calendar_view.h"
#include "shell/guarded_connect.h"
#include "views/tasks/card_drag.h"

using calendar_view::CalendarItem;

void CalendarView::retire(QWidget* widget) { card_drag::let_go(widget); }

void CalendarView::render(const corebridge::Json& data, const views::GenreMap& genres, const Notes& notes) {
  render(calendar_view::read_calendar_answer(data), genres, notes);
}

namespace {

// The notes of the tasks this answer may show on a chip, out of every task's.
CalendarView::Notes notes_of(const calendar_view::CalendarAnswer& answer, const CalendarView::Notes& all) {
  CalendarView::Notes out;
  const auto take = [&](const CalendarItem& item) {
    if (const auto it = all.find(item.id); it != all.end()) out.insert(*it);
  };
  const std::size_t per_day = answer.is_month() ? calendar_view::MONTH_CHIPS : SIZE_MAX;
  for (const auto& d : answer.days)
    for (std::size_t k = 0; k < std::min(per_day, d.items.size()); ++k) take(d.items[k]);
  for (const auto& item : answer.overdue) take(item);
  for (const auto& item : answer.undated) take(item);
  return out;
}

}  // namespace

void CalendarView::render(const calendar_view::CalendarAnswer& answer, const views::GenreMap& genres,
                          const std::optional<Notes>& notes) {
  second_lines_.clear();
  if (notes) notes_ = notes_of(answer, *notes);
  const bool month = answer.is_month();
  std::int64_t open = 0;
  if (month) {
    title_->setText(QString::fromStdString(timefmt::strftime(*answer.month, "%B %Y")));
    for (const auto& d : answer.days)
      if (d.in_month) open += d.minutes - d.done_minutes;
  } else {
    title_->setText(calendar_view::week_title(answer.days.front().day, answer.days.back().day));
    for (const auto& d : answer.days) open += d.minutes - d.done_minutes;
  }
  open_minutes_ = open;
  emit to_go_changed(static_cast<int>(std::clamp<std::int64_t>(open, INT32_MIN, INT32_MAX)));

  const std::int64_t count = answer.undated_count;
  note_->setText(count != 0 ? QStringLiteral("%1 task%2 without a date").arg(count).arg(count == 1 ? "" : "s")
                            : QString());
  note_->setVisible(count != 0);
  today_->setEnabled(!answer.in_view);
  set_switch_value(month ? calendar_view::MONTH : calendar_view::WEEK);

  // A list that is gone, or a colour that does not read, counts as no colour.
  ColorOf color_of = [genres](const CalendarItem& item) {
    if (item.genre_id)
      if (const auto g = genres.find(*item.genre_id); g != genres.end() && QColor(QString::fromStdString(g->second.color)).isValid())
        return QString::fromStdString(g->second.color);
    return theme::current_tokens().text_dim;
  };
  _render_overdue(answer.overdue, color_of, answer.undated);
  if (!answer.undated.empty()) note_->hide();

  std::int64_t busiest = 0;
  for (const auto& d : answer.days) busiest = std::max(busiest, d.minutes);
  const std::string cell_mode = month ? calendar_view::MONTH : calendar_view::WEEK;
  const std::optional<Transition> transition = std::exchange(transition_, std::nullopt);
  // The same days again (a refresh): the grid stays, each day keeping the chips of the tasks
  // that did not change. Only a move to other days builds a grid and plays the transition.
  if (!transition && _shows_days(answer, cell_mode)) {
    for (std::size_t i = 0; i < answer.days.size(); ++i) {
      DayCell* cell = grid_->cells()[i];
      cell->set_info(answer.days[i], busiest);
      _fill_cell(cell, answer.days[i], month, color_of);
    }
    return;
  }

  QStringList labels;
  for (std::size_t i = 0; i < std::min<std::size_t>(7, answer.days.size()); ++i)
    labels << QString::fromStdString(answer.days[i].label);
  const int rows = static_cast<int>(answer.days.size() / 7);
  auto* grid = new CalendarGrid(labels, rows);
  for (std::size_t i = 0; i < answer.days.size(); ++i) {
    const calendar_view::CalendarDay& d = answer.days[i];
    auto* cell = new DayCell(d, cell_mode, busiest);
    connect(cell, &DayCell::dropped, this, &CalendarView::move_to_day);
    connect(cell, &DayCell::add_requested, this, &CalendarView::add_on_day);
    connect(cell, &DayCell::open_week, this, &CalendarView::show_week_of);
    _fill_cell(cell, d, month, color_of);
    grid->add(cell, static_cast<int>(i));
  }
  grid->setMinimumHeight(month ? 84 * rows + 28 : 360);

  QPixmap before;
  const bool animate = transition && grid_ && isVisible();
  if (animate) before = scroll_->viewport()->grab();
  // The old grid may hold the cell handling this very click or drop, or the chip whose menu or
  // drag loop runs: it goes only once that is over.
  retire(scroll_->takeWidget());
  grid_ = grid;
  scroll_->setWidget(grid);
  _sync_bands();
  if (animate) _animate_in(before, *transition);
}

bool CalendarView::_shows_days(const calendar_view::CalendarAnswer& answer, const std::string& cell_mode) const {
  if (!grid_ || grid_->cells().size() != answer.days.size()) return false;
  for (std::size_t i = 0; i < answer.days.size(); ++i) {
    const DayCell* cell = grid_->cells()[i];
    if (cell->day() != answer.days[i].day || cell->mode() != cell_mode || cell->info().label != answer.days[i].label)
      return false;
  }
  return true;
}

void CalendarView::_fill_cell(DayCell* cell, const calendar_view::CalendarDay& day, bool month, const ColorOf& color_of) {
  if (!month) {
    _fill_week(cell, day, color_of);
    return;
  }
  const std::size_t shown = month ? std::min<std::size_t>(day.items.size(), calendar_view::MONTH_CHIPS) : day.items.size();
  const std::vector<TaskChip*> before = cell->cards();
  std::unordered_map<std::string_view, TaskChip*> by_id;
  by_id.reserve(before.size());
  for (TaskChip* chip : before) by_id.emplace(chip->item().id, chip);
  std::vector<TaskChip*> cards;
  cards.reserve(shown);
  std::unordered_set<TaskChip*> kept;
  for (std::size_t k = 0; k < shown; ++k) {
    const CalendarItem& item = day.items[k];
    const QString color = color_of(item);
    const TaskChipOptions options = _chip_options(item, month);
    const auto old = by_id.find(item.id);
    if (old != by_id.end() && old->second->shows(item, color, options)) {
      cards.push_back(old->second);
      kept.insert(old->second);
      by_id.erase(old);
    } else {
      cards.push_back(_make_chip(item, color, options));
    }
  }
  cell->set_cards(cards, month && day.items.size() > shown ? static_cast<int>(day.items.size() - shown) : 0);
  for (TaskChip* chip : before)
    if (!kept.count(chip)) retire(chip);
}

void CalendarView::_fill_week(DayCell* cell, const calendar_view::CalendarDay& day, const ColorOf& color_of) {
  std::unordered_map<std::string_view, const DayCell::WeekCard*> before;
  before.reserve(cell->week_cards().size());
  for (const DayCell::WeekCard& card : cell->week_cards()) before.emplace(card.item.id, &card);
  std::vector<DayCell::WeekCard> cards;
  cards.reserve(day.items.size());
  std::unordered_set<TaskChip*> kept;
  for (const CalendarItem& item : day.items) {
    DayCell::WeekCard card{item, color_of(item), _chip_options(item, false), nullptr, nullptr};
    if (const auto old = before.find(item.id); old != before.end()) {
      const DayCell::WeekCard& was = *old->second;
      const bool same = was.chip ? was.chip->shows(item, card.color, card.options)
                                 : was.item == item && was.color == card.color && was.options.notes == card.options.notes;
      if (same) {
        card.chip = was.chip;
        card.size = was.size;
        card.size->set_notes_open(card.options.expanded);
        if (card.chip) kept.insert(card.chip);
      }
    }
    if (!card.size) {
      // A week repeats its second lines (when, and how long): each is written once.
      const MetaKey key{item.is_session, item.session_day, item.time, item.minutes};
      auto meta = second_lines_.find(key);
      if (meta == second_lines_.end()) meta = second_lines_.emplace(key, calendar_view::week_meta(item)).first;
      card.size = std::make_shared<WeekCardSize>(item, card.options, meta->second);
    }
    cards.push_back(std::move(card));
  }
  for (const DayCell::WeekCard& card : cell->week_cards())
    if (card.chip && !kept.count(card.chip)) retire(card.chip);
  _place_band(cell);
  cell->set_week_cards(std::move(cards),
                       [this](const DayCell::WeekCard& card) { return _make_chip(card.item, card.color, card.options); });
}

void CalendarView::_place_band(DayCell* cell) {
  // A day laid out knows where it sits in the grid; one not yet takes the grid's top.
  const int top = scroll_->verticalScrollBar()->value() - cell->y();
  cell->set_band(top, top + scroll_->viewport()->height());
}

void CalendarView::_sync_bands() {
  if (!grid_ || grid_->rows() != 1) return;
  for (DayCell* cell : grid_->cells()) _place_band(cell);
}

void CalendarView::_animate_in(const QPixmap& before, const Transition& transition) {
  const auto& [kind, direction] = transition;
  QWidget* viewport = scroll_->viewport();
  auto* ghost = new QLabel(viewport);
  ghost->setPixmap(before);
  ghost->setGeometry(QRect(QPoint(0, 0), viewport->size()));
  ghost->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* ghost_fx = new QGraphicsOpacityEffect(ghost);
  ghost->setGraphicsEffect(ghost_fx);
  ghost->show();
  ghost->raise();
  const bool slide = kind == QLatin1String("slide");
  const int duration = slide ? 200 : 170;
  const int shift = slide ? 56 * direction : 0;
  auto* out = new QVariantAnimation(this);
  out->setStartValue(0.0);
  out->setEndValue(1.0);
  out->setDuration(duration);
  out->setEasingCurve(QEasingCurve::OutCubic);
  const QPointer<QLabel> held(ghost);
  const QPointer<QGraphicsOpacityEffect> held_fx(ghost_fx);
  connect(out, &QVariantAnimation::valueChanged, this, [held, held_fx, shift](const QVariant& value) {
    if (!held || !held_fx) return;
    const double p = value.toDouble();
    held_fx->setOpacity(1.0 - p);
    held->move(static_cast<int>(std::trunc(-shift * p)), 0);
  });
  connect(out, &QVariantAnimation::finished, this, [held] {
    if (held) held->deleteLater();
  });
  ghost_ = ghost;
  ghost_anim_ = out;
  out->start(QAbstractAnimation::DeleteWhenStopped);

  const QPointer<CalendarGrid> grid(grid_);
  auto* fx = new QGraphicsOpacityEffect(grid_);
  grid_->setGraphicsEffect(fx);
  auto* fade = new QPropertyAnimation(fx, "opacity", grid_);
  fade->setStartValue(0.0);
  fade->setEndValue(1.0);
  fade->setDuration(duration + 40);
  fade->setEasingCurve(QEasingCurve::OutCubic);
  const QPointer<QGraphicsOpacityEffect> held_grid_fx(fx);
  connect(fade, &QPropertyAnimation::finished, this, [grid, held_grid_fx] {
    if (grid && held_grid_fx && grid->graphicsEffect() == held_grid_fx) grid->setGraphicsEffect(nullptr);
  });
  fade->start(QAbstractAnimation::DeleteWhenStopped);
}

// ---- The waiting row ------------------------------------------------------------------------

QLabel* CalendarView::waiting_label(const QString& text, const char* name, QWidget* parent) const {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setObjectName(QString::fromLatin1(name));
  label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  return label;
}

void CalendarView::_empty_waiting() {
  while (QLayoutItem* item = overdue_layout_->takeAt(0)) delete item;
  retire(std::exchange(waiting_text_, nullptr));
  retire(std::exchange(waiting_more_, nullptr));
  for (TaskChip* chip : std::exchange(waiting_chips_, {})) retire(chip);
}

void CalendarView::_render_overdue(const std::vector<CalendarItem>& overdue, ColorOf color_of,
                                   const std::vector<CalendarItem>& undated) {
  std::vector<CalendarItem> waiting = overdue;
  waiting.insert(waiting.end(), undated.begin(), undated.end());
  overdue_row_->setVisible(!waiting.empty());
  if (waiting.empty()) {
    _empty_waiting();
    waiting_.clear();
    return;
  }
  QStringList parts;
  if (!overdue.empty()) parts << QStringLiteral("%1 overdue").arg(overdue.size());
  if (!undated.empty()) parts << QStringLiteral("%1 without a date").arg(undated.size());
  // Chips already built for a waiting task that did not change stay, wherever it now waits.
  std::unordered_map<std::string_view, TaskChip*> by_id;
  for (TaskChip* chip : waiting_chips_)
    if (chip) by_id.emplace(chip->item().id, chip);
  std::vector<TaskChip*> chips(waiting.size(), nullptr);
  std::unordered_set<TaskChip*> kept;
  for (std::size_t i = 0; i < waiting.size(); ++i) {
    const auto old = by_id.find(waiting[i].id);
    if (old == by_id.end() || !old->second->shows(waiting[i], color_of(waiting[i]), _chip_options(waiting[i], true)))
      continue;
    chips[i] = old->second;
    kept.insert(old->second);
    by_id.erase(old);
  }
  for (TaskChip* chip : waiting_chips_)
    if (chip && !kept.count(chip)) retire(chip);
  waiting_chips_ = std::move(chips);
  waiting_ = std::move(waiting);
  waiting_label_ = parts.join(QStringLiteral(" \u00B7 ")) + QStringLiteral(" \u00B7 drag onto a day");
  waiting_overdue_ = !overdue.empty();
  waiting_color_of_ = std::move(color_of);
  waiting_shown_ = -1;
  _fill_waiting();
}

int CalendarView::_waiting_fit(int label_width, int more_width) const {
  const int spacing = overdue_layout_->spacing();
  int room = overdue_row_->width() - label_width - spacing;
  const auto n = static_cast<std::int64_t>(waiting_.size());
  if (n * (WAITING_CHIP + spacing) <= room) return static_cast<int>(n);
  room -= more_width + spacing;
  const std::int64_t fit = floor_division::floor_div(room, WAITING_CHIP + spacing);
  return static_cast<int>(std::clamp<std::int64_t>(fit, 0, n));
}

void CalendarView::_fill_waiting() {
  const char* name = waiting_overdue_ ? "calendarOverdue" : "calendarWaiting";
  // Measured in the look they will have in the row, by two hidden labels kept for it.
  if (measure_label_->objectName() != QLatin1String(name)) {
    measure_label_->setObjectName(QString::fromLatin1(name));
    measure_label_->style()->unpolish(measure_label_);
    measure_label_->style()->polish(measure_label_);
  }
  measure_label_->setText(waiting_label_);
  measure_more_->setText(QStringLiteral("+%1 more").arg(waiting_.size()));
  measure_label_->ensurePolished();
  measure_more_->ensurePolished();
  const int shown = _waiting_fit(measure_label_->sizeHint().width(), measure_more_->sizeHint().width());
  if (shown == waiting_shown_ && overdue_layout_->count() > 0) return;
  waiting_shown_ = shown;
  // The widgets stay; only the row's layout is made again.
  while (QLayoutItem* item = overdue_layout_->takeAt(0)) delete item;
  if (waiting_text_ && waiting_text_->objectName() != QLatin1String(name)) retire(std::exchange(waiting_text_, nullptr));
  if (!waiting_text_) waiting_text_ = waiting_label(waiting_label_, name, overdue_row_);
  else waiting_text_->setText(waiting_label_);
  overdue_layout_->addWidget(waiting_text_);
  for (std::size_t i = 0; i < waiting_chips_.size(); ++i) {
    TaskChip*& chip = waiting_chips_[i];
    if (static_cast<int>(i) >= shown) {
      // Past the fit: hidden, kept for a wider row.
      if (chip) chip->hide();
      continue;
    }
    if (!chip) {
      const CalendarItem& item = waiting_[i];
      chip = _chip(item, waiting_color_of_(item), true);
      chip->setFixedWidth(WAITING_CHIP);
    }
    overdue_layout_->addWidget(chip);
    // Shown again after a narrower fit hid it (with the row, when the row is hidden).
    if (chip->isHidden()) chip->show();
    // A chip built when the row grew, or made again for a task brought back, would join Tab's
    // road at the window's end, after the grid: the road walks the row's chips in the order
    // they stand, from the toolbar's last stop (the row itself takes no focus, and Qt orders
    // nothing after a widget that takes none).
    QWidget::setTabOrder(i == 0 ? static_cast<QWidget*>(next_) : waiting_chips_[i - 1]->check(), chip->check());
  }
  const int rest = static_cast<int>(waiting_.size()) - shown;
  if (rest > 0) {
    // Plain text, no stop: it does nothing, so Tab goes from the last chip shown to the grid. A
    // screen reader still learns which tasks it stands for.
    if (!waiting_more_) waiting_more_ = waiting_label(QString(), "calendarNote", overdue_row_);
    waiting_more_->setText(QStringLiteral("+%1 more").arg(rest));
    QStringList left_out;
    for (std::size_t i = static_cast<std::size_t>(shown); i < waiting_.size(); ++i)
      left_out << QString::fromStdString(waiting_[i].title);
    waiting_more_->setAccessibleName(QStringLiteral("%1 more waiting tasks").arg(rest));
    waiting_more_->setAccessibleDescription(left_out.join(QStringLiteral(", ")));
    overdue_layout_->addWidget(waiting_more_);
    if (waiting_more_->isHidden()) waiting_more_->show();
  } else if (waiting_more_) {
    waiting_more_->hide();
  }
  overdue_layout_->addStretch(1);
}

bool CalendarView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == overdue_row_ && event->type() == QEvent::Resize && !waiting_.empty())
    guarded::run([this] { _fill_waiting(); });
  if (scroll_ && watched == scroll_->viewport() && event->type() == QEvent::Resize) guarded::run([this] { _sync_bands(); });
  return views::CalendarViewBase::eventFilter(watched, event);
}
