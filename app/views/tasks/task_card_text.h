// The task card's vocabulary: the drag data type of a task, the two card densities and the one
// in force, and the texts a card makes of its notes and of long unbroken words. No widget here.
// Lengths count code points, so a character outside the Basic Multilingual Plane is one.
#pragma once

#include <QString>

#include <optional>
#include <string>
#include <utility>

namespace task_card {

// A dragged task: its id as UTF-8 bytes, nothing else.
inline constexpr char TASK_MIME[] = "application/x-velora-task";
inline constexpr int PREVIEW_CHARS = 200;
inline constexpr int EXPANDED_CHARS = 5000;

// How roomy a card is: its panel, margins and least height, and the gap between cards.
struct CardDensity {
  double radius;     // panel corner radius
  double accent;     // stripe width; its whole part also sits in the left margin
  int v_pad;         // top and bottom margin
  int right_pad;     // right margin
  int spacing;       // between the top row and the notes line
  int meta_top;      // above the chips
  int notes_top;     // above the notes
  int notes_bottom;  // below the notes
  int min_height;    // least height of the size hint
  int gap;           // between neighbouring cards
  bool quiet;        // the glass painter's calm look, for cards shown by the dozen

  bool operator==(const CardDensity&) const = default;
};

inline constexpr CardDensity RELAXED{20.0, 5.0, 11, 14, 6, 2, 8, 2, 64, 8, false};
inline constexpr CardDensity COMPACT{12.0, 3.0, 7, 12, 2, 1, 4, 1, 44, 4, true};

// The density in force: RELAXED or COMPACT itself, so `&density() == &COMPACT` asks which.
const CardDensity& density();
// COMPACT for exactly prefs::CARD_DENSITY_COMPACT, RELAXED for anything else. Cards already
// built keep theirs.
void set_density(const std::optional<std::string>& name);

// The notes shortened to a sentence or two (at most PREVIEW_CHARS before the "…"), and whether
// the notes hold more than that.
std::pair<QString, bool> notes_preview(const std::optional<QString>& text);
// The notes as an opened card shows them, cut to EXPANDED_CHARS with a hint to open the editor.
QString notes_expanded(const std::optional<QString>& text);
// The text with U+200B inside runs of 24 or more non-blank characters, after each break
// character and at most every 16 characters, so a word-wrapping label can wrap a long link.
QString soft_wrap(const QString& text);

}  // namespace task_card
