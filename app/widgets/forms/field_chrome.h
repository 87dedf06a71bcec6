// What every form field shares: one height, one standard control width, the weekday labels of
// the day pickers, and the capsule body a field paints under its content.
//
// The capsule is `fields::capsule(painter, rect, {.hover, .focus, .enabled})`: fill and 1 px
// line from one rounded path, so their corners always coincide.
#pragma once

#include <QRectF>
#include <array>

class QPainter;

namespace fields {

// Height of every form field (steppers, popup fields, segmented choices, dialog text boxes).
inline constexpr int FIELD_HEIGHT = 40;
// Standard width of a field's control, and the default control width of a form row.
inline constexpr int FIELD_WIDTH = 288;
// Monday first, so a weekday number 0..6 indexes it.
inline constexpr std::array<const char*, 7> WEEKDAY_NAMES = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

struct CapsuleOptions {
  double hover = 0.0;  // the field's eased hover level, 0 at rest
  bool focus = false;  // the field or its editor has the keyboard focus
  bool enabled = true;
};

// Paints the field body over `rect` (the whole widget rectangle) from the current theme: the
// `surface_2` fill lifted toward `glass_hover` by 0.35 × hover, the `line` line toward
// `line_strong` by hover, or the accent line while focused; a disabled field gets its alphas
// replaced by 0.55 (fill) and 0.5 (line). The caller turns antialiasing on; the painter is left
// with the line pen and no brush.
void capsule(QPainter& painter, const QRectF& rect, const CapsuleOptions& options = {});

}  // namespace fields
