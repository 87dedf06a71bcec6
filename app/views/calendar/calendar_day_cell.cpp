/*
 * Reads one calendar day from its record, then builds, lays out and paints it as a cell. The
 * cell's column keeps its header items in front, and set_cards or set_week_cards replaces what
 * comes after them. In a week, a new card list, band or width leads to _sync_week, which decides
 * which cards have a chip, and _lay_week then rebuilds the column with a CardRun in place of
 * neighbouring cards without one. Hover, drag and pulse only change flags or the glow that
 * paintEvent reads, while clicks and drops leave as signals carrying the day.
 */
#include "views/calendar/calendar_day_cell.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPainter>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>

#include "library_core.hpp"
#include "look/anim.h"
#include "look/glass_paint.h"
#include "look/theme.h"
#include "rules/timefmt.h"
#include "views/calendar/calendar_chip.h"
#include "views/tasks/card_drag.h"
#include "views/tasks/task_list_view.h"
#include "widgets/controls.h"
#include "widgets/key_focus.h"

namespace calendar_view {

using corebridge::Json;

namespace {

// Serves both as the header layout's spacing and as the gap in header_need, so the width that is
// asked for matches the width that is laid out.
constexpr int HEADER_SPACING = 6;
// The least reach beyond the band on screen within which a week's chips are made.
constexpr int MIN_REACH = 200;
// A day not laid out yet knows no band: it makes the chips a tall screen would show.
constexpr int UNSHOWN_BAND = 1200;
// A week's chip laid out as a chip in a column is at least this tall.
constexpr int CHIP_MIN_HEIGHT = 36;
constexpr int WEEK_NUMBER = 28;
constexpr int MONTH_NUMBER = 24;
constexpr int ADD_SIZE = 22;
// px before "+N more"; after it, MORE_RING_ROOM keeps the ring off the text.
constexpr int MORE_PAD = 10;
// px kept after "+N more" for the keyboard's ring round it: the ring's line and a clear gap,
// since a glyph's edge ("e") sits on the text's own.
constexpr int MORE_RING_ROOM = 7;

// Since this never returns, callers may use the checked iterator on the very next line without an
// else. A missing field reads: calendar day 'minutes' is missing.
[[noreturn]] void refuse(const char* field, const std::string& why) {
  throw orvane_core::ValueError(ORVANE_ERR_VALUE, std::string("calendar day '") + field + "' " + why);
}

// Takes loose values for a flag: null, 0, 0.0, an empty string, an empty list and an empty record
// are false, and the rest is true. Text has a test of its own, so "" is false whatever the value's
// own empty() says about strings.
bool truth(const Json& v) {
  if (v.is_boolean()) return v.get<bool>();
  if (v.is_null()) return false;
  if (v.is_number()) return v.get<double>() != 0.0;
  return !v.empty() && !(v.is_string() && v.get_ref<const std::string&>().empty());
}

// A missing key counts as 0 here, so a caller that needs the field must look for it first, as
// read_day does. A null, a string or a fraction such as 7.5 is refused, not rounded.
std::int64_t minutes_of(const Json& record, const char* key) {
  const auto it = record.find(key);
  if (it == record.end()) return 0;
  if (!it->is_number_integer() && !it->is_number_unsigned()) refuse(key, "must be an integer, not " + it->dump());
  return it->get<std::int64_t>();
}

// Copies field by field so that the list of items is never copied. A field added to CalendarDay
// has to be added here too, or the cell will hold its default value.
CalendarDay without_items(const CalendarDay& info) {
  CalendarDay d;
  d.day = info.day;
  d.label = info.label;
  d.is_today = info.is_today;
  d.in_month = info.in_month;
  d.minutes = info.minutes;
  d.done_minutes = info.done_minutes;
  return d;
}

QFont sized(const QFont& base, int px, QFont::Weight weight) {
  QFont f = base;
  f.setPixelSize(px);
  f.setWeight(weight);
  return f;
}

// A run of a week's cards without chips, standing in the column for them: as tall as they and the
// spaces between them, at any width, as the chips would be laid out.
class CardRun : public QLayoutItem {
 public:
  // The sizes are borrowed from the week cards, which must outlive the run. The list is never
  // empty, because _lay_week makes no run without cards, so the count of spaces between them is at
  // least 0.
  CardRun(std::vector<const WeekCardSize*> sizes, int spacing) : sizes_(std::move(sizes)), spacing_(spacing) {}

