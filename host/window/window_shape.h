// The strip window's outline: the window is cut to what the page draws (the
// room's opaque shapes at the stage's scale, the cats and the interface's
// rectangles: the mask's drawn shape, or its hit rectangles from a page that
// sends no shape). Without a compositor the page's clear pixels would show
// black, and so they do under one that composites without alpha (the X
// server's own automatic compositing, `xcompmgr -a`), which reports itself
// like any other; cut, the strip looks the same under every compositor.
#pragma once

#include <vector>

#include "base/app.h"
#include "base/window_types.h"
#include "platform/shell.h"

namespace sorvane {

// The mask's drawn rectangles in whole physical pixels of the client area, grown
// outward to cover every partly covered pixel; empty and broken ones dropped.
std::vector<RectI> shape_rects(const HitMask& mask);
// The mask's hit rectangles the same way: where the window takes the pointer.
std::vector<RectI> catch_rects(const HitMask& mask);

// Cuts the window to the hit mask, and shows it whole while the page has sent
// no rectangle yet (a page that never draws leaves a window, not nothing);
// hands the shell where the window takes the pointer.
void update_window_shape(App& app);

}  // namespace sorvane
