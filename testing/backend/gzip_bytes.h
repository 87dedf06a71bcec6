// gzip streams for the test backend's answers.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace test_backend {

// One gzip member holding `text`.
std::string gzip(std::string_view text);
// One gzip member that unpacks to `count` zero bytes, made without holding them.
std::string gzip_zeros(std::size_t count);

}  // namespace test_backend
