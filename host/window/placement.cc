/*
 * Sizes and places the strip window and keeps the stored layout in step with where it lands.
 * fit_window limits the requested size to the current monitor and resizes; its first call then
 * restores the saved place, and later calls realign the window to its stored edge. Moves go
 * through set_window_position, which records the target before asking the shell, and layout
 * changes go through store_layout, which holds the layout lock across the change and the file
 * write. The geometry helpers touch no state.
 */
#include "window/placement.h"

#include <algorithm>
#include <cstdio>
#include <functional>

#include "base/app_state.h"
#include "window/layout.h"
#include "window/visibility.h"

namespace sorvane {

PointI clamp_into_area(const RectI& r, const RectI& a) {
  PointI p{r.x, r.y};
  // In an area from 0 to 1920, a 400-wide window at x 1800 moves to 1520. A window as wide as the
  // area or wider is pinned to the area's start, where the upper limit would otherwise fall before
  // the lower one.
  p.x = r.w < a.w ? std::min(std::max(r.x, a.x), a.x + a.w - r.w) : a.x;
  p.y = r.h < a.h ? std::min(std::max(r.y, a.y), a.y + a.h - r.h) : a.y;
  return p;
}

PointI align_to_edge(const RectI& r, const RectI& a, DockEdge edge) {
  // The edge fixes one axis only; the final clamp keeps the other axis inside the area and, for
  // kFree, is the whole effect.
  RectI moved = r;
  switch (edge) {
    case DockEdge::kBottom:
      moved.y = a.y + a.h - r.h;
      break;
    case DockEdge::kTop:
      moved.y = a.y;
      break;
    case DockEdge::kLeft:
      moved.x = a.x;
      break;
    case DockEdge::kRight:
      moved.x = a.x + a.w - r.w;
      break;
    case DockEdge::kFree:
      break;
  }
  return clamp_into_area(moved, a);
}

Placement place_from_layout(const std::optional<WindowLayout>& saved, const std::vector<MonitorArea>& monitors,
                            const RectI& f, int64_t w, int64_t h) {
  if (saved && !monitors.empty() && !saved->monitor_id.empty()) {
    for (const auto& m : monitors) {
      if (m.id != saved->monitor_id) continue;
      // Takes the saved origin but the new size, so a changed height still meets the edge: with an
      // area ending at 1032 and a bottom edge, height 200 gives y 832 whatever y was saved.
      return {align_to_edge({saved->x, saved->y, w, h}, m.area, saved->edge), saved->edge, true};
    }
  }
  // Without a usable record the window goes to the bottom right corner of the fallback area.
  return {clamp_into_area({f.x + f.w - w, f.y + f.h - h, w, h}, f), DockEdge::kBottom, false};
}

void set_window_position(App& app, int64_t x, int64_t y) {
  auto& st = app.state();
  // Narrowed once, so the recorded pair and the requested position are the same numbers.
  PointI target{narrow_i32(x), narrow_i32(y)};
  {
    MutexLock lock(st.programmatic_move_mu);
    st.programmatic_move = std::pair<int32_t, int32_t>(static_cast<int32_t>(target.x), static_cast<int32_t>(target.y));
  }
  (void)app.shell().set_position(target);  // a failed move leaves the window where it is
}

namespace {

// The change callback runs with layout_mu held, so it must not take that lock itself. When the
// write fails, the new record still stands in memory.
void store_layout(App& app, const std::function<void(WindowLayout&)>& change) {
  auto& st = app.state();
  MutexLock lock(st.layout_mu);
  WindowLayout before = st.layout;
  change(st.layout);
  if (st.layout == before) return;
  // Written under the lock: every writer shares window.json.tmp.
  if (auto s = write_layout_file(app.files(), st.data_dir, st.layout); !s) {
    std::fprintf(stderr, "[sorvane] failed to save window layout: %s\n", s.error().c_str());
  }
}

}  // namespace

// The monitor id is left alone: fit_window calls this only after the saved id was found among the
// monitors.
void store_layout_fit(App& app, int64_t x, int64_t y, DockEdge edge, uint8_t scale) {
  store_layout(app, [&](WindowLayout& l) {
    l.x = narrow_i32(x);
    l.y = narrow_i32(y);
    l.edge = edge;
    l.scale = scale;
  });
}

// Leaves the edge as stored, since a refit follows the edge and does not choose one.
void store_layout_fit_monitor(App& app, const std::string& monitor_id, int64_t x, int64_t y, uint8_t scale) {
  store_layout(app, [&](WindowLayout& l) {
    l.monitor_id = monitor_id;
    l.x = narrow_i32(x);
    l.y = narrow_i32(y);
    l.scale = scale;
  });
}

void store_layout_drag(App& app, const std::string& monitor_id, DockEdge edge, int64_t x, int64_t y) {
  store_layout(app, [&](WindowLayout& l) {
    l.monitor_id = monitor_id;
    l.edge = edge;
    l.x = narrow_i32(x);
    l.y = narrow_i32(y);
  });
}

Status fit_window(App& app, uint32_t width, uint32_t height, uint8_t scale) {
  auto& st = app.state();
  Shell& shell = app.shell();
  int64_t w = std::max<uint32_t>(width, 1);
  int64_t h = std::max<uint32_t>(height, 1);

  auto monitors = shell.monitors();
  if (!monitors) return fail(monitors.error());

  std::optional<PlatformMonitor> current;
  if (auto rect = window_rect(shell)) current = monitor_for_rect(*rect, *monitors);
  if (!current) current = fallback_monitor(*monitors);
  if (current) {
    RectI area = usable_work_area(*current);
    // The inner floor of 1 keeps an empty or negative area from producing a size that would wrap
    // in the unsigned cast below.
    w = std::min<int64_t>(w, std::max<int64_t>(area.w, 1));
    h = std::min<int64_t>(h, std::max<int64_t>(area.h, 1));
  }

  auto inner = shell.inner_size();
  if (!inner) return fail(inner.error());
  if (inner->w != w || inner->h != h) {
    if (auto s = shell.set_size({static_cast<uint32_t>(w), static_cast<uint32_t>(h)}); !s) return s;
  }

  // One atomic exchange: of two overlapping calls exactly one is the first.
  if (!st.fitted.exchange(true)) {
    auto primary = fallback_monitor(*monitors);
    if (!primary) return fail("no monitors");
    auto areas = work_area_of(*monitors);
    std::optional<WindowLayout> saved;
    {
      // The record is copied and the lock released before placing, because store_layout_fit takes
      // the same lock.
      MutexLock lock(st.layout_mu);
      if (!st.layout.monitor_id.empty()) saved = st.layout;
    }
    Placement p = place_from_layout(saved, areas, usable_work_area(*primary), w, h);
    set_window_position(app, p.pos.x, p.pos.y);
    // When the saved monitor is absent nothing is stored, so its record survives the temporary
    // corner placement.
    if (p.found) store_layout_fit(app, p.pos.x, p.pos.y, p.edge, scale);
    apply_visibility(app);
    return {};
  }

  auto pos = shell.outer_position();
  // The resize has already been done, so an unreadable position or size ends the call as a success
  // without realigning.
  if (!pos) return {};
  if (!shell.outer_size()) return {};
  RectI rect{pos->x, pos->y, w, h};
  auto monitor = monitor_or_fallback(rect, *monitors);
  if (!monitor) return {};
  DockEdge edge;
  {
    MutexLock lock(st.layout_mu);
    edge = st.layout.edge;
  }
  PointI target = align_to_edge(rect, usable_work_area(*monitor), edge);
  if (target != *pos) set_window_position(app, target.x, target.y);
  // Stored even when no move was needed, because the scale or monitor may have changed.
  store_layout_fit_monitor(app, monitor_id(*monitor), target.x, target.y, scale);
  return {};
}

}  // namespace sorvane
