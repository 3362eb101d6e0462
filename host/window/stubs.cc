// Minimal bodies of the strip-window services, replaced one by one by the
// real ones. Each keeps the behaviour its callers rely on.
#include <nlohmann/json.hpp>

#include "app/app_state.h"
#include "app/events.h"
#include "window/window_services.h"

namespace sorvane {

Status fit_window(App& app, uint32_t width, uint32_t height, uint8_t scale) {
  auto& st = app.state();
  if (auto s = app.shell().set_size({width ? width : 1, height ? height : 1}); !s) return s;
  st.fitted.exchange(true);
  apply_visibility(app);
  return {};
}

std::optional<ScreenRect> host_work_area(App& app) {
  auto mons = app.shell().monitors();
  if (!mons || mons->empty()) return std::nullopt;
  const auto& m = mons->front();
  return ScreenRect{static_cast<int32_t>(m.work_area.x), static_cast<int32_t>(m.work_area.y),
                    static_cast<int32_t>(m.work_area.w), static_cast<int32_t>(m.work_area.h)};
}

Result<std::vector<MonitorInfo>> list_monitors(App& app) { return std::vector<MonitorInfo>{}; }

WindowLayout load_window_layout(App& app) {
  auto& st = app.state();
  MutexLock lock(st.layout_mu);
  return st.layout;
}

Status save_window_layout(App& app, const WindowLayout& layout) {
  auto& st = app.state();
  MutexLock lock(st.layout_mu);
  bool on_top = st.layout.on_top;
  st.layout = layout;
  st.layout.on_top = on_top;
  return {};
}

Result<bool> start_drag(App& app) { return false; }

void set_hit_mask(App& app, HitMask mask) {
  auto& st = app.state();
  MutexLock lock(st.hit_mask_mu);
  st.hit_mask = std::move(mask);
}

void set_hide_on_fullscreen(App& app, bool enabled) { app.state().hide_on_fullscreen.exchange(enabled); }

void apply_visibility(App& app) {
  auto& st = app.state();
  bool want = st.fitted.load() && !st.hidden_by_user.load() && !st.hidden_for_fullscreen.load();
  auto now = app.shell().window_visible();
  if (now.ok() && *now == want) return;
  (void)(want ? app.shell().show_window() : app.shell().hide_window());
}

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

void on_overlay_window_event(App& app, std::string_view label, const WindowEvent& event) {}

std::optional<WindowLayout> read_layout_file(Files& files, const std::string& data_dir) { return std::nullopt; }

static const char* edge_name(DockEdge e) {
  switch (e) {
    case DockEdge::kBottom: return "bottom";
    case DockEdge::kTop: return "top";
    case DockEdge::kLeft: return "left";
    case DockEdge::kRight: return "right";
    case DockEdge::kFree: return "free";
  }
  return "bottom";
}

Json layout_to_json(const WindowLayout& l) {
  Json j = Json::object();
  j["monitorId"] = l.monitor_id;
  j["edge"] = edge_name(l.edge);
  j["x"] = l.x;
  j["y"] = l.y;
  j["scale"] = l.scale;
  j["locked"] = l.locked;
  j["onTop"] = l.on_top;
  return j;
}

Json screen_rect_to_json(const ScreenRect& r) { return Json{{"x", r.x}, {"y", r.y}, {"w", r.w}, {"h", r.h}}; }

Json monitor_to_json(const MonitorInfo& m) {
  return Json{{"id", m.id}, {"name", m.name}, {"scaleFactor", m.scale_factor},
              {"workArea", screen_rect_to_json(m.work_area)}, {"rect", screen_rect_to_json(m.rect)},
              {"primary", m.primary}};
}

Result<WindowLayout> layout_from_json(const Json& value) { return WindowLayout{}; }
Result<std::vector<MaskRect>> mask_rects_from_json(const Json& value) { return std::vector<MaskRect>{}; }
Result<MaskPoint> mask_point_from_json(const Json& value) { return MaskPoint{}; }

void spawn_clickthrough_poller(App& app) {}
void spawn_fullscreen_detector(App& app) {}

}  // namespace sorvane
