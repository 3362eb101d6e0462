// The tray icon's menu: hide and show the café, lock its place, keep it on
// top, pause tracking, open the room, check for updates and quit.
#pragma once

#include <string_view>

#include "app/app.h"

namespace sorvane {

inline constexpr std::string_view kHideLabel = "Hide caf\u00e9";
inline constexpr std::string_view kShowLabel = "Show caf\u00e9";

// Declared in window_services.h: build_tray, on_tray_menu_event, set_window_hidden.
// The updater adds its "update" entry and a separator at the top and
// relabels "check_update"; the items are reached through the shell by id.

}  // namespace sorvane
