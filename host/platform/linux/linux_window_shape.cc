// The strip window's cut (what it draws) and input shape (where it takes the
// pointer while letting it through elsewhere), and the window manager's frame
// that takes the cut over.
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <xcb/shape.h>

// Xlib defines Status as a macro; ours is a type.
#undef Status

#include <algorithm>
#include <vector>

#include "platform/linux/linux_shell_impl.h"
#include "platform/linux/x_window.h"
#include "platform/pixel_units.h"

namespace sorvane {
namespace {

// The window manager's frame around the window: its parent, unless that is the root.
Window frame_of(const XWindow& w) {
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(w.display, w.id, &root, &parent, &children, &count)) return 0;
  if (children != nullptr) XFree(children);
  return parent != root ? parent : 0;
}

// Rectangles as a region, in the pixels they come in.
cairo_region_t* region_of(const std::vector<RectI>& rects) {
  cairo_region_t* region = cairo_region_create();
  for (const RectI& r : rects) {
    cairo_rectangle_int_t box{static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.w),
                              static_cast<int>(r.h)};
    cairo_region_union_rectangle(region, &box);
  }
  return region;
}

GdkFilterReturn on_frame_event(GdkXEvent* xevent, GdkEvent*, gpointer data) {
  auto* impl = impl_of(data);
  const auto* event = static_cast<XEvent*>(xevent);
  if (!impl->repaint_on_frame || impl->frame_xid == 0 || event->xany.window != impl->frame_xid)
    return GDK_FILTER_CONTINUE;
  const xcb_query_extension_reply_t* shape =
      xcb_get_extension_data(XGetXCBConnection(event->xany.display), &xcb_shape_id);
  if (shape == nullptr || event->type != shape->first_event + XCB_SHAPE_NOTIFY) return GDK_FILTER_CONTINUE;
  impl->repaint_on_frame = false;
  if (GdkWindow* gdk_window = gtk_widget_get_window(impl->window))
    gdk_window_invalidate_rect(gdk_window, nullptr, TRUE);
  return GDK_FILTER_CONTINUE;
}

// What a grown cut takes in was never painted when a compositor keeps the
// window's pixels (X sends no expose for it then), so the window is drawn
// again from the web view's last frame. Drawing only the part taken in did not
// bring it back under xcompmgr; the whole window does. Without a compositor X
// exposes that part itself.
void repaint_uncovered(LinuxShell::Impl& impl, const std::optional<std::vector<RectI>>& before,
                       const std::optional<std::vector<RectI>>& after) {
  GtkWidget* window = impl.window;
  GdkWindow* gdk_window = window ? gtk_widget_get_window(window) : nullptr;
  if (gdk_window == nullptr || !before) return;  // the window was whole: nothing new
  if (!gdk_screen_is_composited(gtk_widget_get_screen(window))) return;
  bool grew = !after;
  if (!grew) {
    cairo_region_t* uncovered = region_of(*after);
    cairo_region_t* was = region_of(*before);
    cairo_region_subtract(uncovered, was);
    grew = !cairo_region_is_empty(uncovered);
    cairo_region_destroy(was);
    cairo_region_destroy(uncovered);
  }
  if (!grew) return;
  gdk_window_invalidate_rect(gdk_window, nullptr, TRUE);
  impl.repaint_on_frame = impl.frame_xid != 0;
}

}  // namespace

// The frame takes the window's cut only once the window manager has copied
// it, and what the window draws meanwhile outside the frame's old cut never
// reaches the compositor: the frame's cut changes are watched, and a window
// whose cut grew is drawn again when the frame's follows.
void LinuxShell::Impl::watch_frame() {
  auto w = x_window_of(window);
  if (!w) return;
  Window frame = frame_of(*w);
  frame_xid = static_cast<uint32_t>(frame);
  if (frame == 0) return;
  xcb_shape_select_input(XGetXCBConnection(w->display), static_cast<xcb_window_t>(frame), 1);
  XFlush(w->display);
}

