// A library in a folder of its own under the temporary directory, removed with the object.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>

#include "seam/store.h"

namespace bench_library {

struct TempLibrary {
  std::filesystem::path dir;
  std::unique_ptr<store::Store> store;

  explicit TempLibrary(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    dir = pattern;
    store = std::make_unique<store::Store>(dir / "velora.db");
  }
  ~TempLibrary() {
    store.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  TempLibrary(const TempLibrary&) = delete;
  TempLibrary& operator=(const TempLibrary&) = delete;
};

}  // namespace bench_library
