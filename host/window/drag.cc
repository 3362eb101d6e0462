#include "window/drag.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "base/app_state.h"
#include "base/events.h"
#include "window/monitors.h"
#include "window/placement.h"
#include "window/window_shape.h"

namespace sorvane {

Snap snap_to_edges(const RectI& rect, const RectI& a, int64_t d) {
  PointI c = clamp_into_area(rect, a);
  int64_t dl = c.x - a.x;
  int64_t dr = a.x + a.w - rect.w - c.x;
  int64_t dt = c.y - a.y;
  int64_t db = a.y + a.h - rect.h - c.y;
  Snap s{c, DockEdge::kFree};
  std::optional<DockEdge> horizontal, vertical;
  if (dl <= d && dl <= dr) {
    s.pos.x = a.x;
    horizontal = DockEdge::kLeft;
  } else if (dr <= d) {
    s.pos.x = a.x + a.w - rect.w;
    horizontal = DockEdge::kRight;
  }
  if (db <= d && db <= dt) {
    s.pos.y = a.y + a.h - rect.h;
    vertical = DockEdge::kBottom;
  } else if (dt <= d) {
    s.pos.y = a.y;
    vertical = DockEdge::kTop;
  }
  if (vertical)
    s.edge = *vertical;
  else if (horizontal)
    s.edge = *horizontal;
  return s;
}

int64_t snap_distance(double scale_factor) {
  double v = std::round(scale_factor * 24.0);
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int64_t>(v);
}

namespace {

// The screen point (physical pixels) of a point in the page's pixels; none
// when the window cannot be read or the point is not a place.
std::optional<PointI> screen_point(Shell& shell, MaskPoint page) {
  auto view = shell.window_view();
  if (!view) return std::nullopt;
  double x = static_cast<double>(view->inner_position.x) + page.x * view->scale_factor;
  double y = static_cast<double>(view->inner_position.y) + page.y * view->scale_factor;
  constexpr double kFar = 1e7;  // NaN fails too
  if (!(std::abs(x) < kFar && std::abs(y) < kFar)) return std::nullopt;
  return PointI{static_cast<int64_t>(std::floor(x)), static_cast<int64_t>(std::floor(y))};
}

}  // namespace

Result<bool> start_drag(App& app, std::optional<MaskPoint> pressed) {
  auto& st = app.state();
  {
    MutexLock lock(st.layout_mu);
    if (st.layout.locked) return false;
  }
  int64_t now = app.shell().monotonic_ms();
  {
    MutexLock lock(st.drag_started_mu);
    st.drag_started = now;
    MutexLock last(st.last_drag_move_mu);
    st.drag_released.reset();
  }
  std::optional<PointI> grabbed = pressed ? screen_point(app.shell(), *pressed) : std::nullopt;
  if (auto s = app.shell().start_move_drag(grabbed); !s) return fail(s.error());
  return true;
}

void on_window_moved(App& app, int64_t x, int64_t y) {
  auto& st = app.state();
  int64_t now = app.shell().monotonic_ms();
  {
    MutexLock lock(st.drag_started_mu);
    if (!st.drag_started) return;  // moves outside a drag are not recorded
  }
  MutexLock lock(st.programmatic_move_mu);
  if (st.programmatic_move && st.programmatic_move->first == x && st.programmatic_move->second == y) {
    return;  // the host's own move (a fit or a rescue) during the drag
  }
  st.programmatic_move.reset();
  MutexLock inner(st.last_drag_move_mu);
  st.last_drag_move = now;
}

void settle_drag(App& app) {
  auto& st = app.state();
  Shell& shell = app.shell();
  {
    MutexLock started(st.drag_started_mu);
    if (!st.drag_started) return;
  }
  // The clock and the button are read with no lock held; the test and the
  // clearing below happen under both drag locks, so a drag settles once.
  int64_t now = shell.monotonic_ms();
  bool button_down = shell.left_button_down();
  bool moved = false;
  {
    MutexLock started(st.drag_started_mu);
    if (!st.drag_started) return;
    MutexLock last(st.last_drag_move_mu);
    if (button_down) {
      st.drag_released.reset();
      return;
    }
    // A window manager may report the move only once the button is up, so
    // the quiet is counted from the release too, not just from the last move.
    if (!st.drag_released) st.drag_released = now;
    int64_t reference = std::max(st.last_drag_move.value_or(*st.drag_started), *st.drag_released);
    if (now - reference < kSettleQuietMs) return;
    moved = st.last_drag_move.has_value();
    st.drag_started.reset();
    st.last_drag_move.reset();
    st.drag_released.reset();
  }
  (void)shell.end_move_drag();  // the page only misses the release; nothing to report
  if (!moved) return;           // a press that never moved the window

  auto rect = window_rect(shell);
  if (!rect) return;
  auto monitors = shell.monitors();
  if (!monitors) return;
  auto monitor = monitor_or_fallback(*rect, *monitors);
  if (!monitor) return;
  Snap snap = snap_to_edges(*rect, usable_work_area(*monitor), snap_distance(monitor->scale_factor));
  if (snap.pos.x != rect->x || snap.pos.y != rect->y) set_window_position(app, snap.pos.x, snap.pos.y);
  store_layout_drag(app, monitor_id(*monitor), snap.edge, snap.pos.x, snap.pos.y);
  (void)emit_unit(app, "window://drag-settled");
}

void on_overlay_window_event(App& app, std::string_view label, const WindowEvent& event) {
  if (label != "overlay") return;
  switch (event.kind) {
    case WindowEvent::Kind::kMoved:
      // A move before set-up registered the state cannot belong to a drag.
      if (app.try_state()) on_window_moved(app, event.position.x, event.position.y);
      break;
    case WindowEvent::Kind::kScaleChanged:
      (void)emit_event(app, "window://scale-changed", Json{{"scaleFactor", event.scale_factor}});
      break;
    case WindowEvent::Kind::kCompositingChanged:
      // A compositor taking over may rebuild the window's shapes.
      update_window_shape(app);
      break;
    default:
      break;
  }
}

}  // namespace sorvane
