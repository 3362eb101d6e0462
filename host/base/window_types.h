// The strip window's records shared by the host core and the window services.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sorvane {

enum class DockEdge { kBottom, kTop, kLeft, kRight, kFree };

// The strip window's stored place (window.json).
struct WindowLayout {
  std::string monitor_id;
  DockEdge edge = DockEdge::kBottom;
  int32_t x = 0;
  int32_t y = 0;
  uint8_t scale = 2;
  bool locked = false;
  bool on_top = false;
  bool operator==(const WindowLayout&) const = default;
};

// One rectangle of the page's hit mask, physical pixels relative to the origin.
struct MaskRect {
  double x = 0, y = 0, w = 0, h = 0;
  bool operator==(const MaskRect&) const = default;
};

struct MaskPoint {
  double x = 0, y = 0;
  bool operator==(const MaskPoint&) const = default;
};

struct HitMask {
  std::vector<MaskRect> rects;
  MaskPoint origin;
  uint32_t scale = 0;  // stored, never read
  // What the page draws, relative to the origin, when the page tells it
  // apart from the rectangles that catch the mouse (those keep a margin
  // round small targets that must not show without a compositor).
  std::optional<std::vector<MaskRect>> shape;
  bool operator==(const HitMask&) const = default;
};

struct ScreenRect {
  int32_t x = 0, y = 0, w = 0, h = 0;
  bool operator==(const ScreenRect&) const = default;
};

struct MonitorInfo {
  std::string id;
  std::string name;
  double scale_factor = 1.0;
  ScreenRect work_area;  // the usable work area
  ScreenRect rect;
  bool primary = false;
};

}  // namespace sorvane
