#include "core/base/text_pool.h"

#include <mutex>
#include <utility>

namespace orvane {

namespace {

// Smaller buffers are cheap to make.
constexpr std::size_t kKeptMinBytes = 64 * 1024;
constexpr std::size_t kKeptMaxBytes = std::size_t{16} << 20;

// Two buffers: a listing put in order writes its rows into one and its answer into the other.
struct Pool {
  std::mutex mu;
  std::string kept[2];  // the larger first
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
    out.swap(p.kept[0]);
    p.kept[0].swap(p.kept[1]);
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
  // Keeps the two largest: the new text displaces the smaller of the kept ones.
  if (p.kept[1].capacity() >= text.capacity()) return;
  old.swap(p.kept[1]);
  p.kept[1].swap(text);
  if (p.kept[1].capacity() > p.kept[0].capacity()) p.kept[0].swap(p.kept[1]);
}

}  // namespace orvane
