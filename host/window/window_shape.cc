/*
 * Turns the page's hit mask into pixel rectangles and hands them to the shell. Both lists are
 * computed under one hold of hit_mask_mu, so they match the same mask, and the shell is called
 * after the lock is released. A failed call is logged and does not stop the other.
 */
#include "window/window_shape.h"

#include <cmath>
#include <cstdio>
#include <optional>

#include "base/app_state.h"

namespace sorvane {

namespace {

std::vector<RectI> whole_pixels(const std::vector<MaskRect>& drawn, const MaskPoint& origin) {
  std::vector<RectI> out;
  out.reserve(drawn.size());
  for (const MaskRect& r : drawn) {
    // Rounds after adding the origin: origin 0.5, x 10 and w 4 span 10.5 to 14.5, giving left 10
    // and width 5.
    double left = std::floor(origin.x + r.x);
    double top = std::floor(origin.y + r.y);
    double right = std::ceil(origin.x + r.x + r.w);
    double bottom = std::ceil(origin.y + r.y + r.h);
    // NaN fails every comparison; a window is never millions of pixels wide.
    constexpr double kFar = 1e7;
    if (!(right > left && bottom > top && left > -kFar && top > -kFar && right < kFar && bottom < kFar)) continue;
    out.push_back(RectI{static_cast<int64_t>(left), static_cast<int64_t>(top), static_cast<int64_t>(right - left),
                        static_cast<int64_t>(bottom - top)});
  }
  return out;
}

}  // namespace

std::vector<RectI> shape_rects(const HitMask& mask) {
  // A shape that is present but empty still wins over the hit rectangles.
  return whole_pixels(mask.shape ? *mask.shape : mask.rects, mask.origin);
}

std::vector<RectI> catch_rects(const HitMask& mask) { return whole_pixels(mask.rects, mask.origin); }

void update_window_shape(App& app) {
  Shell& shell = app.shell();
  AppState* st = app.try_state();
  if (st == nullptr || !shell.has_window("overlay")) return;
  std::optional<std::vector<RectI>> shape;
  std::vector<RectI> catching;
  {
    MutexLock lock(st->hit_mask_mu);
    std::vector<RectI> rects = shape_rects(st->hit_mask);
    // Stays nullopt also when every rectangle was dropped, so the shell never gets an empty shape.
    if (!rects.empty()) shape = std::move(rects);
    catching = catch_rects(st->hit_mask);
  }
  if (auto s = shell.set_catch_rects(catching); !s) {
    std::fprintf(stderr, "[sorvane] failed to set where the window takes the pointer: %s\n", s.error().c_str());
  }
  if (auto s = shell.set_window_shape(shape); !s) {
    std::fprintf(stderr, "[sorvane] failed to shape the window: %s\n", s.error().c_str());
  }
}

}  // namespace sorvane
