/*
 * Switches the overlay window between taking the mouse and letting it through, by testing the
 * cursor against rectangles kept in the app state under hit_mask_mu. Each pass of the poller
 * sleeps first, for a period the previous pass chose, then settles a drag, reads the window and
 * the cursor, reports the pointer and makes the switch if the answer changed. set_hit_mask
 * replaces the rectangles between passes. The JSON readers at the end build rectangles and points
 * from page values and stop at the first bad one.
 */
#include "window/clickthrough.h"

#include <algorithm>
#include <array>
#include <limits>
#include <memory>

#include "base/app_state.h"
#include "base/threads.h"
#include "platform/json_describe.h"
#include "window/drag.h"
#include "window/window_shape.h"

namespace sorvane {

// Cursor x 130 with inner.x 100 and origin.x 10 gives px 20: a rectangle with x 20 is hit, one
// with x 0 and w 20 is not.
bool hit_mask_contains(const HitMask& mask, PointF cursor, PointI inner) {
  double px = (cursor.x - static_cast<double>(inner.x)) - mask.origin.x;
  double py = (cursor.y - static_cast<double>(inner.y)) - mask.origin.y;
  for (const auto& r : mask.rects) {
    if (r.w > 0 && r.h > 0 && px >= r.x && px < r.x + r.w && py >= r.y && py < r.y + r.h) return true;
  }
  return false;
}

void ClickthroughPoller::pace(PointF cursor, const WindowView& view) {
  bool still = last_cursor_ && *last_cursor_ == cursor;
  last_cursor_ = cursor;
  // The first reading at a place counts 0, so the ninth equal reading in a row reaches 8 and
  // allows a rest. The count stops there; any movement resets it.
  still_passes_ = still ? still_passes_ + (still_passes_ < kClickthroughStillPasses ? 1 : 0) : 0;
  period_ms_ = kClickthroughPeriodMs;
  if (still_passes_ < kClickthroughStillPasses) return;
  double x = cursor.x - static_cast<double>(view.inner_position.x);
  double y = cursor.y - static_cast<double>(view.inner_position.y);
  // This tests the whole client area, not the hit rectangles: set_hit_mask can change those under
  // a still pointer, so a pointer over the window keeps the full rate.
  bool over_window =
      x >= 0 && y >= 0 && x < static_cast<double>(view.inner_size.w) && y < static_cast<double>(view.inner_size.h);
  if (!over_window) period_ms_ = kClickthroughRestPeriodMs;
}

void ClickthroughPoller::sleep(Shell& shell) const {
  if (period_ms_ == kClickthroughRestPeriodMs) {
    // Hidden, only the window showing again matters, not the pointer.
    std::optional<PointF> pointer_at = hidden_ ? std::nullopt : last_cursor_;
    // A false answer falls through to the plain 240 ms sleep.
    if (shell.sleep_until_changed(kClickthroughWatchedRestMs, pointer_at)) return;
  }
  shell.sleep_ms(period_ms_);
}

bool ClickthroughPoller::pass() {
  Shell& shell = app_.shell();
  sleep(shell);
  // Reset only after the sleep has used the old values, and before the early returns, so a pass
  // that cannot read the window or cursor is followed by the short period.
  period_ms_ = kClickthroughPeriodMs;
  hidden_ = false;
  if (!shell.has_window("overlay")) return true;
  if (cafe_quitting(app_)) return false;
  auto& st = app_.state();

  // Settling may snap the window to an edge, so it comes before the window's position is read.
  settle_drag(app_);

  // One read of the window per pass: on a desktop shell each read is a trip
  // to the UI thread, and this runs several times a second all day.
  auto view = shell.window_view();
  if (!view) return true;
  if (!view->visible) {
    // Nothing on a hidden window can be clicked until it shows again.
    period_ms_ = kClickthroughRestPeriodMs;
    hidden_ = true;
    pointer_.report(app_, PagePointer{});
    return true;
  }
  auto cursor = shell.cursor_position();
  if (!cursor) return true;
  const PointI& inner = view->inner_position;
  pace(*cursor, *view);
  pointer_.report(app_, page_pointer(*cursor, *view));

  bool hit;
  {
    MutexLock lock(st.hit_mask_mu);
    hit = hit_mask_contains(st.hit_mask, *cursor, inner);
  }
  bool inside;
  if (hit) {
    misses_ = 0;
    inside = true;
  } else {
    // Wrapping round to 0 would make the window take the mouse again for two passes, so the count
    // stops at its maximum.
    if (misses_ < std::numeric_limits<uint32_t>::max()) ++misses_;
    inside = misses_ < 2;  // one pass of grace before letting the mouse through
  }

  bool ignore = !inside;
  // applied_ignore_ starts empty and so differs from both answers: the first pass to get here
  // makes the call.
  if (applied_ignore_ != ignore) {
    // A failed switch is not remembered, so the next pass asks again.
    if (shell.set_ignore_cursor_events(ignore)) applied_ignore_ = ignore;
  }
  return true;
}

void set_hit_mask(App& app, HitMask mask) {
  auto& st = app.state();
  {
    MutexLock lock(st.hit_mask_mu);
    st.hit_mask = std::move(mask);
  }
  update_window_shape(app);
}

namespace {

Result<double> read_coordinate(const Json& v) {
  if (!v.is_number()) return fail("invalid type: " + describe_json(v) + ", expected f64");
  return v.get<double>();
}

// Reads the object form (named keys, others ignored) or the array form
// (exactly `names.size()` numbers) of a record of doubles.
template <size_t N>
Result<std::array<double, N>> read_doubles(const Json& v, const std::array<const char*, N>& names, const char* type) {
  std::array<double, N> out{};
  if (v.is_object()) {
    // Names are checked before values, so {"x": "a", "y": 1, "w": 2} is reported as missing `h`,
    // not as a wrong type.
    for (size_t i = 0; i < N; ++i) {
      if (!v.contains(names[i])) return fail(std::string("missing field `") + names[i] + "`");
    }
    for (size_t i = 0; i < N; ++i) {
      auto d = read_coordinate(v.at(names[i]));
      if (!d) return fail(d.error());
      out[i] = *d;
    }
    return out;
  }
  if (v.is_array()) {
    if (v.size() < N) {
      return fail("invalid length " + std::to_string(v.size()) + ", expected " + type + " with " + std::to_string(N) +
                  " elements");
    }
    for (size_t i = 0; i < N; ++i) {
      auto d = read_coordinate(v[i]);
      if (!d) return fail(d.error());
      out[i] = *d;
    }
    // Surplus elements are refused only after the first N have been read, so a bad value among
    // those is reported first.
    if (v.size() > N) return fail("invalid length " + std::to_string(v.size()) + ", expected fewer elements in array");
    return out;
  }
  return fail("invalid type: " + describe_json(v) + ", expected " + type);
}

// Bounds only the memory reserved up front; a longer list is still read in full.
constexpr size_t kMaxReserve = 32768;

}  // namespace

Result<std::vector<MaskRect>> mask_rects_from_json(const Json& value) {
  if (!value.is_array()) return fail("invalid type: " + describe_json(value) + ", expected a sequence");
  std::vector<MaskRect> rects;
  rects.reserve(std::min(value.size(), kMaxReserve));
  for (const auto& item : value) {
    auto r = read_doubles<4>(item, {"x", "y", "w", "h"}, "struct MaskRect");
    if (!r) return fail(r.error());
    rects.push_back({(*r)[0], (*r)[1], (*r)[2], (*r)[3]});
  }
  return rects;
}

Result<MaskPoint> mask_point_from_json(const Json& value) {
  auto p = read_doubles<2>(value, {"x", "y"}, "struct Point");
  if (!p) return fail(p.error());
  return MaskPoint{(*p)[0], (*p)[1]};
}

// The callback shares ownership of the poller, whose counters must last from pass to pass. The
// poller holds app by reference, so app must outlive the thread.
void spawn_clickthrough_poller(App& app) {
  auto poller = std::make_shared<ClickthroughPoller>(app);
  start_polling_thread("clickthrough", "spawn clickthrough poller", [poller] { return poller->pass(); });
}

}  // namespace sorvane
