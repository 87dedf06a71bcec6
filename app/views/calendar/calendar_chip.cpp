// The chip's construction, where its parts sit, and its painting.
#include "views/calendar/calendar_chip.h"

#include <QApplication>
#include <QHash>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>

#include "look/glass_paint.h"
#include "look/theme.h"
#include "rules/timefmt.h"
#include "views/calendar/calendar_parts.h"
#include "views/tasks/task_card_text.h"
#include "widgets/check.h"
#include "widgets/controls.h"
#include "widgets/key_focus.h"
#include "widgets/key_hand_back.h"
#include "widgets/plain.h"

namespace {

using calendar_view::CalendarItem;

// Compact row: left 9, right 6, spacing 5; week card: left 10, top 7, right 6, bottom 7.
constexpr int COMPACT_LEFT = 9;
constexpr int COMPACT_RIGHT = 6;
constexpr int SPACING = 5;
constexpr int CARD_LEFT = 10;
constexpr int CARD_V = 7;
constexpr int CARD_RIGHT = 6;
constexpr int COLUMN_SPACING = 1;
constexpr int NOTES_PAD = 3;
constexpr int MINI_CHECK = 16;
constexpr int MARK = 12;
constexpr int CIRCLE_CHECK = 22;

QFont sized(const QFont& base, int px, QFont::Weight weight, bool italic = false) {
  QFont f = base;
  f.setPixelSize(px);
  f.setWeight(weight);
  f.setItalic(italic);
  return f;
}

// The title must stay on the first line: the constructor cuts the text at the first line break and
// gives the rest to the accessible description.
QString tooltip_text(const CalendarItem& item) {
  const QString when = item.due_at ? calendar_view::time_label(item) : QStringLiteral("No date");
  QString text = QString::fromStdString(item.title) + QLatin1Char('\n') + when + QStringLiteral(" \u00B7 ") +
                 QString::fromStdString(timefmt::format_minutes_chip(item.minutes));
  if (item.is_session) {
    const QString day = calendar_view::session_label(item);
    text += day.isEmpty() ? QStringLiteral("\nProject work") : QStringLiteral("\nProject work \u00B7 ") + day;
  }
  return text;
}

// A week card's title, second line and notes, in their fonts from `base`.
struct WeekTexts {
  PaintedText title;
  SecondLine meta;
  PaintedText notes;
};

SecondLine second_line_of(const CalendarItem& item, const QString& meta, const QFont& font) {
  const QString narrow = calendar_view::narrow_week_meta(item);
  // Each part whole on a line of its own.
  QStringList parts = narrow.split(QStringLiteral(" \u00B7 "));
  // No-break spaces leave the joins between parts as the places to break, so a part such as "1 h"
  // does not split at its space.
  for (QString& part : parts) part.replace(QLatin1Char(' '), QChar(0x00A0));
  const QString stacked = parts.join(QLatin1Char('\n'));
  return {PaintedText(meta, font, true), PaintedText(narrow, font, true), PaintedText(stacked, font, true)};
}

// Both WeekCardSize and TaskChip take their texts from here, so a height measured before the chip
// exists rests on the same wording, sizes and weights that the chip paints.
WeekTexts week_texts(const CalendarItem& item, const QString& meta, const QString& notes_text, const QFont& base) {
  QFont title_font = sized(base, 13, QFont::DemiBold);
  title_font.setStrikeOut(item.completed);
  // Notes made of blanks alone trim to nothing and get the placeholder; notes_name and paintEvent
  // apply the same test.
  const QString notes = notes_text.trimmed();
  // Words wrap whole; only a word wider than the whole card breaks inside.
  PaintedText title(task_card::soft_wrap(QString::fromStdString(item.title)), title_font, true);
  title.set_break_long_words(true);
  return WeekTexts{
      std::move(title),
      second_line_of(item, meta, sized(base, 11, QFont::Normal)),
      notes.isEmpty() ? PaintedText(QStringLiteral("No notes"), sized(base, 12, QFont::Normal, true), true)
                      : PaintedText(task_card::soft_wrap(notes), sized(base, 12, QFont::Normal), true)};
}

// 10 + 22 + 5 = 37: the texts start right of the tick.
int text_column_left() { return CARD_LEFT + CIRCLE_CHECK + SPACING; }

// The second line's width beside the project mark, if there is one, in a text column.
int second_line_width(int column, bool mark) { return std::max(1, mark ? column - MARK - SPACING : column); }

// Room a line keeps beyond its advance for its last glyph's overhang.
constexpr int LINE_ROOM = 3;

// A week card's second line (when, and how long) repeats from card to card: measured without a
// chip, its height at a width is worked out once. The GUI thread alone paints.
int second_line_height(const PaintedText& meta, int width) {
  // The cache holds heights for one font at a time. The key carries only text and width, so a
  // change of font must empty the table, or heights of the old font would be returned. Passing
  // 4096 entries empties it too, which bounds its growth.
  static QFont font;
  static QHash<std::pair<QString, int>, int> heights;
  if (meta.font() != font || heights.size() > 4096) {
    font = meta.font();
    heights.clear();
  }
  const std::pair<QString, int> key{meta.text(), width};
  auto it = heights.constFind(key);
  if (it == heights.constEnd()) it = heights.insert(key, meta.measure_height(width));
  return *it;
}

// A week card's height at `width`: its texts' column beside the tick, between the margins.
int week_card_height(const PaintedText& title, const SecondLine& second, const PaintedText& notes, bool mark,
                     bool notes_open, int width, bool keep_layouts) {
  // Measuring for a card that is not on screen takes the path that keeps no layout; the chip's own
  // heightForWidth takes the other, so its paint can use the layouts again.
  const auto height = [keep_layouts](const PaintedText& text, int w) {
    return keep_layouts ? text.height_for_width(w) : text.measure_height(w);
  };
  // At width 160 the column is 160 - 37 - 6 = 117. The floor of 1 keeps the width positive on a
  // card narrower than its margins.
  const int column = std::max(1, width - text_column_left() - CARD_RIGHT);
  int h = height(title, column) + COLUMN_SPACING;
  // With a project mark, a column of 117 leaves 117 - 12 - 5 = 100 for the second line. The form
  // is chosen at this width, not at the column's.
  const int meta_width = second_line_width(column, mark);
  const PaintedText& meta = second.at(meta_width);
  // The line is never lower than the mark beside it. parts() repeats this sum, so a change to the
  // spacing here has to be made there as well.
  h += std::max(keep_layouts ? meta.height_for_width(meta_width) : second_line_height(meta, meta_width), mark ? MARK : 0);
  if (notes_open) h += COLUMN_SPACING + NOTES_PAD + height(notes, column);
  // The card is at least as tall as its tick: a title of 17 and a second line of 14 give 17 + 1 +
  // 14 = 32, then 46 with both margins, while shorter texts stop at 22 + 14 = 36.
  return std::max(CIRCLE_CHECK, h) + 2 * CARD_V;
}

}  // namespace

