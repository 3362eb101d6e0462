// How the strip's web view composites its page. Accelerated compositing pays
// off on a graphics card; rendered in software it makes the X server copy
// every frame of the whole window, about a fifth of a core for a still page
// with one small animation, so without a GPU the view paints directly.
#pragma once

#include <string>

namespace sorvane {

enum class Compositing { kAccelerated, kDirect };

// SORVANE_COMPOSITING ("on"/"off") decides when set; otherwise software GL
// (LIBGL_ALWAYS_SOFTWARE) or no GPU render node means painting directly.
Compositing choose_compositing(const char* override_value, const char* libgl_software, bool has_render_node);

// Whether dri_dir holds a GPU render node (renderD*).
bool has_render_node(const std::string& dri_dir = "/dev/dri");

}  // namespace sorvane
