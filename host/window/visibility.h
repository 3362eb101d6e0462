// Showing and hiding the strip window, and bringing it back when no monitor
// shows it any more.
#pragma once

#include "base/app.h"

namespace sorvane {

// The only place that shows or hides the window: shown when wanted.
void apply_visibility(App& app);
bool visibility_wanted(App& app);
void rescue_offscreen(App& app);

}  // namespace sorvane
