#include "app/tray_menu.h"

#include <cstdio>

#include "base/app_state.h"
#include "base/events.h"
#include "base/quit.h"
#include "updater/updater.h"
#include "window/layout.h"
#include "window/tray.h"

namespace sorvane {

namespace {

bool mark_of(App& app, std::string_view id) {
  auto mark = app.shell().tray_item_checked(id);
  return mark.ok() && *mark;  // an unreadable mark counts as off
}

void store_layout_choice(App& app, bool WindowLayout::*field, bool on, const char* failure_line) {
  auto& st = app.state();
  MutexLock lock(st.layout_mu);
  st.layout.*field = on;
  if (auto s = write_layout_file(app.files(), st.data_dir, st.layout); !s) {
    std::fprintf(stderr, "%s%s\n", failure_line, s.error().c_str());
  }
}

void quit(App& app) {
  if (quit_leaving_update(app)) {
    // The café goes now; the new program waits for the player's next start.
    if (app.shell().has_window("overlay")) (void)app.shell().hide_window();
    return;
  }
  // The page gets its save window before quitting is set and the loop ends.
  quit_after_page_save(app);
}

}  // namespace

void on_tray_menu_event(App& app, std::string_view id) {
  auto& st = app.state();
  if (id == "toggle") {
    set_window_hidden(app, !st.hidden_by_user.load());
  } else if (id == "lock") {
    bool on = mark_of(app, "lock");
    store_layout_choice(app, &WindowLayout::locked, on, "[sorvane] failed to save lock state: ");
    // Announced after the layout lock is released.
    (void)emit_event(app, "tray://lock", Json{{"on", on}});
  } else if (id == "top") {
    bool on = mark_of(app, "top");
    if (app.shell().has_window("overlay")) (void)app.shell().set_always_on_top(on);
    store_layout_choice(app, &WindowLayout::on_top, on, "[sorvane] failed to save keep-on-top: ");
  } else if (id == "pause") {
    bool paused = mark_of(app, "pause");
    st.tracking.store(!paused);
    (void)emit_event(app, "tray://pause-tracking", Json{{"on", paused}});
  } else if (id == "room") {
    (void)emit_unit(app, "tray://open-room");
  } else if (id == "check_update") {
    // The check publishes its own statuses; the menu event returns at once.
    app.shell().spawn_task([&app] { (void)check_for_update(app); });
  } else if (id == "update") {
    (void)apply_pending_update(app, /*report_failure=*/true);
  } else if (id == "quit") {
    quit(app);
  }
}

}  // namespace sorvane
