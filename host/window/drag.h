// Dragging the strip window: the system move-drag, the bookkeeping of the
// window's moves while a drag is pending, settling and edge snapping.
#pragma once

#include <optional>
#include <string_view>

#include "base/app.h"
#include "base/window_types.h"

namespace sorvane {

inline constexpr int64_t kSettleQuietMs = 250;

struct Snap {
  PointI pos;
  DockEdge edge = DockEdge::kFree;
};
// Pulls the rectangle into the area, then snaps each axis to the nearer edge
// within `distance` (left and bottom win ties).
Snap snap_to_edges(const RectI& rect, const RectI& area, int64_t distance);
// round(24 × scale), halves away from zero; 0 for a factor that is not a number.
int64_t snap_distance(double scale_factor);

// The "start_drag" command: the system move-drag, when the left button is
// down and the layout is not locked; false when no drag began. `pressed` is
// where the press was, in the page's pixels of the client area: that point
// stays under the pointer.
Result<bool> start_drag(App& app, std::optional<MaskPoint> pressed = std::nullopt);
// The shell's events for the strip window (moves, scale, close).
void on_overlay_window_event(App& app, std::string_view label, const WindowEvent& event);
void on_window_moved(App& app, int64_t x, int64_t y);
// Called by the click-through poller on every pass.
void settle_drag(App& app);

}  // namespace sorvane