  // Only a hint (the layout asks heightForWidth at the real width): a run stands only where the
  // day is taller than a screen, so nothing is measured at a width the cards are not shown at.
  QSize sizeHint() const override { return minimumSize(); }
  // Three cards with a spacing of 6 give 3 * 36 + 2 * 6 = 120. The width is 0, so a run never
  // widens the column.
  QSize minimumSize() const override {
    const int n = static_cast<int>(sizes_.size());
    return {0, n * CHIP_MIN_HEIGHT + (n - 1) * spacing_};
  }
  QSize maximumSize() const override { return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX}; }
  Qt::Orientations expandingDirections() const override { return {}; }
  // A box layout leaves empty items out, which would let the chips below close up over the cards
  // that the run stands for.
  bool isEmpty() const override { return false; }
  void setGeometry(const QRect& rect) override { rect_ = rect; }
  QRect geometry() const override { return rect_; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override {
    // The layout may ask for the same width many times in one pass, so the sum is kept for the
    // last width asked. The starting width of -1 matches no real one, which makes the first call
    // measure.
    if (width != width_) {
      int h = (static_cast<int>(sizes_.size()) - 1) * spacing_;
      for (const WeekCardSize* size : sizes_) h += std::max(CHIP_MIN_HEIGHT, size->height_for_width(width));
      width_ = width;
      height_ = h;
    }
    return height_;
  }

 private:
  std::vector<const WeekCardSize*> sizes_;
  int spacing_;
  QRect rect_;
  mutable int width_ = -1;
  mutable int height_ = 0;
};

}  // namespace

// Checks the fields one after another and throws at the first that fails, so a caller gets either
// a whole day or none. What read_item throws for an item passes through as it is.
CalendarDay read_day(const Json& record) {
  if (!record.is_object()) throw orvane_core::TypeError(ORVANE_ERR_TYPE, "calendar day must be a record");
  CalendarDay d;
  const auto day = record.find("day");
  if (day == record.end() || !day->is_string() || day->get_ref<const std::string&>().size() != 10)
    refuse("day", "must be an ISO date");
  // The length was checked first, so only text of ten characters gets here. Text that is no real
  // date is quoted in the message, while a wrong type or length is not.
  const auto parsed = iso_date(day->get_ref<const std::string&>());
  if (!parsed) refuse("day", "must be an ISO date, not " + day->dump());
  d.day = *parsed;
  const auto today = record.find("is_today");
  if (today == record.end()) refuse("is_today", "is missing");
  d.is_today = truth(*today);
  const auto label = record.find("label");
  if (label == record.end() || !label->is_string()) refuse("label", "must be text");
  d.label = label->get<std::string>();
  // When the field is missing, the default of true stays, so the day counts as inside the month.
  if (const auto in_month = record.find("in_month"); in_month != record.end()) d.in_month = truth(*in_month);
  if (record.find("minutes") == record.end()) refuse("minutes", "is missing");
  d.minutes = minutes_of(record, "minutes");
  // The open minutes are read from it: a record without it is no calendar day.
  if (record.find("done_minutes") == record.end()) refuse("done_minutes", "is missing");
  d.done_minutes = minutes_of(record, "done_minutes");
  const auto items = record.find("items");
  if (items == record.end() || !items->is_array()) refuse("items", "must be a list");
  d.items.reserve(items->size());
  for (const Json& item : *items) d.items.push_back(read_item(item));
  return d;
}

CellButton::CellButton(Role role, const QString& text, QWidget* parent) : QAbstractButton(parent), role_(role) {
  setText(text);
  setAttribute(Qt::WA_Hover);
  key_focus::wear_ring(this);
}

// The "outside" property is read at each call, so a change needs only a repaint. A button that
// never had it set reads false and gets the bold date.
QFont CellButton::text_font() const {
  switch (role_) {
    case Role::Number: return sized(font(), 14, property("outside").toBool() ? QFont::Medium : QFont::Bold);
    case Role::Add: return sized(font(), 16, QFont::Normal);
    case Role::More: return sized(font(), 11, QFont::DemiBold);
  }
  // Reached only by a value outside the enum, since each role returns above.
  return font();
}

// Today wins over outside the month: its date takes the background's colour because it stands on
// the accent disc that DayCell paints beneath the button.
QColor CellButton::ink() const {
  const theme::ThemeTokens& t = theme::current_tokens();
  const bool hovered = underMouse();
  switch (role_) {
    case Role::Number:
      if (property("today").toBool()) return controls::_color(t.bg);
      return controls::_color(property("outside").toBool() ? t.text_dim : t.text);
    case Role::Add: return controls::_color(hovered ? t.text : t.text_dim);
    case Role::More: return controls::_color(hovered ? t.accent : t.text_muted);
  }
  return controls::_color(t.text);
}

// For "+N more" the room on both sides is added to the text: 40 px of text asks for 40 + 10 + 7 =
// 57. paintEvent takes the same two amounts off again, so the text keeps its full width.
QSize CellButton::sizeHint() const {
  const QFontMetrics m(text_font());
  return QSize(m.horizontalAdvance(text()) + (role_ == Role::More ? MORE_PAD + MORE_RING_ROOM : 0), m.height() + 2);
}

void CellButton::enterEvent(QEnterEvent* event) {
  update();
  QAbstractButton::enterEvent(event);
}

void CellButton::leaveEvent(QEvent* event) {
  update();
  QAbstractButton::leaveEvent(event);
}

void CellButton::paintEvent(QPaintEvent*) {
  // A day's "+" shows while the pointer is over the day or the keyboard is on it; it is a stop
  // all the same.
  if (role_ == Role::Add && !hasFocus() && !(parentWidget() && parentWidget()->underMouse())) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (role_ == Role::Add && underMouse()) {
    p.setPen(Qt::NoPen);
    p.setBrush(controls::_color(theme::current_tokens().chip));
    p.drawRoundedRect(QRectF(rect()), 11, 11);
  }
  p.setFont(text_font());
  p.setPen(ink());
  if (role_ == Role::More)
    p.drawText(rect().adjusted(MORE_PAD, 0, -MORE_RING_ROOM, 0), Qt::AlignLeft | Qt::AlignVCenter, text());
  else p.drawText(rect(), Qt::AlignCenter, text());
  // Today's date stands on the accent's disc, where the accent's ring would not show: there it is
  // the date's ink, inside the disc.
  const bool on_disc = role_ == Role::Number && property("today").toBool();
  // The ring's corner is at most 11 and never more than half the height: a 24 px date gets 11, a
  // button 16 px tall gets 8.
  if (key_focus::ring_shown(this))
    glass_paint::paint_focus_ring_over(p, QRectF(rect()), std::min(11.0, height() / 2.0),
                                       on_disc ? controls::_color(theme::current_tokens().accent) : QColor(Qt::transparent),
                                       ink());
}

}  // namespace calendar_view

