/*
 * Turns the platform's monitor list into ids, usable areas and a choice of monitor for a
 * rectangle, and answers the two monitor commands from them. The helpers are pure functions over a
 * list the caller has already read, while list_monitors, host_work_area and window_rect ask the
 * shell afresh on each call. Choosing goes from the rectangle's centre, to its overlap, to the
 * primary or first monitor. Results are narrowed to 32 bits when they become records, and are then
 * written as compact JSON with keys in a fixed order.
 */
#include "window/monitors.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "base/app_state.h"
#include "platform/page_json.h"

namespace sorvane {

// An unnamed monitor is known by its position, so its id changes when the desktop is rearranged,
// and a layout saved under the old id no longer matches it.
std::string monitor_id(const PlatformMonitor& m) {
  if (!m.name.empty()) return m.name;
  return "monitor@" + std::to_string(m.rect.x) + "," + std::to_string(m.rect.y);
}

int64_t taskbar_allowance(double scale_factor) {
  // Scale 1.5 gives 72. Scales below 1 and NaN both give 48.
  double v = std::round(48.0 * std::fmax(scale_factor, 1.0));  // fmax treats NaN as missing
  // The test is made before the cast because converting an out-of-range double to an integer is
  // undefined; an infinite scale ends here.
  if (!(v < 2147483647.0)) return std::numeric_limits<int32_t>::max();
  return static_cast<int64_t>(v);
}

RectI usable_work_area(const PlatformMonitor& m) {
  RectI area = m.work_area;
  if (area == m.rect) {
    area.h -= taskbar_allowance(m.scale_factor);
    // A 1080-high monitor at scale 1 keeps 1032. One only 48 high would drop to 0 and is held at
    // 1, so later size limits stay positive.
    if (area.h < 2) area.h = 1;
  }
  return area;
}

std::optional<PlatformMonitor> monitor_for_rect(const RectI& r, const Monitors& monitors) {
  int64_t cx = r.x + r.w / 2;
  int64_t cy = r.y + r.h / 2;
  for (const auto& m : monitors) {
    const RectI& f = m.rect;
    // With monitors at x 0 and x 1920, both 1920 wide, a centre at 1920 belongs to the second
    // alone, since the first ends just before it.
    if (f.x <= cx && cx < f.x + f.w && f.y <= cy && cy < f.y + f.h) return m;
  }
  const PlatformMonitor* best = nullptr;
  int64_t best_area = 0;
  for (const auto& m : monitors) {
    const RectI& f = m.rect;
    // Each side is floored at zero before multiplying; otherwise a rectangle apart from the
    // monitor on both axes would have two negative sides and a positive area.
    int64_t ow = std::max<int64_t>(0, std::min(f.x + f.w, r.x + r.w) - std::max(f.x, r.x));
    int64_t oh = std::max<int64_t>(0, std::min(f.y + f.h, r.y + r.h) - std::max(f.y, r.y));
    int64_t area = ow * oh;
    // Merely touching a monitor gives area 0 and does not count, so a window wholly off screen
    // yields none and the caller decides on a fallback.
    if (area > 0 && area >= best_area) {
      best = &m;
      best_area = area;
    }
  }
  if (!best) return std::nullopt;
  return *best;
}

std::optional<PlatformMonitor> fallback_monitor(const Monitors& monitors) {
  for (const auto& m : monitors) {
    if (m.primary) return m;
  }
  if (monitors.empty()) return std::nullopt;
  return monitors.front();
}

std::optional<PlatformMonitor> monitor_or_fallback(const RectI& rect, const Monitors& monitors) {
  if (auto m = monitor_for_rect(rect, monitors)) return m;
  return fallback_monitor(monitors);
}

std::vector<MonitorArea> work_area_of(const Monitors& monitors) {
  std::vector<MonitorArea> out;
  out.reserve(monitors.size());
  for (const auto& m : monitors) out.push_back({monitor_id(m), usable_work_area(m)});
  return out;
}

int32_t narrow_i32(int64_t v) {
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(v);
}

ScreenRect to_screen_rect(const RectI& r) {
  return ScreenRect{narrow_i32(r.x), narrow_i32(r.y), narrow_i32(r.w), narrow_i32(r.h)};
}

MonitorInfo monitor_info_of(const PlatformMonitor& m, const std::optional<std::string>& primary_id) {
  MonitorInfo info;
  info.id = monitor_id(m);
  info.name = m.name;
  info.scale_factor = m.scale_factor;
  info.work_area = to_screen_rect(usable_work_area(m));
  info.rect = to_screen_rect(m.rect);
  // Compared by id, so without a primary id no record is marked primary.
  info.primary = primary_id && *primary_id == info.id;
  return info;
}

namespace {

nlohmann::ordered_json rect_record(const ScreenRect& r) { return {{"x", r.x}, {"y", r.y}, {"w", r.w}, {"h", r.h}}; }

// The scale is the shortest text that reads back as the same double, "1.0"
// for whole numbers, null when not finite: the JSON writer's own numbers.
nlohmann::ordered_json monitor_record(const MonitorInfo& m) {
  return {{"id", m.id},
          {"name", m.name},
          {"scaleFactor", m.scale_factor},
          {"workArea", rect_record(m.work_area)},
          {"rect", rect_record(m.rect)},
          {"primary", m.primary}};
}

std::string compact(const nlohmann::ordered_json& value) {
  // Indent -1 keeps the text on one line, and non-ASCII characters are left unescaped. Invalid
  // UTF-8, say in a monitor's name, is replaced rather than making dump throw.
  return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace

std::string monitors_compact_text(const std::vector<MonitorInfo>& monitors) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const auto& m : monitors) list.push_back(monitor_record(m));
  return compact(list);
}

std::string screen_rect_compact_text(const ScreenRect& r) { return compact(rect_record(r)); }

Json monitors_to_json(const std::vector<MonitorInfo>& monitors) { return ready_json(monitors_compact_text(monitors)); }
Json screen_rect_to_json(const ScreenRect& r) { return ready_json(screen_rect_compact_text(r)); }

std::optional<RectI> window_rect(Shell& shell) {
  auto pos = shell.outer_position();
  auto size = shell.outer_size();
  if (!pos || !size) return std::nullopt;
  return RectI{pos->x, pos->y, size->w, size->h};
}

Result<std::vector<MonitorInfo>> list_monitors(App& app) {
  auto monitors = app.shell().monitors();
  if (!monitors) return fail(monitors.error());
  std::optional<std::string> primary_id;
  // fallback_monitor may return the first listed monitor when none is primary; the second test
  // keeps that one from being reported as primary.
  if (auto primary = fallback_monitor(*monitors); primary && primary->primary) primary_id = monitor_id(*primary);
  std::vector<MonitorInfo> out;
  out.reserve(monitors->size());
  for (const auto& m : *monitors) out.push_back(monitor_info_of(m, primary_id));
  return out;
}

std::optional<ScreenRect> host_work_area(App& app) {
  auto monitors = app.shell().monitors();
  if (!monitors) return std::nullopt;
  std::optional<PlatformMonitor> m;
  // An unreadable window rectangle is not a failure here: m stays empty and the fallback monitor
  // answers instead.
  if (auto rect = window_rect(app.shell())) m = monitor_for_rect(*rect, *monitors);
  if (!m) m = fallback_monitor(*monitors);
  if (!m) return std::nullopt;
  return to_screen_rect(usable_work_area(*m));
}

}  // namespace sorvane
