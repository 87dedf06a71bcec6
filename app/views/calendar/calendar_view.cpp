// The page's construction, its modes and navigation, its lookups, its look, and its chips with
// the week card's notes and the month chip's peek.
#include "views/calendar/calendar_view.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "look/theme.h"
#include "rules/timefmt.h"
#include "shell/guarded_connect.h"
#include "views/calendar/calendar_chip.h"
#include "views/calendar/calendar_grid.h"
#include "views/calendar/task_peek.h"
#include "widgets/key_focus.h"

using calendar_view::MONTH;
using calendar_view::WEEK;

namespace {

views::Day today_local() { return date::year_month_day(date::floor<date::days>(timefmt::now_local().wall)); }

}  // namespace

CalendarView::CalendarView(QWidget* parent) : views::CalendarViewBase(parent) {
  mode = WEEK;
  setFocusPolicy(Qt::ClickFocus);
  // The page holds the keyboard its keys brought (Left and Right step it): ringed then, as
  // Insights is, just outside its edge, where its title and arrows stand.
  key_focus::ring_over(this, {.radius = 16.0, .outset = 4, .inside = false});
  for (const auto& [key, direction] : {std::pair{Qt::Key_Left, -1}, std::pair{Qt::Key_Right, 1}}) {
    auto* action = new QAction(this);
    action->setShortcut(QKeySequence(key));
    guarded::guarded_connect(action, &QAction::triggered, this, [this, d = direction] { step(d); });
    addAction(action);
  }
  anchor = today_local();
  relay_ = new CardRelay(this);
  connect(relay_, &CardRelay::toggled, this, &CalendarView::toggled);
  connect(relay_, &CardRelay::edit_requested, this, &CalendarView::edit_requested);
  connect(relay_, &CardRelay::delete_requested, this, &CalendarView::delete_requested);

  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(0, 0, 0, 0);
  page->setSpacing(8);
  auto* toolbar = new QHBoxLayout;
  toolbar->setSpacing(10);
  // Clear of the page's ring, which runs just outside the page's edge: the title's first letter
  // and the › button would touch it there and in its corners.
  toolbar->setContentsMargins(TOOLBAR_INSET, TOOLBAR_INSET, TOOLBAR_INSET, 0);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(1);
  title_ = new QLabel(this);
  title_->setObjectName(QStringLiteral("calendarTitle"));
  note_ = new QLabel(this);
  note_->setObjectName(QStringLiteral("calendarNote"));
  titles->addWidget(title_);
  titles->addWidget(note_);
  toolbar->addLayout(titles, 1);
  switch_ = new calendar_view::Segmented({{WEEK, QStringLiteral("Week")}, {MONTH, QStringLiteral("Month")}}, this);
  guarded::guarded_connect(switch_, &calendar_view::Segmented::changed, this,
                           [this](const QString& m) { set_mode(m.toStdString()); });
  toolbar->addWidget(switch_, 0, Qt::AlignVCenter);
  toolbar->addSpacing(8);
  prev_ = new QPushButton(QStringLiteral("\u2039"), this);
  prev_->setObjectName(QStringLiteral("calendarArrow"));
  today_ = new QPushButton(QStringLiteral("Today"), this);
  today_->setObjectName(QStringLiteral("calendarToday"));
  next_ = new QPushButton(QStringLiteral("\u203A"), this);
  next_->setObjectName(QStringLiteral("calendarArrow"));
  guarded::guarded_connect(prev_, &QPushButton::clicked, this, [this] { step(-1); });
  guarded::guarded_connect(today_, &QPushButton::clicked, this, [this] { go_today(); });
  guarded::guarded_connect(next_, &QPushButton::clicked, this, [this] { step(1); });
  for (QPushButton* b : {prev_, today_, next_}) {
    b->setCursor(Qt::PointingHandCursor);
    toolbar->addWidget(b, 0, Qt::AlignVCenter);
  }
  page->addLayout(toolbar);

  overdue_row_ = new QWidget(this);
  overdue_layout_ = new QHBoxLayout(overdue_row_);
  overdue_layout_->setContentsMargins(0, 0, 0, 0);
  overdue_layout_->setSpacing(6);
  // The row fits its chips to the width it is given: the chips' fixed widths must not hold the
  // page (and the window) wider, or a narrower window could never refit them.
  overdue_layout_->setSizeConstraint(QLayout::SetNoConstraint);
  overdue_row_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  page->addWidget(overdue_row_, 0);
  overdue_row_->installEventFilter(this);
  measure_label_ = waiting_label(QString(), "calendarWaiting", overdue_row_);
  measure_more_ = waiting_label(QString(), "calendarNote", overdue_row_);
  measure_label_->hide();
  measure_more_->hide();

  // The window's sheet makes scroll areas transparent and frameless: no sheet here, so the
  // chips and days inside restyle under no ancestor of the page.
  scroll_ = new QScrollArea(this);
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->viewport()->setAutoFillBackground(false);
  page->addWidget(scroll_, 1);
  // A week's days make their chips as they come into view.
  guarded::guarded_connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { _sync_bands(); });
  scroll_->viewport()->installEventFilter(this);
  _update_tooltips();
  _style();
}

void CalendarView::_update_tooltips() {
  const QString unit = mode == WEEK ? QStringLiteral("week") : QStringLiteral("month");
  prev_->setAccessibleName(QStringLiteral("Previous ") + unit);
  next_->setAccessibleName(QStringLiteral("Next ") + unit);
}

