// The strip window: building it, its events, and showing, hiding and
// focusing it. Positions and sizes cross the Shell in physical pixels: GDK's
// application pixels times the window's scale. Its geometry, cut, monitors
// and pointer live beside it (linux_geometry.cc, linux_window_shape.cc,
// linux_monitors.cc, linux_pointer.cc); compositor_refit.cc keeps a
// compositor from shadowing it.
#include <gdk/gdkx.h>

// Xlib defines Status as a macro; ours is a type.
#undef Status

#include "platform/linux/compositor_refit.h"
#include "platform/linux/linux_shell_impl.h"

namespace sorvane {
namespace {

gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer data) {
  auto* impl = impl_of(data);
  WindowEvent event{WindowEvent::Kind::kCloseRequested, {}, 1.0};
  if (impl->handlers.window_event) {
    guarded("window close", [&] { impl->handlers.window_event(impl->context.window.label, event); });
  } else {
    impl->self->exit(0);
  }
  return TRUE;  // the handler decides when the process ends
}

gboolean on_configure(GtkWidget* widget, GdkEventConfigure* configure, gpointer data) {
  auto* impl = impl_of(data);
  impl->view_changed();
  refit_configured(*impl, configure->width);
  int x = 0, y = 0;
  gtk_window_get_position(GTK_WINDOW(widget), &x, &y);
  if (impl->last_position != std::make_pair(x, y)) {
    impl->last_position = std::make_pair(x, y);
    if (impl->handlers.window_event) {
      int s = impl->scale();
      WindowEvent event{WindowEvent::Kind::kMoved, PointI{int64_t{x} * s, int64_t{y} * s}, 1.0};
      guarded("window move", [&] { impl->handlers.window_event(impl->context.window.label, event); });
    }
  }
  return FALSE;
}

void on_scale_changed(GObject*, gpointer /*property*/, gpointer data) {
  auto* impl = impl_of(data);
  impl->view_changed();
  int s = impl->scale();
  if (s == impl->last_scale) return;
  impl->last_scale = s;
  if (impl->handlers.window_event) {
    WindowEvent event{WindowEvent::Kind::kScaleChanged, {}, static_cast<double>(s)};
    guarded("scale change", [&] { impl->handlers.window_event(impl->context.window.label, event); });
  }
}

// Without a compositor the clear shows black; with one the strip floats.
gboolean on_draw(GtkWidget*, cairo_t* cr, gpointer) {
  cairo_save(cr);
  cairo_set_source_rgba(cr, 0, 0, 0, 0);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_restore(cr);
  return FALSE;
}

void on_composited_changed(GdkScreen*, gpointer data) {
  auto* impl = impl_of(data);
  if (!impl->handlers.window_event) return;
  WindowEvent event{WindowEvent::Kind::kCompositingChanged, {}, 1.0};
  guarded("compositing change", [&] { impl->handlers.window_event(impl->context.window.label, event); });
}

// The window manager may rebuild its frame's shapes from ours when the window
// comes back, so both are set again on every map.
gboolean on_map(GtkWidget*, GdkEvent*, gpointer data) {
  auto* impl = impl_of(data);
  impl->view_changed();
  impl->find_frames();
  impl->apply_input_shape();
  impl->apply_shape();
  if (impl->context.window.transparent && !impl->frame_xids.empty()) refit_frame(*impl);
  return FALSE;
}

// Showing, hiding and unmapping change what geometry() answers.
void on_view_changed(GtkWidget*, gpointer data) { impl_of(data)->view_changed(); }

gboolean on_unmap(GtkWidget*, GdkEvent*, gpointer data) {
  impl_of(data)->view_changed();
  return FALSE;
}

}  // namespace

