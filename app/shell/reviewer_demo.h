// The app-reviewer demo's library: made up in a private temporary folder outside the data
// folder, thrown away at the end, and the Reviewer the application object calls.
#pragma once

#include <filesystem>
#include <functional>

#include "shell/reviewer.h"

namespace reviewer {

// A new folder "orvane-demo-…" (0700) in the system's temporary folder with a filled library.
// Throws std::runtime_error "the demo library must never live in the real data folder" when
// the folder resolves into the data folder; on any failure the folder made is gone again.
// `build` fills the new library (tests hand a failing one).
DemoStore open_demo_store(const std::function<void(store::Store&)>& build);
DemoStore open_demo_store();
// Replaces the lists of a fresh library by the demo's four and adds its 26 made-up tasks, dated
// around the moment of building; leaves nothing to undo.
void build_demo(store::Store& store);
// Closes the demo library (both its connections), then deletes its folder; never fails.
void discard_demo(DemoStore demo) noexcept;

// True when `folder` is `base` or lies inside it, judged by path components after resolving
// links, never by a text prefix.
bool lies_within(const std::filesystem::path& folder, const std::filesystem::path& base);

// The real demo, for the application object.
class DemoReviewer : public Reviewer {
 public:
  DemoStore open_demo_store() override { return reviewer::open_demo_store(); }
  void discard_demo(DemoStore demo) noexcept override { reviewer::discard_demo(std::move(demo)); }
};

}  // namespace reviewer
