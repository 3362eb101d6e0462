#include "window/window_shape.h"

#include <cmath>
#include <cstdio>
#include <optional>

#include "base/app_state.h"

namespace sorvane {

std::vector<RectI> shape_rects(const HitMask& mask) {
  const std::vector<MaskRect>& drawn = mask.shape ? *mask.shape : mask.rects;
  std::vector<RectI> out;
  out.reserve(drawn.size());
  for (const MaskRect& r : drawn) {
    double left = std::floor(mask.origin.x + r.x);
    double top = std::floor(mask.origin.y + r.y);
    double right = std::ceil(mask.origin.x + r.x + r.w);
    double bottom = std::ceil(mask.origin.y + r.y + r.h);
    // NaN fails every comparison; a window is never millions of pixels wide.
    constexpr double kFar = 1e7;
    if (!(right > left && bottom > top && left > -kFar && top > -kFar && right < kFar && bottom < kFar)) continue;
    out.push_back(RectI{static_cast<int64_t>(left), static_cast<int64_t>(top), static_cast<int64_t>(right - left),
                        static_cast<int64_t>(bottom - top)});
  }
  return out;
}

void update_window_shape(App& app) {
  Shell& shell = app.shell();
  AppState* st = app.try_state();
  if (st == nullptr || !shell.has_window("overlay")) return;
  std::optional<std::vector<RectI>> shape;
  {
    MutexLock lock(st->hit_mask_mu);
    std::vector<RectI> rects = shape_rects(st->hit_mask);
    if (!rects.empty()) shape = std::move(rects);
  }
  if (auto s = shell.set_window_shape(shape); !s) {
    std::fprintf(stderr, "[sorvane] failed to shape the window: %s\n", s.error().c_str());
  }
}

}  // namespace sorvane
