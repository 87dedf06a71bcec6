// The app-reviewer demo's library: made up, in a temporary folder, thrown away at the end.
#pragma once

#include <filesystem>
#include <memory>

#include "seam/store.h"

namespace reviewer {

struct DemoStore {
  std::unique_ptr<store::Store> store;
  std::filesystem::path folder;
};

class Reviewer {
 public:
  virtual ~Reviewer() = default;
  // A new filled demo library; throws when its folder would lie in the real data folder.
  virtual DemoStore open_demo_store() = 0;
  // Closes the demo library and deletes its folder, ignoring errors.
  virtual void discard_demo(DemoStore demo) noexcept = 0;
};

}  // namespace reviewer
