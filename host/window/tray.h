// The tray icon's menu: hide and show the café, lock its place, keep it on
// top, pause tracking, open the room, check for updates and quit.
#pragma once

#include <string>
#include <string_view>

#include "app/app.h"
#include "updater/update_status.h"

namespace sorvane {

inline constexpr std::string_view kHideLabel = "Hide caf\u00e9";
inline constexpr std::string_view kShowLabel = "Show caf\u00e9";

Status build_tray(App& app);
// The shell's tray handler: the item the user picked.
void on_tray_menu_event(App& app, std::string_view item_id);
// The user's hide choice (tray "Hide café"/"Show café"), applied at once.
void set_window_hidden(App& app, bool hidden);

// The updater's marks in the tray. Each does nothing until the tray is
// built, ignores every failure and takes no lock of AppState.
struct TrayLabel {
  std::string text;
  bool enabled = true;
};
// The "check_update" item for a status.
TrayLabel update_item_text(const UpdateStatus& status);
void update_item_label(App& app, const UpdateStatus& status);
// "Restart to update (version)" on top over a separator (relabelled when
// there), and the note in the tooltip.
void show_update_ready_in_tray(App& app, std::string_view version);
// Takes the "update" entry and its separator away; the plain tooltip.
void reset_tray_tooltip(App& app);

}  // namespace sorvane