using calendar_view::CellButton;
using namespace calendar_view;

// The busiest day's minutes are raised to at least 1, because paintEvent divides by them and a
// week with nothing planned would give 0.
DayCell::DayCell(const calendar_view::CalendarDay& info, const std::string& mode, std::int64_t busiest,
                 QWidget* parent)
    : views::DayCellBase(parent),
      info_(without_items(info)),
      mode_(mode),
      week_(mode == calendar_view::WEEK),
      busiest_(std::max<std::int64_t>(1, busiest)) {
  setAcceptDrops(true);
  setAttribute(Qt::WA_Hover);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  setMinimumWidth(90);

  items_ = new QVBoxLayout(this);
  if (week_) items_->setContentsMargins(8, 10, 8, 8);
  else items_->setContentsMargins(8, 6, 8, 6);
  items_->setSpacing(week_ ? 6 : 3);
  auto* header = new QHBoxLayout;
  header->setContentsMargins(2, 0, 0, 0);
  header->setSpacing(HEADER_SPACING);

  const QFont base = font();
  const QString number = QString::number(static_cast<unsigned>(info_.day.day()));
  if (week_) {
    name_ = PaintedText(QString::fromStdString(info_.label).toUpper(), sized(base, 11, QFont::Bold), false);
    name_space_ = new QSpacerItem(name_.natural_size().width(), WEEK_NUMBER, QSizePolicy::Fixed, QSizePolicy::Fixed);
    header->addItem(name_space_);
    // A week's date is only shown: presses and double-clicks there are the day's.
    number_text_ = PaintedText(number, sized(base, 14, QFont::Bold), false);
    number_space_ = new QSpacerItem(WEEK_NUMBER, WEEK_NUMBER, QSizePolicy::Fixed, QSizePolicy::Fixed);
    header->addItem(number_space_);
  } else {
    number_ = new CellButton(CellButton::Role::Number, number, this);
    number_->setProperty("today", info_.is_today);
    number_->setProperty("outside", !info_.in_month);
    number_->setFixedSize(MONTH_NUMBER, MONTH_NUMBER);
    number_->setCursor(Qt::PointingHandCursor);
    number_->setAccessibleName(QStringLiteral("Show this week"));
    // The day is read from info_ when the click comes, not when the connection is made.
    connect(number_, &QAbstractButton::clicked, this, [this] { emit open_week(info_.day); });
    header->addWidget(number_);
  }
  header->addStretch(1);
  if (week_) {
    load_ = PaintedText(QString(), sized(base, 11, QFont::Normal), false);
    // The hours take no room at first, even if there are some. _fit_header gives them their width
    // once a resize shows that the header can hold them.
    load_space_ = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    header->addItem(load_space_);
  }
  add_ = new CellButton(CellButton::Role::Add, QStringLiteral("+"), this);
  add_->setCursor(Qt::PointingHandCursor);
  add_->setAccessibleName(QStringLiteral("Add a task on ") +
                          QString::fromStdString(timefmt::strftime(info_.day, "%A, %B %-d")));
  add_->setFixedSize(ADD_SIZE, ADD_SIZE);
  QSizePolicy keep = add_->sizePolicy();
  // The button keeps its place in the header even while hidden, so nothing beside it moves.
  keep.setRetainSizeWhenHidden(true);
  add_->setSizePolicy(keep);
  // Focus comes by Tab and not by a click. Otherwise the "+" would keep focus after a click and
  // stay painted when the pointer has left the day, since focus alone is enough to show it.
  add_->setFocusPolicy(Qt::TabFocus);
  connect(add_, &QAbstractButton::clicked, this, [this] { emit add_requested(info_.day); });
  header->addWidget(add_);
  items_->addLayout(header);
  if (week_) items_->addSpacing(6);
  // Marks where the replaceable part of the column begins: 1 in the month, 2 in the week, where
  // the extra spacing counts as an item. Anything added to the header part must be added before
  // this line, or _clear_column will delete it.
  head_items_ = items_->count();
  _set_load(info_.minutes);
}