const PaintedText& SecondLine::at(int width) const {
  // At width 100 an advance of 97 still fits and 98 does not. The stacked form is returned
  // untested, so even a width of 1 gets an answer.
  if (full.advance() + LINE_ROOM <= width) return full;
  return narrow.advance() + LINE_ROOM <= width ? narrow : stacked;
}

WeekCardSize::WeekCardSize(const CalendarItem& item, const TaskChipOptions& options, const QString& meta)
    : mark_(item.is_session), notes_open_(options.expanded) {
  // An unparented chip's font, before any sheet: the application's.
  WeekTexts t = week_texts(item, meta, options.notes, QApplication::font());
  title_ = std::move(t.title);
  meta_ = std::move(t.meta);
  notes_ = std::move(t.notes);
}

int WeekCardSize::height_for_width(int width) const {
  // Only the last width is remembered, so asking again at the same width measures nothing. The
  // starting -1 makes the first real width count as new.
  if (width != width_) {
    height_ = week_card_height(title_, meta_, notes_, mark_, notes_open_, width, false);
    width_ = width;
  }
  return height_;
}

void WeekCardSize::set_notes_open(bool open) {
  if (open == notes_open_) return;
  notes_open_ = open;
  // The stored height included or left out the notes, so it is forgotten and the next call
  // measures again.
  width_ = -1;
}

