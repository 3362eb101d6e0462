// The strip window: building it, its geometry and scale, the monitors and
// the pointer. Positions and sizes cross the Shell in physical pixels: GDK's
// application pixels times the window's scale.
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gdk/gdkx.h>
#include <xcb/shape.h>

// Xlib defines Status as a macro; ours is a type.
#undef Status

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/linux/linux_shell_impl.h"
#include "platform/linux/x11_queries.h"
#include "platform/pixel_units.h"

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

void finish_refit(LinuxShell::Impl& impl, bool narrowed, bool restore_size = true);

gboolean on_configure(GtkWidget* widget, GdkEventConfigure* configure, gpointer data) {
  auto* impl = impl_of(data);
  impl->view_changed();
  if (impl->frame_refit && configure->width * impl->scale() == impl->frame_refit->narrow_width)
    finish_refit(*impl, true);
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

// The strip's own X window, once GTK has made it.
struct XWindow {
  Display* display;
  Window id;
};

std::optional<XWindow> x_window_of(GtkWidget* window) {
  GdkWindow* gdk_window = window ? gtk_widget_get_window(window) : nullptr;
  if (gdk_window == nullptr) return std::nullopt;
  return XWindow{GDK_WINDOW_XDISPLAY(gdk_window), GDK_WINDOW_XID(gdk_window)};
}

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

// The window manager's frame around the window: its parent, unless that is the root.
Window frame_of(const XWindow& w) {
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(w.display, w.id, &root, &parent, &children, &count)) return 0;
  if (children != nullptr) XFree(children);
  return parent != root ? parent : 0;
}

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

gboolean refit_unanswered(gpointer data) {
  auto* impl = impl_of(data);
  if (impl->frame_refit) {
    impl->frame_refit->timeout = 0;
    finish_refit(*impl, false);
  }
  return G_SOURCE_REMOVE;
}