// Only a week fills the painted hours, so a month's cell is announced by its date alone. At 0
// minutes the text is empty, and that also keeps _fit_header from reserving room.
void DayCell::_set_load(std::int64_t minutes) {
  if (week_) load_.set_text(minutes != 0 ? QString::fromStdString(timefmt::format_minutes_chip(minutes)) : QString());
  QStringList spoken{QString::fromStdString(timefmt::strftime(info_.day, "%A, %B %-d"))};
  if (!load_.text().isEmpty()) spoken << load_.text();
  setAccessibleName(spoken.join(QStringLiteral(", ")));
}

void DayCell::set_info(const calendar_view::CalendarDay& info, std::int64_t busiest) {
  // Raised to 1 in the same way as in the constructor, so the comparison below sees no change
  // between a stored 1 and a new 0.
  const std::int64_t most = std::max<std::int64_t>(1, busiest);
  if (info.minutes == info_.minutes && info.done_minutes == info_.done_minutes && info.is_today == info_.is_today &&
      info.in_month == info_.in_month && most == busiest_)
    return;
  // Has to be worked out before info_ is overwritten on the next line.
  const bool load_changed = info.minutes != info_.minutes;
  info_ = without_items(info);
  busiest_ = most;
  if (number_) {
    number_->setProperty("today", info_.is_today);
    number_->setProperty("outside", !info_.in_month);
    number_->update();
  }
  if (load_changed) {
    // The text must be set before the fit, which measures it. The fit is forced because hours that
    // were shown and still are may now need another width.
    _set_load(info_.minutes);
    _fit_header(true);
  }
  update();
}

