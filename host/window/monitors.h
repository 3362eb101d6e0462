// The host's view of monitors shared by every placing operation: ids, the
// usable work area, and which monitor a rectangle belongs to. All arithmetic
// is 64-bit; values are narrowed to 32 bits only where a record stores them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/app.h"
#include "base/window_types.h"
#include "platform/shell.h"

namespace sorvane {

using Monitors = std::vector<PlatformMonitor>;

// The non-empty name, else "monitor@<x>,<y>" of the full rectangle.
std::string monitor_id(const PlatformMonitor& monitor);

// The work area, except that a work area equal to the full rectangle loses a
// taskbar allowance of round(48 × max(scale, 1)) from its height (at least 1
// is left): some desktops report no struts even with a panel at the bottom.
RectI usable_work_area(const PlatformMonitor& monitor);
int64_t taskbar_allowance(double scale_factor);

// The first monitor holding the rectangle's centre (right and bottom edges
// excluded), else the one with the largest overlap (later wins a tie), else none.
std::optional<PlatformMonitor> monitor_for_rect(const RectI& rect, const Monitors& monitors);
// The primary monitor, else the first listed.
std::optional<PlatformMonitor> fallback_monitor(const Monitors& monitors);
// monitor_for_rect, else fallback_monitor.
std::optional<PlatformMonitor> monitor_or_fallback(const RectI& rect, const Monitors& monitors);

struct MonitorArea {
  std::string id;
  RectI area;  // usable work area
};
std::vector<MonitorArea> work_area_of(const Monitors& monitors);

MonitorInfo monitor_info_of(const PlatformMonitor& monitor, const std::optional<std::string>& primary_id);

// Saturating narrowing to the 32-bit record fields.
int32_t narrow_i32(int64_t v);
ScreenRect to_screen_rect(const RectI& rect);

// The compact answers of "list_monitors" and "host_work_area", keys in
// record order; the *_to_json forms carry them to the page unchanged.
std::string monitors_compact_text(const std::vector<MonitorInfo>& monitors);
std::string screen_rect_compact_text(const ScreenRect& rect);
Json monitors_to_json(const std::vector<MonitorInfo>& monitors);
Json screen_rect_to_json(const ScreenRect& rect);

// The "list_monitors" command: every monitor with its id and usable area.
Result<std::vector<MonitorInfo>> list_monitors(App& app);
// The "host_work_area" command: the usable work area of the window's monitor
// (else the fallback monitor); none without monitors.
std::optional<ScreenRect> host_work_area(App& app);

// The window's outer rectangle, when both reads succeed.
std::optional<RectI> window_rect(Shell& shell);

}  // namespace sorvane
