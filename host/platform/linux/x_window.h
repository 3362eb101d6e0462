// The strip's own X window as GTK made it, for the calls that go to the X
// server directly.
#pragma once

#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <optional>

// Xlib defines Status as a macro; ours is a type.
#undef Status

namespace sorvane {

struct XWindow {
  Display* display;
  Window id;
};

// None until GTK has made the window.
inline std::optional<XWindow> x_window_of(GtkWidget* window) {
  GdkWindow* gdk_window = window ? gtk_widget_get_window(window) : nullptr;
  if (gdk_window == nullptr) return std::nullopt;
  return XWindow{GDK_WINDOW_XDISPLAY(gdk_window), GDK_WINDOW_XID(gdk_window)};
}

}  // namespace sorvane
