// The strip window's outline. With a compositor the page's clear pixels are
// see-through; without one they show black, so the window is cut to what the
// page draws (the room's opaque shapes at the stage's scale, the cats and the
// interface's rectangles: the mask's drawn shape, or its hit rectangles from
// a page that sends no shape), and it follows a compositor starting or
// stopping.
#pragma once

#include <vector>

#include "base/app.h"
#include "base/window_types.h"
#include "platform/shell.h"

namespace sorvane {

// The mask's drawn rectangles in whole physical pixels of the client area, grown
// outward to cover every partly covered pixel; empty and broken ones dropped.
std::vector<RectI> shape_rects(const HitMask& mask);

// Cuts the window to the hit mask when no compositor runs, and shows it whole
// when one does or while the page has sent no rectangle yet (a page that never
// draws leaves a black window, not an invisible one).
void update_window_shape(App& app);

}  // namespace sorvane
