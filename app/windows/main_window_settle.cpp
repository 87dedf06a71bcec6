// The window settling after a sheet and after a whole render: a sheet's closing takes in only what
// it changed, and a large library's whole render gives back the heap it freed.
#include <system_error>

#include "system/heap_return.h"
#include "windows/main_window.h"

namespace main_window {

namespace {

// Below this many tasks a render frees too little to be worth the allocator's walk.
constexpr std::size_t HEAP_RETURN_TASKS = 10000;
// Pages handed back are faulted in and zeroed again by the next large render: they go only
// once edits have paused, not between the steps of a burst.
constexpr int HEAP_RETURN_QUIET_MS = 5000;

}  // namespace

void MainWindow::_after_sheet() {
  std::uint64_t seen = listing_version_;
  const bool changed = !store_.listing_change_since(seen).empty();
  if (!changed && rendered_frame_ && *rendered_frame_ == _render_frame() && _shown_views_hold_drawn()) return;
  refresh_changes();
}

void MainWindow::_give_back_heap_soon(std::size_t tasks) {
  if (tasks < HEAP_RETURN_TASKS) return;
  const std::uint64_t asked = ++heap_return_asked_;
  // Once the work that freed it (a sync's landing) has settled, and on a thread of its own: the
  // allocator's walk over a large heap would hold this thread for tens of milliseconds.
  scheduler_->single_shot(HEAP_RETURN_QUIET_MS, this, "give_back_heap", [this, asked] {
    if (asked != heap_return_asked_ || heap_return_threads_.running() > 0) return;
    try {
      heap_return_threads_.start("orvane-heap", [] { heap_return::give_back(); });
    } catch (const std::system_error&) {
      // No thread to spare: the heap stays with the process until the next whole render.
    }
  });
}

}  // namespace main_window
