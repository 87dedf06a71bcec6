// Large blocks of the calendar reader, kept for the next parse. A feed is read again and again
// at the same size: its arrays and text chunks come back from here rather than from the heap,
// so a parse in a steady state asks the heap for no large block (none to fault in, and no heap
// upkeep on its account). Blocks under 1 KiB come from the heap as usual.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace orvane {

void* ical_block_take(std::size_t bytes);
// `bytes` is what was asked of ical_block_take for `p`.
void ical_block_give(void* p, std::size_t bytes);

template <class T>
struct IcalReuse {
  using value_type = T;
  IcalReuse() = default;
  template <class U>
  IcalReuse(const IcalReuse<U>&) {}
  T* allocate(std::size_t n) { return static_cast<T*>(ical_block_take(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) { ical_block_give(p, n * sizeof(T)); }
  friend bool operator==(const IcalReuse&, const IcalReuse&) { return true; }
};

template <class T>
using IcalVector = std::vector<T, IcalReuse<T>>;

// Frees a block of `bytes` taken by ical_block_take.
struct IcalBlockGive {
  std::size_t bytes = 0;
  void operator()(void* p) const { ical_block_give(p, bytes); }
};
template <class T>
using IcalBlock = std::unique_ptr<T[], IcalBlockGive>;

// `n` records of a trivially destructible T, default-made, in a reused block.
template <class T>
IcalBlock<T> ical_block_make(std::size_t n) {
  static_assert(std::is_trivially_destructible_v<T>);
  T* p = static_cast<T*>(ical_block_take(n * sizeof(T)));
  for (std::size_t i = 0; i < n; ++i) new (p + i) T;
  return IcalBlock<T>(p, IcalBlockGive{n * sizeof(T)});
}

}  // namespace orvane