// Takes the item at the same index again and again, as the later ones move down. Deleting a layout
// item does not delete its widget, so chips and the "+N more" button live on and can be added
// again.
void DayCell::_clear_column() {
  while (items_->count() > head_items_) delete items_->takeAt(head_items_);
}

// Works for the first fill and for later ones. The early return needs a finished column, the same
// chips in the same order and the same count, where a missing button counts as 0. Otherwise the
// column after the header is emptied and built anew, reusing the "+N more" button if there is one.
void DayCell::set_cards(std::vector<TaskChip*> cards, int more) {
  const int shown_more = more_ ? more_count_ : 0;
  if (finished_ && cards == cards_ && more == shown_more) return;
  _clear_column();
  cards_ = std::move(cards);
  // A chip shown on its own in a cell on screen lays out the cell and the grid again: more than
  // a few new chips (a list's new colour, a sync) show with the cell instead, at once.
  const auto fresh = std::count_if(cards_.begin(), cards_.end(), [](const TaskChip* card) { return card->isHidden(); });
  const bool together = isVisible() && fresh > 4;
  // Hidden before the chips are added, so that the one show() at the end brings them all up with
  // the cell.
  if (together) hide();
  for (TaskChip* card : cards_) {
    items_->addWidget(card);
    // A chip new to a cell on screen shows now, not at the next pass of the event loop.
    if (!together && card->isHidden() && isVisible()) card->show();
  }
  if (more > 0 && more_) {
    if (more != more_count_) {
      more_count_ = more;
      more_->setText(QStringLiteral("+%1 more").arg(more));
      more_->updateGeometry();
    }
    items_->addWidget(more_, 0, Qt::AlignLeft);
  } else if (more > 0) {
    add_more(more);
  } else if (more_) {
    // The button is deleted later, not at once, so it stays valid if this runs from within its own
    // click. Hiding it takes it off the screen in the meantime.
    more_->hide();
    more_->deleteLater();
    more_ = nullptr;
  }
  finish();
  if (together) show();
}

QWidget* DayCell::add_button() { return add_; }

QRect DayCell::name_rect() const { return name_space_ ? name_space_->geometry() : QRect(); }

// Only x comes from the hours' spacer, as that has no height of its own. The row's position and
// height are the name's, which puts both texts on one line.
QRect DayCell::load_rect() const {
  if (!load_space_) return {};
  return QRect(load_space_->geometry().x(), name_rect().y(), load_.natural_size().width(), name_rect().height());
}

QRect DayCell::number_rect() const {
  if (number_) return number_->geometry();
  return number_space_->geometry();
}

// The 18 is the column's side margins, 8 and 8, and the header's left margin of 2. With a name of
// 30 and hours of 40 the sum is 18 + 30 + 6 + 28 + 6 + 40 + 6 + 22 = 156, so a cell 155 wide
// leaves the hours out.
int DayCell::header_need() const {
  return 18 + name_.natural_size().width() + HEADER_SPACING + WEEK_NUMBER + HEADER_SPACING +
         load_.natural_size().width() + HEADER_SPACING + ADD_SIZE;
}

