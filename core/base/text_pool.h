#pragma once

#include <cstddef>
#include <string>

namespace orvane {

// Buffers for results of megabytes, such as the whole task listing. Fresh memory of that size
// costs as much in page faults as writing the text, so the boundary gives a result's buffer
// back once the caller has freed it, and the next large result is written into it. One buffer
// is kept; any thread may take or give.
std::string text_pool_take(std::size_t capacity);
void text_pool_give(std::string&& text);

}  // namespace orvane
