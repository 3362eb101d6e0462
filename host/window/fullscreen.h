// The "fullscreen" thread: every 2 s it brings back a strip window that no
// monitor shows, then hides the strip while another application's window
// covers the strip's monitor.
#pragma once

#include <optional>

#include "base/app.h"
#include "window/monitors.h"

namespace sorvane {

inline constexpr int64_t kFullscreenPeriodMs = 2000;

enum class FullscreenAnswer { kNo, kYes, kUndecided };

// Only what the window in front shows of itself is used: its kind (desktop,
// dock), state and rectangle; never its title, class or program. `own` is the
// strip window's rectangle when known; a front window on another monitor
// than the strip's never counts.
FullscreenAnswer foreground_is_fullscreen(const std::optional<ForegroundWindow>& front, const std::optional<RectI>& own,
                                          const Monitors& monitors);
// Reads the window in front, the strip's rectangle and the monitors.
FullscreenAnswer foreground_is_fullscreen(App& app);

// The monitor a window belongs to: the largest overlap, else the nearest.
std::optional<size_t> nearest_monitor(const RectI& rect, const Monitors& monitors);

class FullscreenDetector {
 public:
  explicit FullscreenDetector(App& app) : app_(app) {}
  // One pass, starting with the period's sleep. False: quitting was seen.
  bool pass();

 private:
  App& app_;
};

// The "set_hide_on_fullscreen" command: the choice, applied at once.
void set_hide_on_fullscreen(App& app, bool enabled);
// Runs FullscreenDetector::pass until quitting is set.
void spawn_fullscreen_detector(App& app);

}  // namespace sorvane
