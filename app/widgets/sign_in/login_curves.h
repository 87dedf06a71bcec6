// The sign-in look's progress curves and colour blend. Every curve clamps its progress through
// _clamp first, so callers hand in raw ratios such as (elapsed − start) / duration, also before
// the start and after the end. The cubic ease out and ease in and out are anim's.
#pragma once

#include <QColor>

#include "look/anim.h"

namespace login_parts {

// max(0, min(1, x)): a NaN gives 1.
inline double _clamp(double x) { return anim::clamp_unit(x); }

// Smoothstep, x²(3 − 2x): at rest at both ends, 0.5 at the middle.
double _smooth(double x);

// A cubic from 0 to 1 that leaves with slope `m0` (travels per unit of s, not clamped) and
// arrives at rest: a spinning ring carries its speed into its sweep. 0 and 1 at the ends
// whatever m0; m0 = 0 is _smooth, m0 = 3 the cubic ease out, above 3 it passes 1 on the way.
double _launch(double s, double m0);

// The straight blend of the stored red, green and blue, f clamped, always opaque: the alphas
// of `a` and `b` are ignored. Neither glass_paint::_mix nor controls::_lerp: both blend alpha
// too and land on whole channels, where this keeps floating components.
QColor _mix(const QColor& a, const QColor& b, double f);

}  // namespace login_parts
