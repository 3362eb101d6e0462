// How the strip's web view composites its page. Accelerated compositing pays
// off on a graphics card; rendered in software it makes the X server copy
// every frame of the whole window, about a fifth of a core for a still page
// with one small animation, so without a GPU the view paints directly where
// it can. It cannot where a compositor shows the window's clear parts:
// painting directly, this WebKitGTK lays each changed patch over the old
// picture instead of replacing it, so whatever turns clear (a bubble that
// moves, a panel that shrinks) stays on screen as a ghost. Without a
// compositor the window is cut to what the page draws, which hides them.
#pragma once

#include <string>

namespace sorvane {

enum class Compositing { kAccelerated, kDirect };

// Whether WebGL is a software rasteriser here: software GL forced
// (LIBGL_ALWAYS_SOFTWARE) or no GPU render node.
bool software_gl(const char* libgl_software, bool has_render_node);

// SORVANE_COMPOSITING ("on"/"off") decides when set; otherwise the view
// paints directly only with software GL and no compositor showing its clear
// parts. The view keeps its mode: WebKit stops drawing when it is switched
// into compositing later, so a compositor that starts afterwards is not followed.
Compositing choose_compositing(const char* override_value, bool software_gl, bool clear_shows_through);

// Whether dri_dir holds a GPU render node (renderD*).
bool has_render_node(const std::string& dri_dir = "/dev/dri");

}  // namespace sorvane
