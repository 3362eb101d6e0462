// Placing the strip window: the geometry helpers shared by fitting, drag
// settling and the off-screen rescue, the program's own moves, and the
// operations that store a placement in the layout.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/app.h"
#include "base/window_types.h"
#include "window/monitors.h"

namespace sorvane {

// The "fit_window" command: sizes the window to the page's request at its
// scale and places it on its monitor.
Status fit_window(App& app, uint32_t width, uint32_t height, uint8_t scale);

PointI clamp_into_area(const RectI& rect, const RectI& area);
PointI align_to_edge(const RectI& rect, const RectI& area, DockEdge edge);

struct Placement {
  PointI pos;
  DockEdge edge = DockEdge::kBottom;
  bool found = false;  // the saved monitor is among the available ones
};
Placement place_from_layout(const std::optional<WindowLayout>& saved, const std::vector<MonitorArea>& monitors,
                            const RectI& fallback_area, int64_t w, int64_t h);

// Records the position as the host's own before asking for the move, so the
// move event it causes is not taken for the user's drag. A failed move is ignored.
void set_window_position(App& app, int64_t x, int64_t y);

// Each updates the layout and rewrites window.json, under the layout lock,
// only when a field changed; a failed write is logged to standard error.
void store_layout_fit(App& app, int64_t x, int64_t y, DockEdge edge, uint8_t scale);
void store_layout_fit_monitor(App& app, const std::string& monitor_id, int64_t x, int64_t y, uint8_t scale);
void store_layout_drag(App& app, const std::string& monitor_id, DockEdge edge, int64_t x, int64_t y);

}  // namespace sorvane