TaskChip::TaskChip(const CalendarItem& item, const QString& color, const TaskChipOptions& options, QWidget* parent)
    : QFrame(parent),
      item_(item),
      id_(QString::fromStdString(item.id)),
      notes_text_(options.notes),
      color_(color),
      compact_(options.compact) {
  setObjectName(QStringLiteral("calendarChip"));
  // Every render builds the chips anew: the same task's chip takes the keyboard this one had.
  setProperty(key_hand_back::ITEM, QStringList{id_});
  setCursor(Qt::OpenHandCursor);
  setAttribute(Qt::WA_Hover);
  const QString tip = tooltip_text(item_);
  setToolTip(plain::plain_tooltip(tip));
  setAccessibleName(QString::fromStdString(item_.title));
  // Drops the title line, which the accessible name already carries.
  setAccessibleDescription(tip.section(QLatin1Char('\n'), 1));
  const QString title = QString::fromStdString(item_.title);
  const QFont base = font();
  if (compact_) {
    auto* tick = new MiniCheck(item_.completed, this);
    check_ = tick;
    time_ = PaintedText(calendar_view::short_time(item_), sized(base, 11, QFont::DemiBold), false);
    QFont title_font = sized(base, 12, QFont::Medium);
    title_font.setStrikeOut(item_.completed);
    title_ = PaintedText(title, title_font, false);
    setFixedHeight(COMPACT_HEIGHT);
  } else {
    auto* tick = new CircleCheck(this);
    tick->setChecked(item_.completed);
    tick->setProperty("done", item_.completed);
    check_ = tick;
    WeekTexts t = week_texts(item_, calendar_view::week_meta(item_), options.notes, base);
    title_ = std::move(t.title);
    meta_ = std::move(t.meta);
    notes_ = std::move(t.notes);
    notes_open_ = options.expanded;
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Lets a narrow day column squeeze the card; the texts then wrap further and the card grows in
    // height instead.
    setMinimumWidth(1);
  }
  // The chip wears the ring while the keyboard is on its tick.
  key_focus::wear_ring(this);
  // In its state before anyone listens: building a chip tells nobody anything.
  connect(check_, &QAbstractButton::toggled, this, [this](bool checked) { emit toggled(id_, checked); });
  // Needed here as well as in resizeEvent, which has not run yet: without it the tick would sit at
  // the corner until the first resize.
  _place_check();
}

bool TaskChip::shows(const CalendarItem& item, const QString& color, const TaskChipOptions& options) const {
  return compact_ == options.compact && color_ == color && notes_text_ == options.notes && item_ == item;
}

// At 110 wide the time shows, at 109 it goes and the title takes its room.
bool TaskChip::time_shown() const { return compact_ && !time_.text().isEmpty() && width() >= NARROW; }

// The cut depends on the room parts() leaves after the mark and time. parts() must therefore not
// ask for this text in turn, or the two would call each other without end.
QString TaskChip::shown_title() const {
  if (!compact_) return title_.text();
  return calendar_view::fit_title(title_.text(), QFontMetrics(title_.font()), parts().title.width());
}

QString TaskChip::notes_name() const {
  if (compact_) return QString();
  return notes_text_.trimmed().isEmpty() ? QStringLiteral("chipNoNotes") : QStringLiteral("chipNotes");
}

bool TaskChip::toggle_notes() {
  if (compact_) return false;
  notes_open_ = !notes_open_;
  // Opening or folding the notes changes the height, so the layout has to ask again; the update
  // repaints even where the layout leaves the size alone.
  updateGeometry();
  update();
  return notes_open_;
}

int TaskChip::_column_left() const { return text_column_left(); }

// The same sum as in week_card_height, taken at the current width, so the form painted is the one
// whose height was counted.
int TaskChip::_meta_width() const {
  return second_line_width(std::max(1, width() - _column_left() - CARD_RIGHT), has_project_mark());
}

const PaintedText& TaskChip::shown_meta() const { return meta_.at(_meta_width()); }

int TaskChip::_card_height(int width, bool keep_layouts) const {
  return week_card_height(title_, meta_, notes_, has_project_mark(), notes_open_, width, keep_layouts);
}

// The single source of positions for painting and for cutting the compact title. Rectangles left
// unset stay empty, which paintEvent reads as nothing to draw. On a week card the steps down the
// page must match week_card_height, or the last text would run past the card's bottom.
TaskChip::Parts TaskChip::parts() const {
  Parts p;
  const int w = width();
  if (compact_) {
    const int h = height();
    // The first part starts at 9 + 16 + 5 = 30, or at 47 when a mark comes before it.
    int x = COMPACT_LEFT + MINI_CHECK + SPACING;
    if (has_project_mark()) {
      p.mark = QRect(x, (h - MARK) / 2, MARK, MARK);
      x += MARK + SPACING;
    }
    if (time_shown()) {
      p.time = QRect(x, 0, time_.natural_size().width(), h);
      x += p.time.width() + SPACING;
    }
    // The title gets what is left: on a chip 110 wide with a mark and a time 30 wide, x reaches 47
    // + 30 + 5 = 82, leaving 110 - 6 - 82 = 22. Zero is the floor, so the width never turns
    // negative.
    p.title = QRect(x, 0, std::max(0, w - COMPACT_RIGHT - x), h);
    return p;
  }
  const int left = _column_left();
  const int column = std::max(1, w - left - CARD_RIGHT);
  int y = CARD_V;
  p.title = QRect(left, y, column, title_.height_for_width(column));
  y += p.title.height() + COLUMN_SPACING;
  int meta_left = left;
  const int meta_width = _meta_width();
  const int meta_height = shown_meta().height_for_width(meta_width);
  // Mark and text are each centred in the taller of the two: beside a text 18 high the mark sits 3
  // lower than the text's top, and a lower text is centred against the mark.
  const int line = std::max(meta_height, has_project_mark() ? MARK : 0);
  if (has_project_mark()) {
    p.mark = QRect(left, y + (line - MARK) / 2, MARK, MARK);
    meta_left += MARK + SPACING;
  }
  p.meta = QRect(meta_left, y + (line - meta_height) / 2, meta_width, meta_height);
  y += line;
  if (notes_open_) p.notes = QRect(left, y + COLUMN_SPACING + NOTES_PAD, column, notes_.height_for_width(column));
  return p;
}

