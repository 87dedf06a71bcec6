/*
 * Answers the time from a replaceable source, falling back to the system clock while none is set.
 */
#include "cloud/sign_in/wall_clock.h"

#include <chrono>
#include <mutex>
#include <utility>

namespace cloud::wall_clock {

namespace {

std::mutex mutex;
Source current;

double system_now() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

double now() {
  Source source;
  {
    // Only the copy is made under the lock, so a source may itself call set_source without
    // deadlocking.
    std::lock_guard lock(mutex);
    source = current;
  }
  return source ? source() : system_now();
}

Source set_source(Source source) {
  std::lock_guard lock(mutex);
  return std::exchange(current, std::move(source));
}

}  // namespace cloud::wall_clock
