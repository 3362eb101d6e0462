// The quit path that lets the page write its last save.
#pragma once

#include <cstdint>

#include "base/app.h"

namespace sorvane {

// How long a quit waits for the page's last "save_game".
inline constexpr int64_t kPageSaveWaitMs = 800;

// Ends the process without losing the page's pending save: runs the page's
// hide path, waits on a task until a "save_game" has been answered or 800 ms
// have passed, sets quitting and exits with code 0. A call while one is
// already under way does nothing. Any thread.
void quit_after_page_save(App& app);

// Sets quitting, so the polling threads stop, runs the app's clean-exit
// step and exits with code 0.
void end_process(App& app);

}  // namespace sorvane
