#include "core/ical/ical_blocks.h"

#include <bit>
#include <mutex>
#include <new>

#include <sanitizer/asan_interface.h>

namespace orvane {
namespace {

// Blocks by size class, a power of two from 1 KiB to 64 MiB; a few of each are kept, and no
// more than 64 MiB in all.
constexpr int kMinClass = 10;
constexpr int kMaxClass = 26;
constexpr std::size_t kKeptPerClass = 16;
constexpr std::size_t kKeptMaxBytes = std::size_t{64} << 20;

struct Kept {
  std::mutex mu;
  void* blocks[kMaxClass + 1][kKeptPerClass] = {};
  std::size_t count[kMaxClass + 1] = {};
  std::size_t bytes = 0;
};

Kept& kept() {
  static auto* k = new Kept();  // never destroyed: calendars may be freed during exit
  return *k;
}

// The class of a block of `bytes`, or -1 when it is not kept.
int class_of(std::size_t bytes) {
  if (bytes < (std::size_t{1} << kMinClass)) return -1;
  const int c = static_cast<int>(std::bit_width(bytes - 1));
  return c > kMaxClass ? -1 : c;
}

}  // namespace

void* ical_block_take(std::size_t bytes) {
  const int c = class_of(bytes);
  if (c < 0) return ::operator new(bytes);
  {
    Kept& k = kept();
    std::lock_guard<std::mutex> lock(k.mu);
    if (k.count[c] > 0) {
      k.bytes -= std::size_t{1} << c;
      void* p = k.blocks[c][--k.count[c]];
      ASAN_UNPOISON_MEMORY_REGION(p, std::size_t{1} << c);
      return p;
    }
  }
  return ::operator new(std::size_t{1} << c);
}

void ical_block_give(void* p, std::size_t bytes) {
  if (!p) return;
  const int c = class_of(bytes);
  if (c >= 0) {
    Kept& k = kept();
    std::lock_guard<std::mutex> lock(k.mu);
    if (k.count[c] < kKeptPerClass && k.bytes + (std::size_t{1} << c) <= kKeptMaxBytes) {
      k.blocks[c][k.count[c]++] = p;
      k.bytes += std::size_t{1} << c;
      // A kept block may not be read until it is handed out again: the sanitizer still sees a
      // view that outlived its calendar.
      ASAN_POISON_MEMORY_REGION(p, std::size_t{1} << c);
      return;
    }
  }
  ::operator delete(p);
}

}  // namespace orvane