void LinuxShell::Impl::apply_size() {
  view_changed();
  // The hints put back first: the ones below follow them, not the other way.
  // The size is left to GTK, which sets the new one: a size of our own sent
  // past it would stand, as GTK believes its own already given.
  if (frame_refit) finish_refit(*this, false, false);
  if (!context.window.resizable) {
    GdkGeometry hints{};
    hints.min_width = hints.max_width = logical_width;
    hints.min_height = hints.max_height = logical_height;
    gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &hints,
                                  static_cast<GdkWindowHints>(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
  }
  gtk_window_resize(GTK_WINDOW(window), logical_width, logical_height);
}

Status LinuxShell::Impl::build_window() {
  const WindowConfig& config = context.window;
  window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* w = GTK_WINDOW(window);
  gtk_window_set_title(w, config.title.c_str());
  set_icons();
  gtk_window_set_role(w, config.label.c_str());
  gtk_window_set_decorated(w, config.decorations);
  // GTK sizes a window that is not resizable to its content's natural size,
  // which for a web view is the page's own width: the strip could grow but
  // never shrink. The window is sized by request instead, with the minimum
  // and maximum pinned to that size when the user may not resize it.
  gtk_window_set_resizable(w, TRUE);
  gtk_window_set_skip_taskbar_hint(w, config.skip_taskbar);
  gtk_window_set_skip_pager_hint(w, config.skip_taskbar);
  gtk_window_set_focus_on_map(w, config.focus);
  if (config.transparent) {
    if (GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(window))) {
      gtk_widget_set_visual(window, rgba);
    }
    gtk_widget_set_app_paintable(window, TRUE);
    g_signal_connect(window, "draw", G_CALLBACK(on_draw), this);
    refit_behind_maps(*this);
  }
  logical_width = config.width > 0 ? config.width : 1;
  logical_height = config.height > 0 ? config.height : 1;
  apply_size();
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  gtk_widget_show(GTK_WIDGET(view));
  g_signal_connect(window, "delete-event", G_CALLBACK(on_delete_event), this);
  g_signal_connect(window, "configure-event", G_CALLBACK(on_configure), this);
  g_signal_connect(window, "notify::scale-factor", G_CALLBACK(on_scale_changed), this);
  g_signal_connect(window, "map-event", G_CALLBACK(on_map), this);
  g_signal_connect(window, "unmap-event", G_CALLBACK(on_unmap), this);
  g_signal_connect(window, "show", G_CALLBACK(on_view_changed), this);
  g_signal_connect(window, "hide", G_CALLBACK(on_view_changed), this);
  // GDK watches the compositing manager's selection (_NET_WM_CM_S<n>).
  g_signal_connect(gtk_widget_get_screen(window), "composited-changed", G_CALLBACK(on_composited_changed), this);
  watch_monitors();
  // Realized but not shown: the window has its X id before the first fit.
  gtk_widget_realize(window);
  GdkWindow* gdk_window = gtk_widget_get_window(window);
  if (gdk_window == nullptr || !GDK_IS_X11_WINDOW(gdk_window)) return fail("the window has no X11 window");
  xid = static_cast<uint32_t>(GDK_WINDOW_XID(gdk_window));
  last_scale = scale();
  return {};
}

Status LinuxShell::set_always_on_top(bool on) {
  run_on_main([&] { gtk_window_set_keep_above(GTK_WINDOW(impl_->window), on); });
  return {};
}

Result<bool> LinuxShell::compositing() {
  bool composited = false;
  run_on_main([&] { composited = gdk_screen_is_composited(gtk_widget_get_screen(impl_->window)); });
  return composited;
}

Status LinuxShell::show_window() {
  run_on_main([&] { gtk_widget_show(impl_->window); });
  return {};
}

Status LinuxShell::hide_window() {
  run_on_main([&] { gtk_widget_hide(impl_->window); });
  return {};
}

Status LinuxShell::focus_window() {
  run_on_main([&] {
    GtkWidget* window = impl_->window;
    // Focusing must never show a window the visibility rule keeps hidden.
    if (!gtk_widget_get_visible(window)) return;
    gtk_window_present_with_time(GTK_WINDOW(window), gdk_x11_get_server_time(gtk_widget_get_window(window)));
  });
  return {};
}

}  // namespace sorvane
