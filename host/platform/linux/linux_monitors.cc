// The monitors and their work areas, read on the main thread and kept until
// GDK or the root window reports a change.
#include <X11/Xlib.h>

// Xlib defines Status as a macro; ours is a type.
#undef Status

#include <vector>

#include "platform/linux/linux_shell_impl.h"

namespace sorvane {
namespace {

void on_monitors_changed(GdkScreen*, gpointer data) { impl_of(data)->monitors_epoch.fetch_add(1); }

// Any root property may be a work area: _NET_WORKAREA, the current desktop
// that picks one of them, or GTK's own per-desktop lists. Telling them apart
// would cost a trip to the server, so every change counts.
GdkFilterReturn on_root_event(GdkXEvent* xevent, GdkEvent*, gpointer data) {
  if (static_cast<XEvent*>(xevent)->type == PropertyNotify) impl_of(data)->monitors_epoch.fetch_add(1);
  return GDK_FILTER_CONTINUE;
}

std::vector<PlatformMonitor> read_monitors() {
  std::vector<PlatformMonitor> list;
  GdkDisplay* display = gdk_display_get_default();
  int count = gdk_display_get_n_monitors(display);
  for (int i = 0; i < count; ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    GdkRectangle geometry, work;
    gdk_monitor_get_geometry(monitor, &geometry);
    gdk_monitor_get_workarea(monitor, &work);
    int s = gdk_monitor_get_scale_factor(monitor);
    PlatformMonitor m;
    // GDK reports the RandR output (connector) name as the model on X11.
    const char* model = gdk_monitor_get_model(monitor);
    m.name = model ? model : "";
    m.rect = RectI{int64_t{geometry.x} * s, int64_t{geometry.y} * s, int64_t{geometry.width} * s,
                   int64_t{geometry.height} * s};
    m.work_area = RectI{int64_t{work.x} * s, int64_t{work.y} * s, int64_t{work.width} * s, int64_t{work.height} * s};
    m.scale_factor = s;
    m.primary = gdk_monitor_is_primary(monitor);
    list.push_back(std::move(m));
  }
  return list;
}

}  // namespace

void LinuxShell::Impl::watch_monitors() {
  GdkScreen* screen = gtk_widget_get_screen(window);
  g_signal_connect(screen, "monitors-changed", G_CALLBACK(on_monitors_changed), this);
  g_signal_connect(screen, "size-changed", G_CALLBACK(on_monitors_changed), this);
  GdkWindow* root = gdk_screen_get_root_window(screen);
  gdk_window_set_events(root, static_cast<GdkEventMask>(gdk_window_get_events(root) | GDK_PROPERTY_CHANGE_MASK));
  gdk_window_add_filter(root, on_root_event, this);
}

Result<std::vector<PlatformMonitor>> LinuxShell::monitors() {
  Impl& m = *impl_;
  bool watched = m.window_built.load();  // the watch starts with the window
  if (watched) {
    if (auto kept = m.kept_monitors.at(m.monitors_key())) return *std::move(kept);
  }
  std::vector<PlatformMonitor> list;
  Impl::MonitorsKey key;
  run_on_main([&] {
    key = m.monitors_key();  // read where it changes: the list below matches it
    list = read_monitors();
  });
  if (list.empty()) return fail("no monitors");
  if (watched) m.kept_monitors.keep(key, list);
  return list;
}

}  // namespace sorvane
