#include "widgets/press_cooldown.h"

#include <algorithm>
#include <cmath>

namespace press_cooldown {

namespace {

Clock& clock() {
  static Clock c;
  return c;
}

double now_seconds() {
  const auto now = clock() ? clock()() : std::chrono::steady_clock::now();
  return std::chrono::duration<double>(now.time_since_epoch()).count();
}

}  // namespace

std::map<QString, double>& _pressed_at() {
  static std::map<QString, double> pressed;
  return pressed;
}

void _press(const QString& key) { _pressed_at()[key] = now_seconds(); }

int cooldown_left(const QString& key) {
  const auto& pressed = _pressed_at();
  const auto it = pressed.find(key);
  if (it == pressed.end()) return 0;
  // Never more than the whole rest, so a clock set back in a test cannot overflow the count.
  const double left = std::min<double>(COOLDOWN_SECONDS, COOLDOWN_SECONDS - (now_seconds() - it->second));
  // Rounds up, but a last thousandth of a second counts as free.
  return std::max(0, static_cast<int>(std::trunc(left + 0.999)));
}

void _set_clock(Clock c) { clock() = std::move(c); }

void _reset() { _pressed_at().clear(); }

}  // namespace press_cooldown
