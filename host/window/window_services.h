// What the host core calls of the strip-window services: command bodies,
// the set-up pieces, and the handlers the shell calls on its main thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "app/app.h"
#include "window/window_types.h"

namespace sorvane {

// Commands.
Status fit_window(App& app, uint32_t width, uint32_t height, uint8_t scale);
std::optional<ScreenRect> host_work_area(App& app);
Result<std::vector<MonitorInfo>> list_monitors(App& app);
WindowLayout load_window_layout(App& app);
Status save_window_layout(App& app, const WindowLayout& layout);
Result<bool> start_drag(App& app);
void set_hit_mask(App& app, HitMask mask);
void set_hide_on_fullscreen(App& app, bool enabled);

// Visibility and tray.
void apply_visibility(App& app);
void set_window_hidden(App& app, bool hidden);
Status build_tray(App& app);
void on_tray_menu_event(App& app, std::string_view item_id);
void on_overlay_window_event(App& app, std::string_view label, const WindowEvent& event);

// window.json in the data directory; none on any failure.
std::optional<WindowLayout> read_layout_file(Files& files, const std::string& data_dir);

// JSON forms of the records, as the commands answer them.
Json layout_to_json(const WindowLayout& layout);
Json monitor_to_json(const MonitorInfo& monitor);
Json screen_rect_to_json(const ScreenRect& rect);
// Argument readers: the object and array forms; the error is the reader's message.
Result<WindowLayout> layout_from_json(const Json& value);
Result<std::vector<MaskRect>> mask_rects_from_json(const Json& value);
Result<MaskPoint> mask_point_from_json(const Json& value);

// Polling threads: each runs pass() every period until quitting is set.
void spawn_clickthrough_poller(App& app);
void spawn_fullscreen_detector(App& app);

}  // namespace sorvane
