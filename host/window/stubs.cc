// Minimal bodies of the strip-window services, replaced one by one by the
// real ones. Each keeps the behaviour its callers rely on.
#include <nlohmann/json.hpp>

#include "app/app_state.h"
#include "app/events.h"
#include "window/window_services.h"

namespace sorvane {

void set_hide_on_fullscreen(App& app, bool enabled) { app.state().hide_on_fullscreen.exchange(enabled); }

void set_window_hidden(App& app, bool hidden) {
  auto& st = app.state();
  st.hidden_by_user.exchange(hidden);
  if (app.shell().has_window("overlay")) {
    apply_visibility(app);
    if (!hidden) (void)app.shell().focus_window();
  }
  (void)app.shell().set_tray_item_text("toggle", hidden ? "Show café" : "Hide café");
}

Status build_tray(App& app) {
  std::vector<TrayItem> items = {{TrayItem::Kind::kNormal, "toggle", "Hide café"},
                                 {TrayItem::Kind::kNormal, "quit", "Quit Sorvane"}};
  return app.shell().create_tray(items, "Sorvane");
}

void on_tray_menu_event(App& app, std::string_view item_id) {
  if (item_id == "toggle") set_window_hidden(app, !app.state().hidden_by_user.load());
  if (item_id == "quit") {
    app.state().quitting.exchange(true);
    app.shell().exit(0);
  }
}

void spawn_fullscreen_detector(App& app) {}

}  // namespace sorvane
