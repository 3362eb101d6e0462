// Shared scene for the strip-window tests: a fake shell, the in-memory file
// system, and a registered AppState.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/app.h"
#include "base/app_state.h"
#include "platform/fake/fake_shell.h"
#include "platform/fake/memory_files.h"

namespace sorvane::testing {

inline constexpr char kDataDir[] = "/data/app.sorvane.cafe";
inline constexpr char kLayoutPath[] = "/data/app.sorvane.cafe/window.json";

// 1920×1080 at (0, 0), work area 1920×1040: the monitor most cases use.
inline PlatformMonitor monitor_1080(std::string name = "", RectI rect = {0, 0, 1920, 1080}, int64_t work_h = 1040,
                                    double scale = 1.0, bool primary = true) {
  PlatformMonitor m;
  m.name = std::move(name);
  m.rect = rect;
  m.work_area = {rect.x, rect.y, rect.w, work_h};
  m.scale_factor = scale;
  m.primary = primary;
  return m;
}

struct WindowScene : ::testing::Test {
  FakeShell shell;
  MemoryFiles files;
  App app{shell, files};
  AppState* st = nullptr;

  WindowScene() {
    shell.monitor_list = {monitor_1080()};
    start(WindowLayout{});
  }
  void start(const WindowLayout& layout) {
    app.manage(std::make_unique<AppState>(kDataDir, layout));
    st = &app.state();
  }
  WindowLayout layout() {
    MutexLock lock(st->layout_mu);
    return st->layout;
  }
  void set_layout(const WindowLayout& l) {
    MutexLock lock(st->layout_mu);
    st->layout = l;
  }
  // Every write of window.json fails with text.
  void fail_layout_writes(const std::string& text) {
    files.failures["write_synced " + std::string(kLayoutPath) + ".tmp"] = text;
  }
  size_t layout_writes() const {
    size_t n = 0;
    for (const auto& w : files.written) n += w == std::string(kLayoutPath) + ".tmp";
    return n;
  }
};

}  // namespace sorvane::testing
