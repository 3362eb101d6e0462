// The hit mask and the "clickthrough" thread: every 60 ms it settles a
// finished drag, lets the mouse through the strip window everywhere but
// over the page's hit rectangles, and tells the page where the pointer is. While the pointer rests away from the
// window, or the window is hidden, it looks less often: nothing there can
// change until the pointer moves, and the first pass that sees it move is
// back at the full rate. Where the shell can wake it when the pointer moves
// or the window changes, such a rest lasts until then (at most 2 s).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "base/app.h"
#include "base/window_types.h"
#include "window/pointer_report.h"

namespace sorvane {

inline constexpr int64_t kClickthroughPeriodMs = 60;
inline constexpr int64_t kClickthroughRestPeriodMs = 240;
// The longest rest when the shell wakes the poll on a change.
inline constexpr int64_t kClickthroughWatchedRestMs = 2000;
// Passes with the pointer in one place outside the window before resting.
inline constexpr uint32_t kClickthroughStillPasses = 8;

// Cursor and inner position in physical screen pixels. Left and top edges
// belong to a rectangle, right and bottom do not; NaN never hits.
bool hit_mask_contains(const HitMask& mask, PointF cursor, PointI inner_position);

class ClickthroughPoller {
 public:
  explicit ClickthroughPoller(App& app) : app_(app) {}
  // One pass, starting with the period's sleep. False: quitting was seen.
  bool pass();

  uint32_t misses() const { return misses_; }
  // The sleep that starts the next pass.
  int64_t period_ms() const { return period_ms_; }
  // What the last successful switch applied: true = passing the mouse through.
  std::optional<bool> applied_ignore() const { return applied_ignore_; }

 private:
  App& app_;
  uint32_t misses_ = 0;
  std::optional<bool> applied_ignore_;
  std::optional<PointF> last_cursor_;
  uint32_t still_passes_ = 0;
  int64_t period_ms_ = kClickthroughPeriodMs;
  bool hidden_ = false;  // the last pass found the window hidden
  PointerReporter pointer_;

  // Counts the passes the pointer stayed put and picks the next period.
  void pace(PointF cursor, const WindowView& view);
  // The sleep before a pass: a rest the shell can end on a change, or the period.
  void sleep(Shell& shell) const;
};

// Runs ClickthroughPoller::pass until quitting is set.
void spawn_clickthrough_poller(App& app);

// The "set_hit_mask" command: the page's hit rectangles, used from the next pass.
void set_hit_mask(App& app, HitMask mask);
// Argument readers: the object and array forms; the error is the reader's message.
Result<std::vector<MaskRect>> mask_rects_from_json(const Json& value);
Result<MaskPoint> mask_point_from_json(const Json& value);

}  // namespace sorvane