void LinuxShell::Impl::watch_frame_events() { gdk_window_add_filter(nullptr, on_frame_event, this); }

void LinuxShell::Impl::apply_input_shape() {
  if (!ignoring_cursor) return;
  // Letting the pointer through, the window still takes it over the page's
  // hit rectangles, so a press that lands there the moment the pointer
  // arrives is the page's, not the desktop's. No shape at all catches it
  // over the whole window. GTK takes the region in its own pixels.
  if (*ignoring_cursor) {
    int s = scale();
    std::vector<RectI> logical;
    logical.reserve(catch_rects.size());
    for (const RectI& r : catch_rects) {
      int64_t left = logical_position(r.x, s), top = logical_position(r.y, s);
      int64_t right = logical_position(r.x + r.w - 1, s) + 1, bottom = logical_position(r.y + r.h - 1, s) + 1;
      logical.push_back(RectI{left, top, right - left, bottom - top});
    }
    cairo_region_t* region = region_of(logical);
    gtk_widget_input_shape_combine_region(window, region);
    cairo_region_destroy(region);
  } else {
    gtk_widget_input_shape_combine_region(window, nullptr);
  }
}

// The cut goes to the X server directly, in its own (physical) pixels:
// gtk_widget_shape_combine_region never reaches it for this top-level window.
void LinuxShell::Impl::apply_shape() {
  GdkWindow* gdk_window = gtk_widget_get_window(window);
  if (gdk_window == nullptr) return;
  Display* display = GDK_WINDOW_XDISPLAY(gdk_window);
  xcb_connection_t* conn = XGetXCBConnection(display);
  xcb_window_t id = GDK_WINDOW_XID(gdk_window);
  if (!shape) {
    xcb_shape_mask(conn, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, id, 0, 0, XCB_NONE);
  } else {
    // X rectangles hold 16-bit values; a window is far smaller than that.
    auto place = [](int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, -32768, 32767)); };
    auto extent = [](int64_t v) { return static_cast<uint16_t>(std::clamp<int64_t>(v, 0, 65535)); };
    std::vector<xcb_rectangle_t> rects;
    rects.reserve(shape->size());
    for (const RectI& r : *shape) rects.push_back(xcb_rectangle_t{place(r.x), place(r.y), extent(r.w), extent(r.h)});
    xcb_shape_rectangles(conn, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED, id, 0, 0,
                         static_cast<uint32_t>(rects.size()), rects.data());
  }
  XFlush(display);
}

Status LinuxShell::set_ignore_cursor_events(bool ignore) {
  run_on_main([&] {
    Impl& m = *impl_;
    if (m.ignoring_cursor == ignore) return;
    bool was_ignoring = m.ignoring_cursor.value_or(false);
    m.ignoring_cursor = ignore;
    m.apply_input_shape();
    // The pointer came onto the window while it let the pointer through, so
    // the page last saw it elsewhere and hears nothing until it moves again:
    // it gets a move of its own where the pointer now is.
    if (was_ignoring && !ignore) (void)m.send_pointer_event(GDK_MOTION_NOTIFY);
  });
  return {};
}

Status LinuxShell::set_catch_rects(const std::vector<RectI>& rects) {
  run_on_main([&] {
    Impl& m = *impl_;
    if (m.catch_rects == rects) return;
    m.catch_rects = rects;
    m.apply_input_shape();
  });
  return {};
}

Status LinuxShell::set_window_shape(const std::optional<std::vector<RectI>>& rects) {
  run_on_main([&] {
    Impl& m = *impl_;
    if (m.shape == rects) return;
    std::optional<std::vector<RectI>> before = std::move(m.shape);
    m.shape = rects;
    m.apply_shape();
    repaint_uncovered(m, before, m.shape);
  });
  return {};
}

}  // namespace sorvane
