// Counts by row id for one listing: the ids in one buffer and an open-addressed table of
// their places. A node map of tens of thousands of strings misses the cache several times on
// every look-up, which a listing of a large library pays once per task.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

class IdCounts {
 public:
  // Ids may come in any order; a repeated id adds to its count.
  void add(std::string_view id, std::int64_t n) {
    if (std::int64_t* c = slot_count(id)) {
      *c += n;
      return;
    }
    if ((entries_.size() + 1) * 2 > slots_.size()) grow();
    const std::uint64_t h = hash(id);
    entries_.push_back({static_cast<std::uint32_t>(ids_.size()), static_cast<std::uint32_t>(id.size()), h, n});
    ids_.append(id);
    place(static_cast<std::uint32_t>(entries_.size() - 1), h);
  }

  std::int64_t find(std::string_view id) const {
    const std::int64_t* c = const_cast<IdCounts*>(this)->slot_count(id);
    return c ? *c : 0;
  }

 private:
  struct Entry {
    std::uint32_t offset, length;
    std::uint64_t hash;
    std::int64_t count;
  };
  static constexpr std::uint32_t kEmpty = 0xffffffffu;

  static std::uint64_t hash(std::string_view id) { return std::hash<std::string_view>{}(id); }

  std::int64_t* slot_count(std::string_view id) {
    if (slots_.empty()) return nullptr;
    const std::uint64_t h = hash(id);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = h & mask;; i = (i + 1) & mask) {
      const std::uint32_t e = slots_[i];
      if (e == kEmpty) return nullptr;
      Entry& entry = entries_[e];
      if (entry.hash == h && std::string_view(ids_.data() + entry.offset, entry.length) == id) return &entry.count;
    }
  }

  void place(std::uint32_t e, std::uint64_t h) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = h & mask;
    while (slots_[i] != kEmpty) i = (i + 1) & mask;
    slots_[i] = e;
  }

  void grow() {
    slots_.assign(slots_.empty() ? 64 : slots_.size() * 2, kEmpty);
    for (std::uint32_t e = 0; e < entries_.size(); ++e) place(e, entries_[e].hash);
  }

  std::string ids_;
  std::vector<Entry> entries_;
  std::vector<std::uint32_t> slots_;
};

}  // namespace orvane
