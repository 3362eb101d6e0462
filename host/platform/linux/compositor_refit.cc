#include "platform/linux/compositor_refit.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "platform/linux/x_window.h"

namespace sorvane {
namespace {

// A compositor that draws shadows (xcompmgr -c) judges a window by its visual
// only when it sees the window mapped; a move or size before that, on a window
// it has never seen mapped, can leave the window a shadow that it goes on
// drawing under the clear strip after the map. It drops the shadow when the
// window's size changes. So right behind each map request, in the same flush
// and before anything is drawn, the window is made a pixel narrower and back:
// the compositor takes in the map and the drop before it paints the window at
// all. Never wider: a window manager pushes a window at the screen's edge
// that grows past it back in, and it stays a pixel off the edge.
// One started while the window was hidden is covered by the next map alike.
//
// The size is read before GTK asks for the map, after every size it asked for:
// a round trip between the map and the resizes could let a paint in between.
// A window manager may not yet have granted the last size GTK asked for, so
// the fixed size in the hints (set at once) wins over the window's own: put
// back to the old size, the window would stay at it.
void before_mapping(GtkWidget* window, gpointer data) {
  auto* impl = impl_of(data);
  impl->size_at_map = {0, 0};
  auto w = x_window_of(window);
  XWindowAttributes now;
  if (w && XGetWindowAttributes(w->display, w->id, &now)) impl->size_at_map = {now.width, now.height};
  XSizeHints* hints = w ? XAllocSizeHints() : nullptr;
  long supplied = 0;
  if (hints != nullptr && XGetWMNormalHints(w->display, w->id, hints, &supplied) &&
      (hints->flags & (PMinSize | PMaxSize)) == (PMinSize | PMaxSize) && hints->min_width == hints->max_width &&
      hints->min_height == hints->max_height)
    impl->size_at_map = {hints->min_width, hints->min_height};
  if (hints != nullptr) XFree(hints);
}

void after_mapping(GtkWidget* window, gpointer data) {
  auto [width, height] = impl_of(data)->size_at_map;
  auto w = x_window_of(window);
  if (!w || width <= 1 || height <= 0) return;
  XResizeWindow(w->display, w->id, static_cast<unsigned>(width) - 1, static_cast<unsigned>(height));
  XResizeWindow(w->display, w->id, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XFlush(w->display);
}

// Under a window manager the compositor judges the manager's frame instead,
// which the manager builds and sizes before its map the same way, and the
// manager holds the frame to the strip's fixed size: the resize above never
// reaches it. A change of the size hints does, as the manager fits the window
// and its frame to them. So after each map the hints ask for a pixel less
// (never more: a window at the screen's edge that grew would be pushed back),
// and once the manager has narrowed the frame (it does so before the window
// inside, so the compositor has seen the frame's new size first) the hints
// and the size are put back. The compositor may have drawn the shadow outside
// the window before it dropped it, and it repaints only the window's own box
// then: it is asked to repaint the desktop around the window too, as after an
// exposure. Without a reparenting window manager there is no frame.
constexpr guint kRefitWaitMs = 5000;  // a manager that ignores the hints leaves them narrowed no longer
constexpr int kShadowReach = 64;      // past a compositor's shadow on every side (xcompmgr's: 15 px left)

// Sets the hints' fixed size, or takes it away where the window had none.
void set_size_hints(const XWindow& w, long flags, int min_width, int min_height, int max_width, int max_height) {
  XSizeHints* hints = XAllocSizeHints();
  if (hints == nullptr) return;
  long supplied = 0;
  if (XGetWMNormalHints(w.display, w.id, hints, &supplied)) {
    hints->flags = (hints->flags & ~(PMinSize | PMaxSize)) | (flags & (PMinSize | PMaxSize));
    hints->min_width = min_width;
    hints->min_height = min_height;
    hints->max_width = max_width;
    hints->max_height = max_height;
    XSetWMNormalHints(w.display, w.id, hints);
  }
  XFree(hints);
}

// An exposure of the desktop around the frame, told to whoever watches the
// root's (the compositor): it paints that part of the screen anew.
void expose_desktop_around(LinuxShell::Impl& impl, Display* display) {
  GdkRectangle frame;
  gdk_window_get_frame_extents(gtk_widget_get_window(impl.window), &frame);
  int s = impl.scale();
  XEvent exposure{};
  exposure.xexpose.type = Expose;
  exposure.xexpose.window = DefaultRootWindow(display);
  exposure.xexpose.x = frame.x * s - kShadowReach;
  exposure.xexpose.y = frame.y * s - kShadowReach;
  exposure.xexpose.width = frame.width * s + 2 * kShadowReach;
  exposure.xexpose.height = frame.height * s + 2 * kShadowReach;
  XSendEvent(display, exposure.xexpose.window, False, ExposureMask, &exposure);
}

gboolean refit_unanswered(gpointer data) {
  auto* impl = impl_of(data);
  if (impl->frame_refit) {
    impl->frame_refit->timeout = 0;
    finish_refit(*impl, false);
  }
  return G_SOURCE_REMOVE;
}

// Asks for the frame a pixel narrower; once at a time.
void narrow_frame(LinuxShell::Impl& impl, const XWindow& w) {
  XWindowAttributes now;
  int s = impl.scale();
  if (impl.frame_refit || !XGetWindowAttributes(w.display, w.id, &now) || now.width <= s) return;
  XSizeHints* hints = XAllocSizeHints();
  if (hints == nullptr) return;
  long supplied = 0;
  if (XGetWMNormalHints(w.display, w.id, hints, &supplied)) {
    impl.frame_refit = LinuxShell::Impl::FrameRefit{
        now.width,        now.height,        now.width - s,
        hints->flags,     hints->min_width,  hints->min_height,
        hints->max_width, hints->max_height, g_timeout_add(kRefitWaitMs, refit_unanswered, &impl)};
    set_size_hints(w, PMinSize | PMaxSize, now.width - s, now.height, now.width - s, now.height);
    XFlush(w.display);
  }
  XFree(hints);
}

}  // namespace

void finish_refit(LinuxShell::Impl& impl, bool narrowed, bool restore_size) {
  auto refit = *impl.frame_refit;
  impl.frame_refit.reset();
  if (refit.timeout != 0) g_source_remove(refit.timeout);  // zeroed when it is the timeout that ends it
  auto w = x_window_of(impl.window);
  if (!w) return;
  set_size_hints(*w, refit.flags, refit.min_width, refit.min_height, refit.max_width, refit.max_height);
  if (restore_size)
    XResizeWindow(w->display, w->id, static_cast<unsigned>(refit.width), static_cast<unsigned>(refit.height));
  if (narrowed) expose_desktop_around(impl, w->display);
  XFlush(w->display);
}

void refit_behind_maps(LinuxShell::Impl& impl) {
  g_signal_connect(impl.window, "map", G_CALLBACK(before_mapping), &impl);
  g_signal_connect_after(impl.window, "map", G_CALLBACK(after_mapping), &impl);
}

void refit_frame(LinuxShell::Impl& impl) {
  if (auto w = x_window_of(impl.window)) narrow_frame(impl, *w);
}

void refit_configured(LinuxShell::Impl& impl, int width) {
  if (impl.frame_refit && width * impl.scale() == impl.frame_refit->narrow_width) finish_refit(impl, true);
}

}  // namespace sorvane
