/*
 * Works out whether the window in front covers the overlay's monitor, and hides or shows the
 * overlay to match. The detector's pass and the settings command both swap the atomic
 * hidden_for_fullscreen, and whichever changes it emits the event and applies visibility. An
 * undecided answer leaves the flag as it was.
 */
#include "window/fullscreen.h"

#include <limits>
#include <memory>

#include "base/app_state.h"
#include "base/events.h"
#include "base/threads.h"
#include "window/visibility.h"

namespace sorvane {

std::optional<size_t> nearest_monitor(const RectI& r, const Monitors& monitors) {
  std::optional<size_t> best;
  int64_t best_area = 0;
  for (size_t i = 0; i < monitors.size(); ++i) {
    const RectI& m = monitors[i].rect;
    int64_t ow = std::min(m.x + m.w, r.x + r.w) - std::max(m.x, r.x);
    int64_t oh = std::min(m.y + m.h, r.y + r.h) - std::max(m.y, r.y);
    // A rectangle spanning x 1800 to 2200, 100 high, overlaps monitors meeting at x 1920 by 12000
    // and 28000, so the second wins. Equal areas keep the earlier monitor.
    if (ow > 0 && oh > 0 && ow * oh > best_area) {
      best = i;
      best_area = ow * oh;
    }
  }
  if (best) return best;
  // No overlap: the monitor closest to the rectangle (squared gap distance).
  double best_gap = std::numeric_limits<double>::infinity();
  for (size_t i = 0; i < monitors.size(); ++i) {
    const RectI& m = monitors[i].rect;
    // Each gap is 0 where the spans meet or overlap on that axis. A rectangle 30 to the right and
    // 40 below scores 900 + 1600 = 2500.
    double dx = static_cast<double>(std::max<int64_t>({0, m.x - (r.x + r.w), r.x - (m.x + m.w)}));
    double dy = static_cast<double>(std::max<int64_t>({0, m.y - (r.y + r.h), r.y - (m.y + m.h)}));
    double gap = dx * dx + dy * dy;
    if (gap < best_gap) {
      best = i;
      best_gap = gap;
    }
  }
  // Empty only when the monitor list is empty.
  return best;
}

FullscreenAnswer foreground_is_fullscreen(const std::optional<ForegroundWindow>& front, const std::optional<RectI>& own,
                                          const Monitors& monitors) {
  if (!front || front->is_own) return FullscreenAnswer::kUndecided;
  if (front->kind != ForegroundKind::kNormal) return FullscreenAnswer::kNo;  // desktop or dock
  if (!front->visible || front->minimized) return FullscreenAnswer::kNo;
  // A maximised window with a title bar is an ordinary window, however much
  // of the monitor it covers.
  if (front->maximized && front->has_caption) return FullscreenAnswer::kNo;
  const RectI& w = front->rect;
  auto front_monitor = nearest_monitor(w, monitors);
  if (!front_monitor) return FullscreenAnswer::kUndecided;
  // With own unknown this test is skipped, and a covering window on any monitor counts.
  if (own && nearest_monitor(*own, monitors) != front_monitor) return FullscreenAnswer::kNo;
  const RectI& m = monitors[*front_monitor].rect;
  // Spilling over the edges still covers: at -8, -8 and 1936 by 1096, a window reaches 1928 and
  // 1088 on a 1920 by 1080 monitor at 0, 0.
  bool covers = w.x <= m.x && w.y <= m.y && w.x + w.w >= m.x + m.w && w.y + w.h >= m.y + m.h;
  return covers ? FullscreenAnswer::kYes : FullscreenAnswer::kNo;
}

FullscreenAnswer foreground_is_fullscreen(App& app) {
  Shell& shell = app.shell();
  auto front = shell.foreground_window();
  if (!front || front->is_own) return FullscreenAnswer::kUndecided;
  auto monitors = shell.monitors();
  if (!monitors) return FullscreenAnswer::kUndecided;
  std::optional<RectI> own;
  if (shell.has_window("overlay")) own = window_rect(shell);
  return foreground_is_fullscreen(front, own, *monitors);
}

bool FullscreenDetector::pass() {
  Shell& shell = app_.shell();
  shell.sleep_ms(kFullscreenPeriodMs);
  if (cafe_quitting(app_)) return false;
  auto& st = app_.state();
  if (!shell.has_window("overlay")) return true;

  // Done ahead of the fullscreen test so that it also runs when hiding is turned off or the answer
  // is undecided.
  rescue_offscreen(app_);

  bool now_hidden;
  if (st.hide_on_fullscreen.load()) {
    FullscreenAnswer answer = foreground_is_fullscreen(app_);
    // A strip hidden for a fullscreen window thus stays hidden while one of the program's own
    // windows is in front.
    if (answer == FullscreenAnswer::kUndecided) return true;
    now_hidden = answer == FullscreenAnswer::kYes;
  } else {
    // A pass that read the choice as on may set the flag just after set_hide_on_fullscreen cleared
    // it; the next pass clears it here.
    now_hidden = false;
  }
  // Only the side whose swap changes the flag announces the change.
  if (st.hidden_for_fullscreen.exchange(now_hidden) == now_hidden) return true;
  (void)emit_event(app_, "system://fullscreen", Json{{"fullscreen", now_hidden}});
  apply_visibility(app_);
  return true;
}

void set_hide_on_fullscreen(App& app, bool enabled) {
  auto& st = app.state();
  // Stored before the flag is cleared, so a pass that starts after the clearing cannot hide the
  // strip again.
  st.hide_on_fullscreen.store(enabled);
  if (enabled) return;  // the next pass makes the test
  if (!st.hidden_for_fullscreen.exchange(false)) return;
  (void)emit_event(app, "system://fullscreen", Json{{"fullscreen", false}});
  if (app.shell().has_window("overlay")) apply_visibility(app);
}

void spawn_fullscreen_detector(App& app) {
  auto detector = std::make_shared<FullscreenDetector>(app);
  start_polling_thread("fullscreen", "spawn fullscreen detector", [detector] { return detector->pass(); });
}

}  // namespace sorvane