// A picture 200 by 36 is held at (24, 18), one only 30 wide at 15 from the left, so the point
// stays inside narrow pictures.
QPoint TaskChip::hot_spot(const QSize& image) { return QPoint(std::min(24, image.width() / 2), image.height() / 2); }

// A compact tick is centred, (22 - 16) / 2 = 3 from the top. A week card's tick keeps its corner,
// so it does not move when the notes unfold.
void TaskChip::_place_check() {
  if (compact_) check_->move(COMPACT_LEFT, (height() - MINI_CHECK) / 2);
  else check_->move(CARD_LEFT, CARD_V);
}

QSize TaskChip::sizeHint() const {
  if (compact_) return QSize(NARROW, COMPACT_HEIGHT);
  // Only a hint (the layout asks heightForWidth at the real width): measured without keeping
  // a text layout at a width the card is not shown at.
  return QSize(HINT_WIDTH, _card_height(HINT_WIDTH, false));
}

QSize TaskChip::minimumSizeHint() const {
  // 9 + 16 + 6 = 31: room for the tick alone, since mark, time and title may all give way.
  if (compact_) return QSize(COMPACT_LEFT + MINI_CHECK + COMPACT_RIGHT, COMPACT_HEIGHT);
  // 14 + 22 = 36, the same floor that week_card_height keeps.
  return QSize(1, CARD_V * 2 + CIRCLE_CHECK);
}

int TaskChip::heightForWidth(int width) const {
  if (compact_) return COMPACT_HEIGHT;
  return _card_height(width, true);
}

void TaskChip::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  _place_check();
}

void TaskChip::paintEvent(QPaintEvent*) {
  const theme::ThemeTokens& t = theme::current_tokens();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF outline = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const bool done = item_.completed;
  // An open task is washed at 0.17 and at 0.25 under the pointer, a done one at 0.07 and 0.15.
  // Since the wash depends on the pointer, entering and leaving must repaint.
  const double wash = (done ? 0.07 : 0.17) + (underMouse() ? 0.08 : 0.0);
  // Capped at half the height: a compact outline is 21 high, so its corners stop at 10.5.
  const double radius = std::min(theme::corner(8), outline.height() / 2);
  p.setPen(Qt::NoPen);
  p.setBrush(controls::_color(color_, wash));
  p.drawRoundedRect(outline, radius, radius);
  const double inset = compact_ ? 4 : 7;
  p.setBrush(controls::_color(color_, done ? 0.4 : 1.0));
  // The bar is shortened at both ends to clear the rounded corners: on a compact chip it is 21 - 8
  // = 13 high.
  p.drawRoundedRect(QRectF(outline.left() + 3.5, outline.top() + inset, 3, outline.height() - 2 * inset), 1.5, 1.5);
  // The ring also marks the chip whose menu is open, wherever the keyboard is.
  if (menu_open_ || key_focus::ring_shown(check_)) glass_paint::paint_focus_ring(p, outline, radius);

  const Parts at = parts();
  if (!at.mark.isEmpty()) calendar_view::paint_project_mark(p, at.mark.topLeft(), controls::_color(color_));
  const QColor title_ink = controls::_color(done ? t.text_dim : t.text);
  const QColor muted_ink = controls::_color(item_.overdue ? t.danger : t.text_muted);
  if (compact_) {
    // The cut title is painted from a temporary; title_ keeps the full text, so a wider chip can
    // show more of it again.
    PaintedText(shown_title(), title_.font(), false).paint(p, at.title, title_ink);
    if (!at.time.isEmpty()) time_.paint(p, at.time, muted_ink);
    return;
  }
  title_.paint(p, at.title, title_ink);
  shown_meta().paint(p, at.meta, muted_ink);
  if (!at.notes.isEmpty()) {
    // The placeholder is painted in the dimmer ink, which sets it apart from notes the user wrote.
    const bool none = notes_text_.trimmed().isEmpty();
    notes_.paint(p, at.notes, controls::_color(none ? t.text_dim : t.text));
  }
}
