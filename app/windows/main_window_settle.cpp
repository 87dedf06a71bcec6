// The window settling after a sheet and after a whole render: a sheet's closing takes in only what
// it changed, and a large library's whole render gives back the heap it freed.
#include <system_error>

#include "system/heap_return.h"
#include "windows/main_window.h"

namespace main_window {

namespace {

// Below this many tasks a render frees too little to be worth the allocator's walk.
constexpr std::size_t HEAP_RETURN_TASKS = 10000;
constexpr int HEAP_RETURN_DELAY_MS = 1000;

}  // namespace

void MainWindow::_after_sheet() {
  std::uint64_t seen = listing_version_;
  const bool changed = !store_.listing_change_since(seen).empty();
  if (!changed && rendered_frame_ && *rendered_frame_ == _render_frame()) return;
  refresh_changes();
}

void MainWindow::_give_back_heap_soon(std::size_t tasks) {
  if (tasks < HEAP_RETURN_TASKS || heap_return_armed_) return;
  heap_return_armed_ = true;
  // Once the work that freed it (a sync's landing) has settled, and on a thread of its own: the
  // allocator's walk over a large heap would hold this thread for tens of milliseconds.
  scheduler_->single_shot(HEAP_RETURN_DELAY_MS, this, "give_back_heap", [this] {
    heap_return_armed_ = false;
    if (heap_return_threads_.running() > 0) return;
    try {
      heap_return_threads_.start("orvane-heap", [] { heap_return::give_back(); });
    } catch (const std::system_error&) {
      // No thread to spare: the heap stays with the process until the next whole render.
    }
  });
}

}  // namespace main_window
