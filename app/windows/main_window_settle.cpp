// The window settling after a sheet and after a whole render: a sheet's closing takes in only what
// it changed, and a large library's whole render gives back the heap it freed.
#include "system/heap_return.h"
#include "windows/main_window.h"

namespace main_window {

namespace {

// Below this many tasks a render frees too little to be worth the allocator's walk.
constexpr std::size_t HEAP_RETURN_TASKS = 10000;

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
  scheduler_->single_shot(0, this, "give_back_heap", [this] {
    heap_return_armed_ = false;
    heap_return::give_back();
  });
}

}  // namespace main_window
