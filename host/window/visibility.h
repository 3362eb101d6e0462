// Showing and hiding the strip window, and bringing it back when no monitor
// shows it any more.
#pragma once

#include "app/app.h"

namespace sorvane {

// Declared in window_services.h: apply_visibility(App&) is the only place
// that shows or hides the window.
bool visibility_wanted(App& app);
void rescue_offscreen(App& app);

}  // namespace sorvane
