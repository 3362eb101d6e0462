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

// The windows the window manager put around the window, nearest first (a
// frame, and under some managers a container inside it), up to the root.
std::vector<Window> frames_of(const XWindow& w) {
  std::vector<Window> frames;
  for (Window at = w.id;;) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(w.display, at, &root, &parent, &children, &count)) break;
    if (children != nullptr) XFree(children);
    if (parent == 0 || parent == root) break;
    frames.push_back(parent);
    at = parent;
  }
  return frames;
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

// Draws the whole window now from the web view's last frame, rather than on
// GTK's next frame: what a grown cut takes in shows its old pixels (black)
// until it is drawn. GTK 3 keeps no other way to paint at once.
void repaint_now(GdkWindow* gdk_window) {
  gdk_window_invalidate_rect(gdk_window, nullptr, TRUE);
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gdk_window_process_updates(gdk_window, TRUE);
  G_GNUC_END_IGNORE_DEPRECATIONS
  XFlush(GDK_WINDOW_XDISPLAY(gdk_window));
}

// Gives the manager's frames around the window the window's new cut at once,
// in the same request as the window's: a frame's cut bounds what of the
// window shows, and the manager copies the window's cut to it only a moment
// later, so meanwhile a grown part stayed hidden and a dropped one showed the
// frame's own pixels (black). What a frame holds outside the window (its
// decorations) is left as it is; the manager sets it again anyway. A frame
// gone meanwhile (the manager restarting) is no fault of ours.
void follow_in_frames(Display* display, Window id, const std::vector<uint32_t>& frames) {
  if (frames.empty()) return;
  xcb_connection_t* conn = XGetXCBConnection(display);
  GdkDisplay* gdk_display = gdk_x11_lookup_xdisplay(display);
  gdk_x11_display_error_trap_push(gdk_display);
  XWindowAttributes own{};
  if (XGetWindowAttributes(display, id, &own)) {
    for (uint32_t frame : frames) {
      int x = 0, y = 0;
      Window child = 0;
      if (!XTranslateCoordinates(display, id, frame, 0, 0, &x, &y, &child)) break;
      xcb_rectangle_t area{static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<uint16_t>(own.width),
                           static_cast<uint16_t>(own.height)};
      xcb_shape_rectangles(conn, XCB_SHAPE_SO_SUBTRACT, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED, frame, 0, 0,
                           1, &area);
      xcb_shape_combine(conn, XCB_SHAPE_SO_UNION, XCB_SHAPE_SK_BOUNDING, XCB_SHAPE_SK_BOUNDING, frame,
                        static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<xcb_window_t>(id));
    }
  }
  gdk_x11_display_error_trap_pop_ignored(gdk_display);
}

// What a grown cut takes in shows the pixels the window held there before
// (black without a compositor, or whatever a compositor kept) until GTK's next
// frame draws it, so a window whose cut grew is drawn whole at once. Drawing
// only the part taken in did not bring it back under xcompmgr.
void repaint_uncovered(const LinuxShell::Impl& impl, const std::optional<std::vector<RectI>>& before,
                       const std::optional<std::vector<RectI>>& after) {
  GtkWidget* window = impl.window;
  GdkWindow* gdk_window = window ? gtk_widget_get_window(window) : nullptr;
  if (gdk_window == nullptr || !before) return;  // the window was whole: nothing new
  bool grew = !after;
  if (!grew) {
    cairo_region_t* uncovered = region_of(*after);
    cairo_region_t* was = region_of(*before);
    cairo_region_subtract(uncovered, was);
    grew = !cairo_region_is_empty(uncovered);
    cairo_region_destroy(was);
    cairo_region_destroy(uncovered);
  }
  if (grew) repaint_now(gdk_window);
}

}  // namespace

// Finds the manager's frames around the window, whose cuts then follow the window's.
void LinuxShell::Impl::find_frames() {
  auto w = x_window_of(window);
  if (!w) return;
  frame_xids.clear();
  for (Window frame : frames_of(*w)) frame_xids.push_back(static_cast<uint32_t>(frame));
}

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
  follow_in_frames(display, id, frame_xids);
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
