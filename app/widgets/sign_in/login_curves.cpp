/*
 * Evaluates two clamped cubic curves and a colour blend, all without state.
 */
#include "widgets/sign_in/login_curves.h"

namespace login_parts {

double _smooth(double x) {
  x = _clamp(x);
  return x * x * (3.0 - 2.0 * x);
}

double _launch(double s, double m0) {
  s = _clamp(s);
  const double s2 = s * s, s3 = s2 * s;
  // The m0 part is zero at both ends and only bends the way between: s = 0.5 with m0 = 3 gives 0.5
  // + 0.375 = 0.875.
  return (-2.0 * s3 + 3.0 * s2) + m0 * (s3 - 2.0 * s2 + s);
}

QColor _mix(const QColor& a, const QColor& b, double f) {
  f = _clamp(f);
  auto blend = [f](float x, float y) { return x + (y - x) * f; };
  return QColor::fromRgbF(static_cast<float>(blend(a.redF(), b.redF())), static_cast<float>(blend(a.greenF(), b.greenF())),
                          static_cast<float>(blend(a.blueF(), b.blueF())));
}

}  // namespace login_parts
