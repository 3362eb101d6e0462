#include "window/visibility.h"

#include "base/app_state.h"
#include "window/monitors.h"
#include "window/placement.h"

namespace sorvane {

namespace {

bool stored_on_top(App& app) {
  auto& st = app.state();
  MutexLock lock(st.layout_mu);
  return st.layout.on_top;
}

}  // namespace

bool visibility_wanted(App& app) {
  auto& st = app.state();
  return st.fitted.load() && !st.hidden_by_user.load() && !st.hidden_for_fullscreen.load();
}

void apply_visibility(App& app) {
  // The flags are read on the main thread, where every show and hide runs, so
  // the last call to run acts on the latest flags: two callers on different
  // threads cannot leave the window in the state the older flags asked for.
  app.shell().run_on_main([&app] {
    bool want = visibility_wanted(app);
    auto visible = app.shell().window_visible();
    if (visible && *visible == want) return;
    if (!want) {
      (void)app.shell().hide_window();
      return;
    }
    // Window managers drop a hidden window's keep-above state, so every show
    // asks for it again.
    (void)app.shell().set_always_on_top(stored_on_top(app));
    (void)app.shell().show_window();
  });
}

void rescue_offscreen(App& app) {
  auto& st = app.state();
  if (!st.fitted.load()) return;
  Shell& shell = app.shell();
  auto rect = window_rect(shell);
  auto monitors = shell.monitors();
  if (!rect || !monitors || monitors->empty()) return;
  for (const auto& m : *monitors) {
    int64_t ow = std::min(m.rect.x + m.rect.w, rect->x + rect->w) - std::max(m.rect.x, rect->x);
    int64_t oh = std::min(m.rect.y + m.rect.h, rect->y + rect->h) - std::max(m.rect.y, rect->y);
    if (ow > 0 && oh > 0) return;  // at least partly on a screen
  }
  auto monitor = fallback_monitor(*monitors);
  if (!monitor) return;
  RectI a = usable_work_area(*monitor);
  int64_t x = rect->w < a.w ? a.x + a.w - rect->w : a.x;
  int64_t y = rect->h < a.h ? a.y + a.h - rect->h : a.y;
  set_window_position(app, x, y);
}

}  // namespace sorvane
