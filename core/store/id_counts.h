// Counts by row id for one listing: an open-addressed table whose slots hold the id itself
// (up to a uuid's length) beside its count. A node map of tens of thousands of strings misses
// the cache several times on every look-up, and a slot that only points at its id still misses
// twice; a listing of a large library pays that once per task, so one slot is one cache line.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

class IdCounts {
 public:
  IdCounts() = default;
  IdCounts(IdCounts&&) = default;
  IdCounts& operator=(IdCounts&&) = default;
  // The slots go back to this thread's spare, for the next table.
  ~IdCounts() { keep(std::move(slots_)); }

  // Ids may come in any order; a repeated id adds to its count.
  void add(std::string_view id, std::int64_t n) { add(id, n, hash(id)); }
  // The same with the id's hash, as prefetch answered it.
  void add(std::string_view id, std::int64_t n, std::uint64_t h) {
    if (std::int64_t* c = slot_count(id, h)) {
      *c += n;
      return;
    }
    if ((used_ + 1) * 2 > slots_.size()) grow();
    Slot s;
    s.hash = h;
    s.count = n;
    s.length = static_cast<std::uint32_t>(id.size());
    if (id.size() <= kInline) {
      std::memcpy(s.inline_id, id.data(), id.size());
    } else {
      s.offset = static_cast<std::uint32_t>(long_ids_.size());
      long_ids_.append(id);
    }
    place(s);
    ++used_;
  }

  // Room for `n` ids without growing: a table of megabytes grown by doubling is written
  // several times over.
  void reserve(std::size_t n) {
    std::size_t size = slots_.empty() ? 64 : slots_.size();
    while (size < 2 * n) size *= 2;
    if (size > slots_.size()) rehash(size);
  }

  std::int64_t find(std::string_view id) const { return find(id, hash(id)); }

  // Starts loading the slot of `id` and answers its hash for find: a listing asks for it as
  // soon as it has the row's id, and reads the rest of the row while the slot arrives.
  std::uint64_t prefetch(std::string_view id) const {
    const std::uint64_t h = hash(id);
    if (!slots_.empty()) __builtin_prefetch(&slots_[h & (slots_.size() - 1)]);
    return h;
  }

  std::int64_t find(std::string_view id, std::uint64_t h) const {
    const std::int64_t* c = const_cast<IdCounts*>(this)->slot_count(id, h);
    return c ? *c : 0;
  }

 private:
  static constexpr std::size_t kInline = 40;
  static constexpr std::uint32_t kEmpty = 0xffffffffu;
  struct alignas(64) Slot {
    std::uint64_t hash = 0;
    std::int64_t count = 0;
    std::uint32_t length = kEmpty;  // kEmpty: the slot is free
    std::uint32_t offset = 0;       // into long_ids_, for ids longer than kInline
    char inline_id[kInline];
  };
  static_assert(sizeof(Slot) == 64);

  static std::uint64_t hash(std::string_view id) { return std::hash<std::string_view>{}(id); }

  std::string_view id_of(const Slot& s) const {
    return s.length <= kInline ? std::string_view(s.inline_id, s.length)
                               : std::string_view(long_ids_.data() + s.offset, s.length);
  }

  std::int64_t* slot_count(std::string_view id) { return slot_count(id, hash(id)); }

  std::int64_t* slot_count(std::string_view id, std::uint64_t h) {
    if (slots_.empty()) return nullptr;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = h & mask;; i = (i + 1) & mask) {
      Slot& s = slots_[i];
      if (s.length == kEmpty) return nullptr;
      if (s.hash == h && s.length == id.size() && id_of(s) == id) return &s.count;
    }
  }

  void place(const Slot& s) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = s.hash & mask;
    while (slots_[i].length != kEmpty) i = (i + 1) & mask;
    slots_[i] = s;
  }

  void grow() { rehash(slots_.empty() ? 64 : slots_.size() * 2); }

  // The slots of the largest table made on the thread, kept for the next one: a listing of a
  // large library makes a table of megabytes on every call, and fresh pages of that size cost
  // more in faults than filling them.
  static std::vector<Slot>& spare() {
    thread_local std::vector<Slot> slots;
    return slots;
  }
  static constexpr std::size_t kKeptMaxSlots = (std::size_t{32} << 20) / sizeof(Slot);
  static void keep(std::vector<Slot>&& slots) {
    if (slots.capacity() <= kKeptMaxSlots && slots.capacity() > spare().capacity()) spare().swap(slots);
  }

  void rehash(std::size_t size) {
    std::vector<Slot> fresh;
    if (spare().capacity() >= size) fresh.swap(spare());
    fresh.assign(size, Slot{});
    fresh.swap(slots_);
    for (const Slot& s : fresh)
      if (s.length != kEmpty) place(s);
    keep(std::move(fresh));
  }

  std::vector<Slot> slots_;
  std::size_t used_ = 0;
  std::string long_ids_;
};

}  // namespace orvane
