#include "platform/linux/web_view_mode.h"

#include <cstring>
#include <filesystem>
#include <string_view>

namespace sorvane {

Compositing choose_compositing(const char* override_value, const char* libgl_software, bool render_node) {
  std::string_view wanted = override_value ? override_value : "";
  if (wanted == "on") return Compositing::kAccelerated;
  if (wanted == "off") return Compositing::kDirect;
  bool software = libgl_software != nullptr && *libgl_software != '\0' && std::strcmp(libgl_software, "0") != 0;
  return software || !render_node ? Compositing::kDirect : Compositing::kAccelerated;
}

bool has_render_node(const std::string& dri_dir) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(dri_dir, error)) {
    if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
  }
  return false;
}

}  // namespace sorvane
