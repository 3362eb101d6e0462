// What picking an item of the tray's menu does: the window's own items, the
// updater's and the quit, which reaches both.
#pragma once

#include <string_view>

#include "base/app.h"

namespace sorvane {

// The shell's tray handler: the item the user picked.
void on_tray_menu_event(App& app, std::string_view item_id);

}  // namespace sorvane
