// What a task card shows, worked out without a widget: its name, chips, share bar and notes as
// painted texts, and where each part and each button sits at a width. The card paints from it
// and the task list sizes cards from it, so a list knows every card's height without building
// the cards that are off screen.
#pragma once

#include <QRect>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

#include "seam/models.h"
#include "views/tasks/task_card_text.h"
#include "widgets/painted_text.h"

struct TaskCardOptions {
  bool show_genre = true;                  // the list-name chip
  std::optional<int> project_percent{};    // a project's done share: its bar, and the share chip
  std::optional<int> project_remaining{};  // minutes left, for the share chip
  int session_count = 0;                   // a project with sessions gets the chevron
  bool sessions_open = true;               // the chevron's first state
  std::optional<QString> heading{};        // shown instead of the title
  std::optional<QString> badge{};          // leading chip in the list colour instead of "Project"
  bool accent = true;                      // the stripe in the list colour
  bool deletable = false;                  // the trash button
  std::optional<int> push_days{};          // the push pill's length, read once for many cards; else read here
  std::optional<task_card::CardDensity> density{};  // the list's, taken when it rendered; else the one in force
  bool length_label = false;  // the length chip's text in a label of its own, for a preview that rolls it
};

namespace task_card {

inline constexpr int CHECK_SIZE = 22;
inline constexpr int CHEVRON_SIZE = 24;
inline constexpr int TRASH_SIZE = 30;
inline constexpr int ROW_SPACING = 10;
inline constexpr int BAR_HEIGHT = 5;
inline constexpr int PILL_HEIGHT = 18;
inline constexpr int NOTES_INDENT = 34;

// Which colour a chip's text takes; the colours themselves are read when painting.
enum class Ink { Muted, Danger, Kind };

struct Chip {
  PaintedText text;
  Ink ink = Ink::Muted;
};

struct Face {
  QString name;        // the heading when one was given, else the title
  PaintedText title;   // the name with wrap points, struck through once completed
  bool completed = false;
  bool overdue = false;
  QString kind_color;  // the list colour as a colour name; empty: the theme's accent
  std::vector<Chip> chips;
  std::optional<int> push_days;  // the pill's length, when the card has one
  std::optional<int> bar;        // a project's share
  bool chevron = false;
  bool trash = false;
  QString notes_short;
  QString notes_full;
  bool notes_more = false;
  bool notes_visible = false;
  PaintedText notes;  // the shown notes: the preview, or the full notes once opened
};

// What shapes a card besides the length of its texts: its buttons, pill, bar and notes line, and
// which chips it carries. A list gives a card it has neither built nor measured the height of its
// shape.
struct Shape {
  bool pill = false;     // overdue and open: the push pill
  bool bar = false;      // a project's share bar
  bool chevron = false;  // a project with sessions
  bool trash = false;
  bool notes = false;    // a notes line
  bool dated = false;    // a due chip
  bool struck = false;   // a strikes chip
  bool paired = false;   // a second leading chip: "Project" or a session's place

  // Distinct for each shape, below SHAPES, and back.
  int index() const;
  static Shape from_index(int index);
};
inline constexpr int SHAPES = 256;

// `overdue` is the card's overdue look, as make_face decides it.
Shape shape_of(const models::Task& task, const TaskCardOptions& options, bool overdue);
// Whether notes show a line on the card: anything but white space.
bool has_notes(const std::string& description);
// The height of a card of that shape whose title, chips and notes each take one line.
int one_line_height(const Shape& shape, const CardDensity& density, int width);

// `push_days` is asked only when the card gets a pill, `now` only when the task has a due
// (the clock and the zone are read when it is not given).
Face make_face(const models::Task& task, const std::optional<models::Genre>& genre, const TaskCardOptions& options,
               const std::function<int()>& push_days,
               const std::function<timefmt::AwareDateTime()>& now = nullptr);
// Opens or closes the notes; false when the preview already shows all of them.
bool set_notes_open(Face& face, bool open);

// The push pill's text, font and size.
QString pill_text(int days);
const QFont& pill_font();
QSize pill_size(int days);

struct Geometry {
  QRect check;
  QRect title;
  std::vector<QRect> chips;
  QRect pill;
  QRect bar;
  QRect chevron;
  QRect trash;
  QRect notes;
  int height = 0;
};

Geometry lay_out(const Face& face, const CardDensity& density, int width);
// The same height without keeping text layouts: for cards not on screen.
int height_for_width(const Face& face, const CardDensity& density, int width);

}  // namespace task_card
