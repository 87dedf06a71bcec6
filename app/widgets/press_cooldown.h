// The rest a button takes after it sent work to a remote service: a press is noted under a key
// ("sync", "updates", "calendar:<feed id>") and every later dialog or page that asks with the same
// key sees the whole seconds left. The record belongs to the process; nothing here runs by
// itself: callers ask again from their own timers.
#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <map>

namespace press_cooldown {

inline constexpr int COOLDOWN_SECONDS = 30;

using Clock = std::function<std::chrono::steady_clock::time_point()>;

// Notes a press of `key` now; a press during a rest starts the whole rest again.
void _press(const QString& key);
// Whole seconds until `key` can be pressed again, rounded up; 0 when it can.
int cooldown_left(const QString& key);

// Each key's last press, in seconds of the monotonic clock. Kept for the life of the process.
std::map<QString, double>& _pressed_at();
// Tests: a clock of their own (an empty one gives back the steady clock), and an empty record.
void _set_clock(Clock clock);
void _reset();

}  // namespace press_cooldown
