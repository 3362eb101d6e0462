#include "platform/linux/xdg_paths.h"

#include <cstdlib>

namespace sorvane {
namespace {

// XDG variables count only when they hold an absolute path.
std::string absolute_env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return {};
  std::string path(value);
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

Result<std::string> base_dir(const char* variable, const char* under_home) {
  std::string dir = absolute_env(variable);
  if (!dir.empty()) return dir;
  std::string home = absolute_env("HOME");
  if (home.empty()) return fail(std::string("unknown path: neither ") + variable + " nor HOME is set");
  if (home == "/") home.clear();
  return home + under_home;
}

}  // namespace

Result<std::string> xdg_data_dir(std::string_view identifier) {
  auto base = base_dir("XDG_DATA_HOME", "/.local/share");
  if (!base) return base;
  return *base + "/" + std::string(identifier);
}

Result<std::string> xdg_autostart_dir() {
  auto base = base_dir("XDG_CONFIG_HOME", "/.config");
  if (!base) return base;
  return *base + "/autostart";
}

std::string xdg_runtime_dir() { return absolute_env("XDG_RUNTIME_DIR"); }

}  // namespace sorvane
