// Questions to the X server that the polling threads ask every few
// milliseconds. Each calling thread opens its own connection, so they never
// wait for the GTK main thread, and an error about a window that vanished
// meanwhile is an answer, not the end of the process.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/linux/change_signal.h"
#include "platform/result.h"
#include "platform/shell.h"

namespace sorvane::x11 {

// The X display these threads connect to (GDK's); empty means $DISPLAY.
void set_display_name(const std::string& name);

struct Pointer {
  int64_t x = 0;  // root coordinates, physical pixels
  int64_t y = 0;
  bool left_down = false;
};
Result<Pointer> query_pointer();

// Sleeps up to ms on this thread's own watch of the pointer (XInput 2 raw
// motion, asked for only while it sleeps, and a look four times a second for
// a pointer warped without motion), ending early when the pointer moves or is
// no longer at `at`, or when signal is raised. Answers false at
// once when the server cannot report pointer motion.
bool sleep_until_pointer_moves(int64_t ms, const ChangeSignal& signal, const Pointer& at);

// Milliseconds since the last keyboard or pointer input.
Result<uint64_t> idle_ms();

// The active window (EWMH) as the fullscreen test may know it; the desktop
// when no window is active or the named one is gone; none when the X server
// cannot be reached. own is our window.
std::optional<ForegroundWindow> foreground(uint32_t own);

// Whether an XEmbed system tray runs on the screen (its selection has an owner).
bool system_tray_present();

}  // namespace sorvane::x11