// For filling a new column before finish(): a card added after it would land below the closing
// stretch.
void DayCell::add_card(TaskChip* card) {
  cards_.push_back(card);
  items_->addWidget(card);
}

void DayCell::set_week_cards(std::vector<WeekCard> cards, ChipMaker make) {
  week_cards_ = std::move(cards);
  make_chip_ = std::move(make);
  // The new layout is forced even if no chip is made or let go, because the column still holds the
  // old order and old runs that point to the sizes of the replaced cards.
  _sync_week(true);
}

QSize DayCell::sizeHint() const {
  const bool runs = std::any_of(week_cards_.begin(), week_cards_.end(), [](const WeekCard& c) { return !c.chip; });
  return runs ? items_->sizeHint() : views::DayCellBase::sizeHint();
}

// A band set before the cards is kept and used when set_week_cards comes, since _sync_week does
// nothing until there is a maker.
void DayCell::set_band(int top, int bottom) {
  if (band_ && band_->first == top && band_->second == bottom) return;
  band_ = std::pair{top, bottom};
  _sync_week();
}

// Walks down the cards adding up their heights to find where each stands, and compares that with
// the band. Chips are made within one reach and let go only beyond two, so a small scroll back and
// forth does not make and drop the same chip. A band of 300 to 900 has a reach of 300: cards
// touching 0 to 1200 get a chip, and chips stay while they touch -300 to 1500.
void DayCell::_sync_week(bool relay) {
  if (!make_chip_) return;
  const QMargins margins = items_->contentsMargins();
  // Before it shows, the cell has no width of its own yet: its cards count as short as a chip can
  // be, so none within reach is taken for farther, and nothing is measured at a width it will not
  // have.
  const bool laid_out = isVisible();
  const int width = std::max(1, this->width() - margins.left() - margins.right());
  // While the cell is not visible this is -1, which equals no width, so the next resize or show
  // measures again.
  synced_width_ = laid_out ? this->width() : -1;
  const int top = band_ ? band_->first : 0;
  const int bottom = band_ ? band_->second : UNSHOWN_BAND;
  // Half the band's height, but at least MIN_REACH: the 1200 px taken for a day without a band
  // gives 600, a band of 300 px gives 200.
  const int reach = std::max(MIN_REACH, (bottom - top) / 2);
  int y = margins.top();
  // The first card starts below the header items, so their heights and the spacing after each are
  // counted before the walk.
  for (int i = 0; i < head_items_; ++i) y += items_->itemAt(i)->sizeHint().height() + items_->spacing();
  bool changed = relay;
  for (WeekCard& card : week_cards_) {
    const int height = !laid_out   ? CHIP_MIN_HEIGHT
                       : card.chip ? card.chip->heightForWidth(width)
                                   : card.size->height_for_width(width);
    const bool near = y + height >= top - reach && y <= bottom + reach;
    const bool kept = y + height >= top - 2 * reach && y <= bottom + 2 * reach;
    if (!card.chip && near) {
      card.chip = make_chip_(card);
      // A chip far off the band still stays while its menu is open, the pointer is on it or the
      // keyboard focus is inside it, so that none of these is cut off by scrolling.
      changed = true;
    } else if (card.chip && !kept && !card.chip->menu_open() && !card.chip->underMouse() &&
               !card.chip->isAncestorOf(QApplication::focusWidget())) {
      // Its height stays as the chip left it.
      card.size->set_notes_open(card.chip->notes_open());
      card_drag::let_go(card.chip);
      // From here on the card counts as having no chip, so _lay_week puts it into a run and a
      // later pass can make a new one.
      card.chip = nullptr;
      changed = true;
    }
    y += height + items_->spacing();
  }
  if (changed) _lay_week();
}

