/*
 * Settles how the web view draws from plain values the caller supplies, so only the render node
 * check touches the system.
 */
#include "platform/linux/web_view_mode.h"

#include <cstring>
#include <filesystem>
#include <string_view>

namespace sorvane {

bool software_gl(const char* libgl_software, bool render_node) {
  // Unset, empty and "0" leave it unforced; any other text forces it, even "false".
  bool forced = libgl_software != nullptr && *libgl_software != '\0' && std::strcmp(libgl_software, "0") != 0;
  return forced || !render_node;
}

Compositing choose_compositing(const char* override_value, bool software, bool clear_shows_through) {
  std::string_view wanted = override_value ? override_value : "";
  if (wanted == "on") return Compositing::kAccelerated;
  if (wanted == "off") return Compositing::kDirect;
  return software && !clear_shows_through ? Compositing::kDirect : Compositing::kAccelerated;
}

bool has_render_node(const std::string& dri_dir) {
  std::error_code error;
  // With error passed, a folder that cannot be opened gives an empty loop, hence false.
  for (const auto& entry : std::filesystem::directory_iterator(dri_dir, error)) {
    if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
  }
  return false;
}

}  // namespace sorvane