void CalendarView::set_switch_value(const std::string& m) { switch_->set_value(QString::fromStdString(m)); }

void CalendarView::set_mode(const std::string& m) {
  if (m != WEEK && m != MONTH) return;
  set_switch_value(m);
  if (m == mode) return;
  const key_focus::Opener opener;
  const std::optional<views::Day> keyed = _keyboard_day();
  mode = m;
  _update_tooltips();
  transition_ = Transition{QStringLiteral("fade"), 0};
  emit mode_changed(QString::fromStdString(mode));
  emit view_changed();
  if (keyed) _keyboard_to_day(opener, *keyed);
}

std::optional<views::Day> CalendarView::_keyboard_day() const {
  for (QWidget* w = QApplication::focusWidget(); w && w != this; w = w->parentWidget())
    if (auto* cell = qobject_cast<DayCell*>(w); cell && isAncestorOf(cell)) return cell->day();
  return std::nullopt;
}

void CalendarView::_keyboard_to_day(const key_focus::Opener& opener, const views::Day& day) {
  opener.give_back_later(this, [view = QPointer<CalendarView>(this), day]() -> QWidget* {
    if (!view) return nullptr;
    if (auto* cell = dynamic_cast<DayCell*>(view->cell_for(day)); cell && cell->isVisible()) {
      QWidget* add = cell->add_button();
      if (add && add->isVisible()) return add;
      if (cell->number_button() && cell->number_button()->isVisible()) return cell->number_button();
    }
    return view->mode_switch()->isVisible() ? view->mode_switch() : nullptr;
  });
}

void CalendarView::step(int direction) {
  transition_ = Transition{QStringLiteral("slide"), direction};
  if (mode == WEEK) {
    anchor = date::year_month_day(date::sys_days(anchor) + date::days(7 * direction));
  } else {
    const views::Day target = calendar_view::add_months(anchor, direction);
    const views::Day today = today_local();
    anchor = target.year() == today.year() && target.month() == today.month() ? today : target;
  }
  emit view_changed();
}

void CalendarView::go_today() {
  const views::Day today = today_local();
  if (today == anchor) transition_.reset();
  else transition_ = Transition{QStringLiteral("slide"), date::sys_days(today) > date::sys_days(anchor) ? 1 : -1};
  anchor = today;
  emit view_changed();
}

void CalendarView::show_week_of(const views::Day& day) {
  const key_focus::Opener opener;
  const bool keyboard_here = opener.widget() && isAncestorOf(opener.widget());
  transition_ = Transition{QStringLiteral("fade"), 0};
  anchor = day;
  if (mode != WEEK) {
    mode = WEEK;
    set_switch_value(WEEK);
    _update_tooltips();
    emit mode_changed(QString::fromLatin1(WEEK));
  }
  emit view_changed();
  // The month's day is gone with the month: the keyboard goes on to that day in the week.
  if (keyboard_here) _keyboard_to_day(opener, day);
}

const std::vector<DayCell*>& CalendarView::cells() const {
  static const std::vector<DayCell*> none;
  return grid_ ? grid_->cells() : none;
}

views::DayCellBase* CalendarView::cell_for(const views::Day& day) {
  for (DayCell* cell : cells())
    if (cell->day() == day) return cell;
  return nullptr;
}

TaskChip* CalendarView::card_for(const QString& task_id) const {
  for (DayCell* cell : cells())
    for (TaskChip* chip : cell->cards())
      if (chip->task_id() == task_id) return chip;
  return nullptr;
}

void CalendarView::apply_theme() { _style(); }

void CalendarView::_style() {
  // The toolbar's and the waiting row's looks are rules of the window's sheet, by object name;
  // the chips and days paint themselves from the tokens at each paint. A restyle repaints.
  update();
}

TaskChipOptions CalendarView::_chip_options(const calendar_view::CalendarItem& item, bool compact) const {
  const auto note = notes_.find(item.id);
  TaskChipOptions options;
  options.compact = compact;
  options.notes = note == notes_.end() ? QString() : QString::fromStdString(note->second);
  options.expanded = expanded_.count(item.id) > 0;
  return options;
}

TaskChip* CalendarView::_chip(const calendar_view::CalendarItem& item, const QString& color, bool compact) {
  return _make_chip(item, color, _chip_options(item, compact));
}

TaskChip* CalendarView::_make_chip(const calendar_view::CalendarItem& item, const QString& color,
                                   const TaskChipOptions& options) {
  auto* chip = new TaskChip(item, color, options);
  chip->set_relay(relay_);
  const QPointer<TaskChip> held(chip);
  guarded::guarded_connect(chip, &TaskChip::clicked, this, [this, held] {
    if (held) _on_chip_clicked(held);
  });
  connect(chip, &TaskChip::toggled, this, &CalendarView::toggled);
  connect(chip, &TaskChip::edit_requested, this, &CalendarView::edit_requested);
  connect(chip, &TaskChip::delete_requested, this, &CalendarView::delete_requested);
  return chip;
}

void CalendarView::_on_chip_clicked(TaskChip* chip) {
  if (chip->has_notes_label()) {
    const std::string id = chip->task_id().toStdString();
    if (chip->toggle_notes()) expanded_.insert(id);
    else expanded_.erase(id);
    return;
  }
  const auto note = notes_.find(chip->task_id().toStdString());
  // Parentless: a window of its own. The QPointer forgets it when it goes; a newer one stays.
  auto* peek = new TaskPeek(chip, note == notes_.end() ? QString() : QString::fromStdString(note->second));
  peek_ = peek;
  peek->show_under(chip);
}
