// Shared scene for the strip-window tests: a fake shell, an in-memory file
// system that records every write, and a registered AppState.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/app.h"
#include "app/app_state.h"
#include "platform/fake/fake_shell.h"
#include "platform/files.h"

namespace sorvane::testing {

class MemFiles : public Files {
 public:
  std::map<std::string, std::string> files;
  std::vector<std::string> writes;  // paths of completed write_synced calls
  std::string write_error;          // non-empty: write_synced fails with it

  Result<std::string> read(const std::string& path) override {
    auto it = files.find(path);
    if (it == files.end()) return fail("No such file or directory (os error 2)");
    return it->second;
  }
  bool exists(const std::string& path) override { return files.count(path) > 0; }
  Status create_dirs(const std::string&) override { return {}; }
  Status write_synced(const std::string& path, std::string_view content) override {
    if (!write_error.empty()) return fail(write_error);
    files[path] = std::string(content);
    writes.push_back(path);
    return {};
  }
  Status rename(const std::string& from, const std::string& to) override {
    auto it = files.find(from);
    if (it == files.end()) return fail("rename: missing " + from);
    files[to] = it->second;
    files.erase(it);
    return {};
  }
  Status sync_dir(const std::string&) override { return {}; }
  Status remove(const std::string& path) override {
    files.erase(path);
    return {};
  }
};

inline constexpr char kDataDir[] = "/data/app.sorvane.cafe";
inline constexpr char kLayoutPath[] = "/data/app.sorvane.cafe/window.json";

// 1920×1080 at (0, 0), work area 1920×1040: the monitor most cases use.
inline PlatformMonitor monitor_1080(std::string name = "", RectI rect = {0, 0, 1920, 1080},
                                    int64_t work_h = 1040, double scale = 1.0, bool primary = true) {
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
  MemFiles files;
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
  size_t layout_writes() const {
    size_t n = 0;
    for (const auto& w : files.writes) n += w == std::string(kLayoutPath) + ".tmp";
    return n;
  }
};

}  // namespace sorvane::testing
