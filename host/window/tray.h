// The tray icon: its menu of hide and show, lock, keep on top, pause
// tracking, open the room, check for updates and quit (what picking an item
// does is app/tray_menu.h), and the updater's marks in it.
#pragma once

#include <string>
#include <string_view>

#include "base/app.h"

namespace sorvane {

inline constexpr std::string_view kHideLabel = "Hide caf\u00e9";
inline constexpr std::string_view kShowLabel = "Show caf\u00e9";

Status build_tray(App& app);
// The user's hide choice (tray "Hide café"/"Show café"), applied at once.
void set_window_hidden(App& app, bool hidden);

// The updater's marks in the tray. Each does nothing until the tray is
// built, ignores every failure and takes no lock of AppState.
struct TrayLabel {
  std::string text;
  bool enabled = true;
};
// Relabels the "check_update" item.
void set_update_item(App& app, const TrayLabel& label);
// "Restart to update (version)" on top over a separator (relabelled when
// there), and the note in the tooltip.
void show_update_ready_in_tray(App& app, std::string_view version);
// Takes the "update" entry and its separator away; the plain tooltip.
void reset_tray_tooltip(App& app);

}  // namespace sorvane