// Cards in the order chip, none, none, chip become a chip, one run of two, a chip and the closing
// stretch. cards_ is rebuilt along the way and lists only the cards that have a chip.
void DayCell::_lay_week() {
  _clear_column();
  cards_.clear();
  std::vector<const WeekCardSize*> run;
  const auto end_run = [&] {
    if (run.empty()) return;
    // The exchange hands the collected sizes over and leaves the list empty for the next run. The
    // layout owns the new item, and _clear_column deletes it.
    items_->addItem(new CardRun(std::exchange(run, {}), items_->spacing()));
  };
  for (const WeekCard& card : week_cards_) {
    if (!card.chip) {
      run.push_back(card.size.get());
      continue;
    }
    end_run();
    cards_.push_back(card.chip);
    items_->addWidget(card.chip);
    if (card.chip->isHidden() && isVisible()) card.chip->show();
  }
  // Cards without a chip at the end of the day have no chip after them to close their run.
  end_run();
  finish();
  // The chips made for a band scrolled to show in the same frame.
  if (isVisible()) items_->activate();
}

// Always makes a new button and overwrites the pointer, so set_cards calls it only when there is
// none.
void DayCell::add_more(int count) {
  more_count_ = count;
  more_ = new CellButton(CellButton::Role::More, QStringLiteral("+%1 more").arg(count), this);
  more_->setObjectName(QStringLiteral("cellMore"));
  more_->setCursor(Qt::PointingHandCursor);
  connect(more_, &QAbstractButton::clicked, this, [this] { emit open_week(info_.day); });
  items_->addWidget(more_, 0, Qt::AlignLeft);
}

void DayCell::finish() {
  items_->addStretch(1);
  finished_ = true;
}

// Rises from 0 to 1 at a quarter and falls back to 0 at the end: 0.125 gives 0.5, 0.25 gives 1,
// 0.625 gives 0.5. As it ends at 0, a finished pulse leaves no glow to clear.
double DayCell::wave(double p) { return p < 0.25 ? p / 0.25 : std::max(0.0, 1.0 - (p - 0.25) / 0.75); }

void DayCell::pulse() {
  anim::VariantOptions o;
  o.parent = this;
  o.previous = glow_anim_.data();
  glow_anim_ = anim::animate_variant(
      0.0, 1.0, PULSE_MS,
      [this](double v) {
        glow_ = wave(v);
        update();
      },
      o);
}

