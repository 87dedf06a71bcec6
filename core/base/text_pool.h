#pragma once

#include <cstddef>
#include <string>

namespace orvane {

// The bound on a command's argument text, up to which a reader may keep its buffers for reuse.
inline constexpr std::size_t kTextKeptMaxBytes = std::size_t{256} << 20;

// Buffers for results of megabytes, such as the whole task listing. Fresh memory of that size
// costs as much in page faults as writing the text, so the boundary gives a result's buffer
// back once the caller has freed it, and the next large result is written into it. Two buffers
// are kept, the two largest seen up to 16 MiB each (the listing of some forty thousand tasks);
// any thread may take or give. A larger one goes back to the system: kept, two of them would
// hold tens of megabytes through everything the window builds after reading them.
std::string text_pool_take(std::size_t capacity);
void text_pool_give(std::string&& text);

}  // namespace orvane
