/*
 * Builds a Face of painted texts and flags from a task and its options, then turns a Face, a
 * density and a width into rectangles or a bare height. Both results come from place, which takes
 * the text measure as a parameter, so a painted card and a list's sizing follow the same
 * arithmetic. shape_of decides whether the buttons, pill, bar and notes line exist, for the faces
 * of make_face and the one-letter faces of one_line_height alike. Fonts and one-letter faces are
 * made at first use and kept.
 */
#include "views/tasks/task_card_face.h"

#include <QColor>
#include <QFontMetrics>
#include <QGuiApplication>

#include <algorithm>
#include <array>
#include <tuple>

#include "rules/timefmt.h"
#include "system/prefs.h"

namespace task_card {

namespace {

constexpr int TEXT_SPACING = 2;    // title, chips and bar are stacked this far apart
constexpr int CHIP_SPACING = 10;   // between chips on a line
constexpr int CHIP_LINE_GAP = 2;   // between lines of chips
constexpr int BAR_GAP = 2;         // before the bar, besides the stacking space
// The text gets no narrower than this; on a very narrow card the chevron and the trash move right
// past the padding instead.
constexpr int TITLE_MIN_WIDTH = 80;
constexpr int PILL_PADDING = 7;

QFont sized(int pixels, QFont::Weight weight) {
  QFont font = QGuiApplication::font();
  font.setPixelSize(pixels);
  font.setWeight(weight);
  return font;
}

const QFont& chip_font() {
  static const QFont font = sized(12, QFont::DemiBold);
  return font;
}

const QFont& title_font(bool completed) {
  static const QFont open = sized(14, QFont::DemiBold);
  // Copies `open`, so it has to be initialised after it.
  static const QFont done = [] {
    QFont font = open;
    font.setStrikeOut(true);
    return font;
  }();
  return completed ? done : open;
}

const QFont& notes_font() {
  static const QFont font = sized(13, QFont::Normal);
  return font;
}

QString chip_minutes(std::int64_t minutes) { return QString::fromStdString(timefmt::format_minutes_chip(minutes)); }

// Where the chips and the pill land, each line filled from the left before the next begins.
struct Flow {
  std::vector<QRect> items;
  int height = 0;
};

// The test on `line` keeps an item wider than the whole width on its fresh line instead of leaving
// an empty one above it. In a width of 100, two items 60 and 50 wide and 15 high break: the second
// would end at 70 + 50 = 120, so it starts at top + 15 + 2 and the height is 32.
Flow flow(const std::vector<QSize>& sizes, int left, int top, int width) {
  Flow out;
  int x = left;
  int y = top;
  int line = 0;
  for (const QSize& size : sizes) {
    if (x + size.width() > left + width && line > 0) {
      x = left;
      y += line + CHIP_LINE_GAP;
      line = 0;
    }
    out.items.emplace_back(QPoint(x, y), size);
    x += size.width() + CHIP_SPACING;
    line = std::max(line, size.height());
  }
  out.height = y + line - top;
  return out;
}

// The pill goes last: place finds its rectangle at index chips.size().
std::vector<QSize> item_sizes(const Face& face) {
  std::vector<QSize> sizes;
  sizes.reserve(face.chips.size() + 1);
  for (const Chip& chip : face.chips) sizes.push_back(chip.text.natural_size());
  if (face.push_days) sizes.push_back(pill_size(*face.push_days));
  return sizes;
}

// Everything but the two wrapped texts, whose heights the caller measures its own way.
template <class Measure>
Geometry place(const Face& face, const CardDensity& d, int width, Measure&& measure) {
  Geometry g;
  const int left = static_cast<int>(d.accent) + 10;
  const int top = d.v_pad;
  const int inner = width - left - d.right_pad;
  g.check = QRect(left, top, CHECK_SIZE, CHECK_SIZE);

  const int text_x = left + CHECK_SIZE + ROW_SPACING;
  // Each button reserves its gap as well: both take 24 + 10 + 30 + 10 = 74, so an inner width of
  // 300 leaves the text 300 - 22 - 10 - 74 = 194.
  const int extras = (face.chevron ? CHEVRON_SIZE + ROW_SPACING : 0) + (face.trash ? TRASH_SIZE + ROW_SPACING : 0);
  const int text_w = std::max(TITLE_MIN_WIDTH, inner - CHECK_SIZE - ROW_SPACING - extras);
  const int title_h = measure(face.title, text_w);
  g.title = QRect(text_x, top, text_w, title_h);

  const int meta_top = top + title_h + TEXT_SPACING + d.meta_top;
  const Flow meta = flow(item_sizes(face), text_x, meta_top, text_w);
  const std::size_t chips = face.chips.size();
  g.chips.assign(meta.items.begin(), meta.items.begin() + static_cast<std::ptrdiff_t>(chips));
  if (face.push_days) g.pill = meta.items[chips];
  int text_bottom = meta_top + meta.height;
  if (face.bar) {
    g.bar = QRect(text_x, text_bottom + BAR_GAP + TEXT_SPACING, text_w, BAR_HEIGHT);
    // QRect::bottom() is the last row inside the bar (top + height - 1), hence the + 1.
    text_bottom = g.bar.bottom() + 1;
  }

  // The row's height must be final before the trash is placed: the trash is centred in it, while
  // the tick and the chevron stay at the top.
  int row = std::max(CHECK_SIZE, text_bottom - top);
  if (face.chevron) row = std::max(row, CHEVRON_SIZE);
  if (face.trash) row = std::max(row, TRASH_SIZE);
  int x = text_x + text_w + ROW_SPACING;
  if (face.chevron) {
    g.chevron = QRect(x, top, CHEVRON_SIZE, CHEVRON_SIZE);
    x += CHEVRON_SIZE + ROW_SPACING;
  }
  if (face.trash) g.trash = QRect(x, top + (row - TRASH_SIZE) / 2, TRASH_SIZE, TRASH_SIZE);

  int y = top + row;
  if (face.notes_visible) {
    y += d.spacing;
    // On a narrow card the indent could leave nothing or less; the text is still measured at a
    // positive width.
    const int notes_w = std::max(1, inner - NOTES_INDENT);
    const int notes_h = measure(face.notes, notes_w);
    g.notes = QRect(left + NOTES_INDENT, y + d.notes_top, notes_w, notes_h);
    y += d.notes_top + notes_h + d.notes_bottom;
  }
  g.height = y + d.v_pad;
  return g;
}

}  // namespace

// One bit per flag, so the values run from 0 to 255 and fit SHAPES; pill, trash and dated give 1 +
// 8 + 32 = 41. A further flag needs its bit here and in from_index, and SHAPES doubled.
int Shape::index() const {
  return (pill ? 1 : 0) | (bar ? 2 : 0) | (chevron ? 4 : 0) | (trash ? 8 : 0) | (notes ? 16 : 0) | (dated ? 32 : 0) |
         (struck ? 64 : 0) | (paired ? 128 : 0);
}

Shape Shape::from_index(int index) {
  Shape s;
  s.pill = index & 1;
  s.bar = index & 2;
  s.chevron = index & 4;
  s.trash = index & 8;
  s.notes = index & 16;
  s.dated = index & 32;
  s.struck = index & 64;
  s.paired = index & 128;
  return s;
}

// Pure ASCII notes are decided byte by byte, up to the first visible character, without a
// conversion to QString.
bool has_notes(const std::string& description) {
  for (const char c : description) {
    // Past ASCII, white space is Unicode's: the text itself decides.
    if (static_cast<unsigned char>(c) >= 0x80) return !QString::fromStdString(description).trimmed().isEmpty();
    // '\t' to '\r' are the codes 9 to 13: tab, line feed, vertical tab, form feed and carriage
    // return.
    if (c != ' ' && (c < '\t' || c > '\r')) return true;
  }
  return false;
}

Shape shape_of(const models::Task& task, const TaskCardOptions& options, bool overdue) {
  Shape s;
  s.pill = overdue && !task.completed;
  // make_face dereferences project_percent on the strength of this flag.
  s.bar = task.is_project && options.project_percent.has_value();
  s.chevron = task.is_project && options.session_count != 0;
  s.trash = options.deletable;
  s.notes = has_notes(task.description);
  s.dated = task.due_at.has_value();
  s.struck = task.strikes != 0;
  // A badge on a project still means one extra chip, since make_face shows the badge in place of
  // "Project".
  s.paired = (options.badge && !options.badge->isEmpty()) || task.is_project;
  return s;
}

int one_line_height(const Shape& shape, const CardDensity& density, int width) {
  // One face of one-letter texts per shape, made once: the GUI thread alone paints.
  static std::array<std::optional<Face>, SHAPES> faces;
  // The kept face holds texts and flags only; density and width are applied anew at each call.
  std::optional<Face>& face = faces[static_cast<std::size_t>(shape.index())];
  if (!face) {
    Face f;
    const QString letter = QStringLiteral("x");
    f.title = PaintedText(letter, title_font(false), true);
    const int chips = 1 + (shape.paired ? 1 : 0) + (shape.dated ? 1 : 0) + (shape.struck ? 1 : 0);
    for (int i = 0; i < chips; ++i) f.chips.push_back(Chip{PaintedText(letter, chip_font(), false), Ink::Muted});
    // The pill's height is the same for any number of days; the length only changes its width, and
    // so where it may wrap.
    if (shape.pill) f.push_days = 1;
    // The height depends on the bar being there, not on its share.
    if (shape.bar) f.bar = 0;
    f.chevron = shape.chevron;
    f.trash = shape.trash;
    f.notes_visible = shape.notes;
    f.notes = PaintedText(letter, notes_font(), true);
    face = std::move(f);
  }
  return height_for_width(*face, density, width);
}

Face make_face(const models::Task& task, const std::optional<models::Genre>& genre, const TaskCardOptions& options,
               const std::function<int()>& push_days, const std::function<timefmt::AwareDateTime()>& now_fn) {
  Face f;
  f.completed = task.completed;
  if (genre) {
    const QColor color(QString::fromStdString(genre->color));
    // A colour name that Qt cannot parse leaves kind_color empty, the same as having no genre.
    if (color.isValid()) f.kind_color = color.name();
  }
  f.name = options.heading && !options.heading->isEmpty() ? *options.heading : QString::fromStdString(task.title);
  f.title = PaintedText(soft_wrap(f.name), title_font(task.completed), true);

  // One reading of the clock and the zone for both the overdue look and the due text.
  const std::optional<timefmt::AwareDateTime> now =
      task.due_at ? std::optional(now_fn ? now_fn() : timefmt::now_local()) : std::nullopt;
  // Without a due, `now` is empty and the first operand already settles the answer.
  f.overdue = task.due_at && timefmt::is_overdue(task.due_at, now, task.completed);
  const Shape shape = shape_of(task, options, f.overdue);
  // Chips are laid out in the order of these calls, so moving a call moves its chip on the card.
  auto chip = [&f](QString words, Ink ink = Ink::Muted) {
    f.chips.push_back(Chip{PaintedText(std::move(words), chip_font(), false), ink});
  };
  if (options.badge && !options.badge->isEmpty()) {
    chip(*options.badge, Ink::Kind);
    chip(chip_minutes(task.minutes));
  } else if (task.is_project) {
    chip(QStringLiteral("Project"), Ink::Kind);
    if (options.project_percent)
      chip(QStringLiteral("%1% \u00B7 %2 left")
               .arg(*options.project_percent)
               .arg(chip_minutes(options.project_remaining.value_or(0))));
    else chip(chip_minutes(task.minutes));
  } else {
    chip(chip_minutes(task.minutes));
  }
  if (task.due_at)
    chip(QString::fromStdString(timefmt::format_due(task.due_at, now)), f.overdue ? Ink::Danger : Ink::Muted);
  if (options.show_genre && genre) chip(QString::fromStdString(genre->name), Ink::Kind);
  if (task.strikes != 0) chip(QString::number(task.strikes) + QChar(0x00D7), task.strikes > 1 ? Ink::Danger : Ink::Muted);
  // The callback must be set whenever options carry no length: calling an empty std::function
  // throws.
  if (shape.pill) f.push_days = options.push_days ? *options.push_days : push_days();

  // A share of 130 fills the bar as 100.
  if (shape.bar) f.bar = std::clamp(*options.project_percent, 0, 100);
  f.chevron = shape.chevron;
  f.trash = shape.trash;

  const QString notes = QString::fromStdString(task.description);
  // Both forms of the notes are prepared here, so opening and closing them later needs no task.
  std::tie(f.notes_short, f.notes_more) = notes_preview(notes);
  f.notes_full = notes_expanded(notes);
  f.notes_visible = shape.notes;
  f.notes = PaintedText(soft_wrap(f.notes_short), notes_font(), true);
  return f;
}

// After a true result the notes may take another height, so a Geometry worked out earlier has to
// be laid out again.
bool set_notes_open(Face& face, bool open) {
  if (!face.notes_more) return false;
  face.notes.set_text(soft_wrap(open ? face.notes_full : face.notes_short));
  return true;
}

const QFont& pill_font() {
  static const QFont font = sized(11, QFont::DemiBold);
  return font;
}

QString pill_text(int days) { return QStringLiteral("Push ") + QString::fromStdString(prefs::push_label(days)); }

QSize pill_size(int days) {
  // Measured as a button measures its label.
  const int text = QFontMetrics(pill_font()).size(Qt::TextShowMnemonic, pill_text(days)).width();
  // A label 50 wide gives 50 + 14 + 2 = 66; the height does not follow the font.
  return {text + 2 * PILL_PADDING + 2, PILL_HEIGHT};
}

Geometry lay_out(const Face& face, const CardDensity& density, int width) {
  return place(face, density, width, [](const PaintedText& text, int w) { return text.height_for_width(w); });
}

// Its measure must agree with the one lay_out uses, or a list would reserve a different height
// than the card takes.
int height_for_width(const Face& face, const CardDensity& density, int width) {
  return place(face, density, width, [](const PaintedText& text, int w) { return text.measure_height(w); }).height;
}

}  // namespace task_card