void DayCell::_fit_header(bool again) {
  if (!week_) return;
  const bool show = !load_.text().isEmpty() && width() >= header_need();
  if (show == load_shown_ && !again) return;
  load_shown_ = show;
  // A spacer's new size is not noticed by its layout by itself, so the layout has to be
  // invalidated right after.
  load_space_->changeSize(show ? load_.natural_size().width() : 0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
  items_->invalidate();
  update();
}

void DayCell::resizeEvent(QResizeEvent* event) {
  views::DayCellBase::resizeEvent(event);
  _fit_header();
  // Laid out, or at another width: the cards within reach are others.
  if (make_chip_ && width() != synced_width_) _sync_week();
}

void DayCell::showEvent(QShowEvent* event) {
  views::DayCellBase::showEvent(event);
  // Its cards were counted short before it showed: measured now at its width.
  if (make_chip_ && width() != synced_width_) _sync_week();
}

void DayCell::enterEvent(QEnterEvent* event) {
  // The "+" paints itself by whether its parent is under the pointer, so it needs a repaint when
  // the pointer enters or leaves the cell and not just the button.
  add_->update();
  update();
  views::DayCellBase::enterEvent(event);
}

void DayCell::leaveEvent(QEvent* event) {
  add_->update();
  update();
  views::DayCellBase::leaveEvent(event);
}

void DayCell::mouseDoubleClickEvent(QMouseEvent* event) {
  event->accept();
  emit add_requested(info_.day);
}

void DayCell::_set_hot(bool hot) {
  if (hot == hot_) return;
  hot_ = hot;
  update();
}

void DayCell::dragEnterEvent(QDragEnterEvent* event) {
  // Something dragged that carries no task id, or an empty one, is ignored, and the cell does not
  // light up for it.
  const auto id = task_list::dragged_task_id(event->mimeData());
  if (!id || id->isEmpty()) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  _set_hot(true);
}

void DayCell::dragMoveEvent(QDragMoveEvent* event) {
  const auto id = task_list::dragged_task_id(event->mimeData());
  if (id && !id->isEmpty()) event->acceptProposedAction();
  else event->ignore();
}

void DayCell::dragLeaveEvent(QDragLeaveEvent* event) {
  _set_hot(false);
  views::DayCellBase::dragLeaveEvent(event);
}

void DayCell::dropEvent(QDropEvent* event) {
  _set_hot(false);
  const auto id = task_list::dragged_task_id(event->mimeData());
  if (!id || id->isEmpty()) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  // Last: the receiver may render the page anew and let this cell go.
  emit dropped(*id, info_.day);
}

// Paints from back to front: glow, wash, today's disc, the week's texts, then the load bar. The
// month's date is a child button and so is painted after all this, on top of the disc.
void DayCell::paintEvent(QPaintEvent*) {
  const theme::ThemeTokens& t = theme::current_tokens();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r = QRectF(rect()).adjusted(3, 3, -3, -3);
  const double radius = theme::corner(12);
  if (glow_ > 0.01) {
    p.setPen(QPen(controls::_color(t.accent, 0.9 * glow_), 1.8));
    p.setBrush(controls::_color(t.accent, 0.22 * glow_));
    p.drawRoundedRect(r, radius, radius);
  }
  // A dragged task's highlight replaces the wash of today or of the pointer. Between those two,
  // today wins.
  if (hot_) {
    p.setPen(QPen(controls::_color(t.accent), 1.4));
    p.setBrush(controls::_color(t.accent, 0.16));
    p.drawRoundedRect(r, radius, radius);
  } else if (info_.is_today || underMouse()) {
    p.setPen(Qt::NoPen);
    p.setBrush(info_.is_today ? controls::_color(t.accent, 0.07) : controls::_color(t.text, 0.03));
    p.drawRoundedRect(r, radius, radius);
  }
  const QRect number = number_rect();
  if (info_.is_today) {
    p.setPen(Qt::NoPen);
    p.setBrush(controls::_color(t.accent));
    p.drawEllipse(QRectF(number).adjusted(1, 1, -1, -1));
  }
  if (week_) {
    const QRect name = name_rect();
    name_.paint(p, name, info_.is_today ? controls::_color(t.accent) : controls::glass_ink(controls::_color(t.text_dim), this));
    const int nw = number_text_.natural_size().width();
    // Centres the date in its square: text 10 wide in a place of 28 starts 9 px in.
    number_text_.paint(p, QRect(number.x() + (number.width() - nw) / 2, number.y(), nw, number.height()),
                       controls::_color(info_.is_today ? t.bg : t.text));
    if (load_shown_) load_.paint(p, load_rect(), controls::glass_ink(controls::_color(t.text_dim), this));
  }
  if (week_ && info_.minutes != 0) {
    // bottom() is the last pixel row, y + height - 1, so a date at y 10 and 28 tall puts the bar
    // at 37 + 6 = 43.
    const double top = number.bottom() + 6;
    const QRectF track(10, top, width() - 20, 2.5);
    p.setPen(Qt::NoPen);
    p.setBrush(controls::_color(t.text, 0.07));
    p.drawRoundedRect(track, 1.25, 1.25);
    // The busiest day fills the track and the others take their share, cut off at full width. In a
    // cell 160 wide the track is 140, and 120 minutes against a busiest 240 give 70. With 30 of
    // the 120 done, the part painted over it is 70 * 0.25 = 17.5.
    const double planned = track.width() * std::min(1.0, static_cast<double>(info_.minutes) / static_cast<double>(busiest_));
    p.setBrush(controls::_color(t.week));
    p.drawRoundedRect(QRectF(track.left(), top, planned, track.height()), 1.25, 1.25);
    if (info_.done_minutes != 0) {
      const double done =
          planned * std::min(1.0, static_cast<double>(info_.done_minutes) / static_cast<double>(info_.minutes));
      p.setBrush(controls::_color(t.success));
      p.drawRoundedRect(QRectF(track.left(), top, done, track.height()), 1.25, 1.25);
    }
  }
}
