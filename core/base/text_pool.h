#pragma once

#include <cstddef>
#include <string>

namespace orvane {

// The largest text whose buffer is kept for reuse: the bound on a command's argument text.
inline constexpr std::size_t kTextKeptMaxBytes = std::size_t{256} << 20;

// Buffers for results of megabytes, such as the whole task listing. Fresh memory of that size
// costs as much in page faults as writing the text, so the boundary gives a result's buffer
// back once the caller has freed it, and the next large result is written into it. Two buffers
// are kept, the two largest seen up to kTextKeptMaxBytes each; any thread may take or give.
std::string text_pool_take(std::size_t capacity);
void text_pool_give(std::string&& text);

}  // namespace orvane
