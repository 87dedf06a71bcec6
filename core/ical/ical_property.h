// One content line of a calendar text: name, parameters and raw value, each a view into the
// reader's unfolded copy of the text (or into whatever text a caller keeps alive).
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "core/ical/ical_blocks.h"

namespace orvane {

struct IcalParam {
  std::string_view name;  // ASCII upper case
  std::string_view value;
};

struct IcalProperty {
  std::string_view name;  // ASCII upper case
  std::span<const IcalParam> params;
  std::string_view value;  // as written
};

using IcalProps = std::span<const IcalProperty>;

// The first property whose name equals `upper_name` byte for byte.
inline const IcalProperty* ical_prop_first(IcalProps props, std::string_view upper_name) {
  for (const IcalProperty& p : props)
    if (p.name == upper_name) return &p;
  return nullptr;
}

// Keeps runs of records in chunks that never move, so spans into it stay valid while it grows:
// the properties of a whole calendar take a few reused blocks instead of an allocation or more
// each.
template <class T>
class IcalArena {
 public:
  std::span<const T> add(std::span<const T> items) {
    if (items.empty()) return {};
    if (room_ < items.size()) {
      const std::size_t size = std::max(kChunk, items.size());
      chunks_.push_back(ical_block_make<T>(size));
      next_ = chunks_.back().get();
      room_ = size;
    }
    T* at = next_;
    std::copy(items.begin(), items.end(), at);
    next_ += items.size();
    room_ -= items.size();
    return {at, items.size()};
  }

 private:
  static constexpr std::size_t kChunk = 4096;
  IcalVector<IcalBlock<T>> chunks_;
  T* next_ = nullptr;
  std::size_t room_ = 0;
};

}  // namespace orvane
