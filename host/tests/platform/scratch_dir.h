// Removing a test's scratch tree while a web view's network process may
// still be writing its caches there: a file vanishing in the middle of the
// walk is tried again, not a failure of the suite.
#pragma once

#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>

namespace sorvane::testing {

inline void remove_scratch(const std::filesystem::path& dir) {
  for (int attempt = 0; attempt < 10; ++attempt) {
    std::error_code error;
    std::filesystem::remove_all(dir, error);
    if (!error) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

}  // namespace sorvane::testing