void refit_frame(LinuxShell::Impl& impl, const XWindow& w) {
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

// The frame takes the window's cut only once the window manager has copied
// it, and what the window draws meanwhile outside the frame's old cut never
// reaches the compositor: the frame's cut changes are watched, and a window
// whose cut grew is drawn again when the frame's follows.
void watch_frame(LinuxShell::Impl& impl, const XWindow& w, Window frame) {
  impl.frame_xid = static_cast<uint32_t>(frame);
  if (frame == 0) return;
  xcb_shape_select_input(XGetXCBConnection(w.display), static_cast<xcb_window_t>(frame), 1);
  XFlush(w.display);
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

// The window manager may rebuild its frame's shapes from ours when the window
// comes back, so both are set again on every map.
gboolean on_map(GtkWidget* window, GdkEvent*, gpointer data) {
  auto* impl = impl_of(data);
  impl->view_changed();
  auto w = x_window_of(window);
  if (w) watch_frame(*impl, *w, frame_of(*w));
  impl->apply_input_shape();
  impl->apply_shape();
  if (impl->context.window.transparent && w && impl->frame_xid != 0) refit_frame(*impl, *w);
  return FALSE;
}

// Showing, hiding and unmapping change what geometry() answers.
void on_view_changed(GtkWidget*, gpointer data) { impl_of(data)->view_changed(); }

gboolean on_unmap(GtkWidget*, GdkEvent*, gpointer data) {
  impl_of(data)->view_changed();
  return FALSE;
}

void on_monitors_changed(GdkScreen*, gpointer data) { impl_of(data)->monitors_epoch.fetch_add(1); }

// A pointer event of the host's own, sent straight to the web view where the
// pointer is: a left button release (carrying the state from before it, the
// button still down) or a move. False when there is no view or, for a move,
// when the pointer is not over it.
bool send_pointer_event(LinuxShell::Impl& m, GdkEventType type) {
  GtkWidget* view = m.view ? GTK_WIDGET(m.view) : nullptr;
  GdkWindow* target = view ? gtk_widget_get_window(view) : nullptr;
  GdkSeat* seat = target ? gdk_display_get_default_seat(gdk_window_get_display(target)) : nullptr;
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!pointer) return false;
  double x = 0, y = 0;
  GdkModifierType mods{};
  gdk_window_get_device_position_double(target, pointer, &x, &y, &mods);
  bool over = x >= 0 && y >= 0 && x < gdk_window_get_width(target) && y < gdk_window_get_height(target);
  if (type == GDK_MOTION_NOTIFY && !over) return false;
  double root_x = 0, root_y = 0;
  gdk_device_get_position_double(pointer, nullptr, &root_x, &root_y);
  GdkEvent* event = gdk_event_new(type);
  // Button and motion events share these fields under the same names.
  auto fill = [&](auto& e, guint state) {
    e.window = GDK_WINDOW(g_object_ref(target));
    e.send_event = TRUE;
    e.time = GDK_CURRENT_TIME;
    e.x = x;
    e.y = y;
    e.x_root = root_x;
    e.y_root = root_y;
    e.state = state;
  };
  if (type == GDK_BUTTON_RELEASE) {
    fill(event->button, mods | GDK_BUTTON1_MASK);
    event->button.button = 1;
  } else {
    fill(event->motion, mods);
  }
  gdk_event_set_device(event, pointer);
  gtk_widget_event(view, event);
  gdk_event_free(event);
  return true;
}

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

namespace {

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

}  // namespace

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

namespace {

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
    g_signal_connect(window, "map", G_CALLBACK(before_mapping), this);
    g_signal_connect_after(window, "map", G_CALLBACK(after_mapping), this);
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
  gdk_window_add_filter(nullptr, on_frame_event, this);
  // Realized but not shown: the window has its X id before the first fit.
  gtk_widget_realize(window);
  GdkWindow* gdk_window = gtk_widget_get_window(window);
  if (gdk_window == nullptr || !GDK_IS_X11_WINDOW(gdk_window)) return fail("the window has no X11 window");
  xid = static_cast<uint32_t>(GDK_WINDOW_XID(gdk_window));
  last_scale = scale();
  return {};
}

// --- strip window ---

Status LinuxShell::set_always_on_top(bool on) {
  run_on_main([&] { gtk_window_set_keep_above(GTK_WINDOW(impl_->window), on); });
  return {};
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
    if (was_ignoring && !ignore) (void)send_pointer_event(m, GDK_MOTION_NOTIFY);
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

Result<bool> LinuxShell::compositing() {
  bool composited = false;
  run_on_main([&] { composited = gdk_screen_is_composited(gtk_widget_get_screen(impl_->window)); });
  return composited;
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

// Where the window is, read on the main thread in one go: each GDK read may
// be a round trip to the X server.
LinuxShell::Impl::Geometry LinuxShell::Impl::geometry_now() const {
  Geometry g;
  int s = scale();
  g.view.visible = gtk_widget_get_visible(window);
  g.view.scale_factor = s;
  int x = 0, y = 0;
  gtk_window_get_position(GTK_WINDOW(window), &x, &y);
  g.outer_position = PointI{int64_t{x} * s, int64_t{y} * s};
  int w = logical_width, h = logical_height;
  g.view.inner_size = SizeU{static_cast<uint32_t>(w * s), static_cast<uint32_t>(h * s)};
  if (gtk_widget_get_mapped(window)) {
    GdkWindow* gdk_window = gtk_widget_get_window(window);
    gdk_window_get_origin(gdk_window, &x, &y);
    GdkRectangle frame;
    gdk_window_get_frame_extents(gdk_window, &frame);
    w += std::max(0, frame.width - gdk_window_get_width(gdk_window));
    h += std::max(0, frame.height - gdk_window_get_height(gdk_window));
  }
  g.view.inner_position = PointI{int64_t{x} * s, int64_t{y} * s};
  g.outer_size = SizeU{static_cast<uint32_t>(w * s), static_cast<uint32_t>(h * s)};
  return g;
}

LinuxShell::Impl::Geometry LinuxShell::Impl::geometry() {
  if (auto kept = kept_geometry.at(view_epoch.load())) return *kept;
  Geometry g;
  uint64_t epoch = 0;
  self->run_on_main([&] {
    epoch = view_epoch.load();  // read where it changes: the geometry below matches it
    g = geometry_now();
  });
  kept_geometry.keep(epoch, g);
  return g;
}

Result<bool> LinuxShell::window_visible() { return impl_->geometry().view.visible; }
Result<PointI> LinuxShell::outer_position() { return impl_->geometry().outer_position; }
Result<PointI> LinuxShell::inner_position() { return impl_->geometry().view.inner_position; }
Result<SizeU> LinuxShell::outer_size() { return impl_->geometry().outer_size; }
Result<SizeU> LinuxShell::inner_size() { return impl_->geometry().view.inner_size; }
Result<WindowView> LinuxShell::window_view() { return impl_->geometry().view; }

int LinuxShell::resting_threads() const { return impl_->view_signal.sleepers(); }

bool LinuxShell::sleep_until_changed(int64_t ms, std::optional<PointF> pointer_at) {
  const ChangeSignal& signal = impl_->view_signal;
  if (!pointer_at) {
    (void)signal.wait(ChangeSignal::Clock::now() + std::chrono::milliseconds(ms));
    return true;
  }
  x11::Pointer at{static_cast<int64_t>(pointer_at->x), static_cast<int64_t>(pointer_at->y), false};
  return x11::sleep_until_pointer_moves(ms, signal, at);
}

Status LinuxShell::set_position(PointI physical) {
  run_on_main([&] {
    impl_->view_changed();  // an unmapped window moves without a configure event
    int s = impl_->scale();
    gtk_window_move(GTK_WINDOW(impl_->window), static_cast<int>(logical_position(physical.x, s)),
                    static_cast<int>(logical_position(physical.y, s)));
  });
  return {};
}

Status LinuxShell::set_size(SizeU physical) {
  run_on_main([&] {
    Impl& m = *impl_;
    int s = m.scale();
    m.logical_width = static_cast<int>(logical_length(physical.w, s));
    m.logical_height = static_cast<int>(logical_length(physical.h, s));
    m.apply_size();
  });
  return {};
}

Result<double> LinuxShell::window_scale_factor() {
  int s = 1;
  run_on_main([&] { s = impl_->scale(); });
  return static_cast<double>(s);
}

// The window manager moves the window by how far the pointer is from the
// point it is given: the press's point keeps the grabbed spot under the hand
// however far the pointer went before the page's request arrived.
Status LinuxShell::start_move_drag(std::optional<PointI> grabbed) {
  auto pointer = x11::query_pointer();
  if (!pointer) return fail(pointer.error());
  if (!pointer->left_down) return fail("the left mouse button is not down");
  PointI from = grabbed.value_or(PointI{pointer->x, pointer->y});
  run_on_main([&] {
    int s = impl_->scale();
    gtk_window_begin_move_drag(GTK_WINDOW(impl_->window), 1, static_cast<int>(from.x / s), static_cast<int>(from.y / s),
                               GDK_CURRENT_TIME);
  });
  return {};
}

Status LinuxShell::end_move_drag() {
  bool sent = false;
  run_on_main([&] { sent = send_pointer_event(*impl_, GDK_BUTTON_RELEASE); });
  if (!sent) return fail("no web view to release the pointer in");
  return {};
}

// --- monitors and pointer ---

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

Result<PointF> LinuxShell::cursor_position() {
  auto pointer = x11::query_pointer();
  if (!pointer) return fail(pointer.error());
  return PointF{static_cast<double>(pointer->x), static_cast<double>(pointer->y)};
}

bool LinuxShell::left_button_down() {
  auto pointer = x11::query_pointer();
  return pointer && pointer->left_down;
}

}  // namespace sorvane
