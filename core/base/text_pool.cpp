#include "core/base/text_pool.h"

#include <mutex>
#include <utility>

namespace orvane {

namespace {

// Smaller buffers are cheap to make.
constexpr std::size_t kKeptMinBytes = 64 * 1024;
constexpr std::size_t kKeptMaxBytes = kTextKeptMaxBytes;

struct Pool {
  std::mutex mu;
  std::string kept;
};

Pool& pool() {
  static auto* p = new Pool();  // never destroyed: results may be freed during exit
  return *p;
}

}  // namespace

std::string text_pool_take(std::size_t capacity) {
  std::string out;
  if (capacity < kKeptMinBytes) {
    out.reserve(capacity);
    return out;
  }
  {
    auto& p = pool();
    std::lock_guard<std::mutex> lock(p.mu);
    out.swap(p.kept);
  }
  out.clear();
  out.reserve(capacity);
  return out;
}

void text_pool_give(std::string&& text) {
  if (text.capacity() < kKeptMinBytes || text.capacity() > kKeptMaxBytes) return;
  std::string old;
  auto& p = pool();
  std::lock_guard<std::mutex> lock(p.mu);
  if (p.kept.capacity() >= text.capacity()) return;
  old.swap(p.kept);
  p.kept.swap(text);
}

}  // namespace orvane
