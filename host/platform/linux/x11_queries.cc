#include "platform/linux/x11_queries.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/scrnsaver.h>
#include <xcb/xcb.h>

// Xlib defines Status as a macro; ours is a type.
#undef Status

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace sorvane::x11 {
namespace {

std::mutex name_mu;
std::string display_name;

std::string current_display_name() {
  std::lock_guard lock(name_mu);
  return display_name;
}

const char* const kAtomNames[] = {
    "_NET_ACTIVE_WINDOW", "_NET_WM_WINDOW_TYPE",  "_NET_WM_WINDOW_TYPE_DESKTOP",  "_NET_WM_WINDOW_TYPE_DOCK",
    "_NET_WM_STATE",      "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ",
    "_NET_FRAME_EXTENTS",
};
enum Atom { kActive, kType, kTypeDesktop, kTypeDock, kState, kHidden, kMaxVert, kMaxHorz, kFrame, kAtomCount };

struct Connection {
  xcb_connection_t* c = nullptr;
  xcb_window_t root = 0;
  int screen = 0;
  xcb_atom_t atoms[kAtomCount] = {};

  ~Connection() {
    if (c) xcb_disconnect(c);
  }
};

template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;
template <class T>
Reply<T> own(T* reply) {
  return Reply<T>(reply, &std::free);
}

// This thread's connection, opened on first use and again after it broke.
Connection* connection() {
  thread_local std::unique_ptr<Connection> conn;
  if (conn && xcb_connection_has_error(conn->c)) conn.reset();
  if (conn) return conn.get();
  auto fresh = std::make_unique<Connection>();
  std::string name = current_display_name();
  int screen_number = 0;
  fresh->c = xcb_connect(name.empty() ? nullptr : name.c_str(), &screen_number);
  if (xcb_connection_has_error(fresh->c)) return nullptr;
  auto it = xcb_setup_roots_iterator(xcb_get_setup(fresh->c));
  for (int i = 0; i < screen_number && it.rem; ++i) xcb_screen_next(&it);
  if (!it.rem) return nullptr;
  fresh->root = it.data->root;
  fresh->screen = screen_number;
  xcb_intern_atom_cookie_t cookies[kAtomCount];
  for (int i = 0; i < kAtomCount; ++i) {
    cookies[i] = xcb_intern_atom(fresh->c, 0, std::strlen(kAtomNames[i]), kAtomNames[i]);
  }
  for (int i = 0; i < kAtomCount; ++i) {
    auto reply = own(xcb_intern_atom_reply(fresh->c, cookies[i], nullptr));
    if (!reply) return nullptr;
    fresh->atoms[i] = reply->atom;
  }
  conn = std::move(fresh);
  return conn.get();
}

// Reads a 32-bit list property; empty when absent or on error.
std::vector<uint32_t> property32(Connection* x, xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
  auto reply = own(xcb_get_property_reply(x->c, xcb_get_property(x->c, 0, window, property, type, 0, 64), nullptr));
  if (!reply || reply->format != 32) return {};
  auto* data = static_cast<uint32_t*>(xcb_get_property_value(reply.get()));
  int count = xcb_get_property_value_length(reply.get()) / 4;
  return std::vector<uint32_t>(data, data + count);
}

struct DisplayCloser {
  void operator()(Display* d) const { XCloseDisplay(d); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

DisplayPtr open_display() {
  std::string name = current_display_name();
  return DisplayPtr(XOpenDisplay(name.empty() ? nullptr : name.c_str()));
}

// This thread's connection for watching the pointer; none when the server
// has no XInput 2 (then it is not asked again).
Display* motion_display() {
  thread_local DisplayPtr display;
  thread_local bool tried = false;
  if (tried) return display.get();
  tried = true;
  DisplayPtr fresh = open_display();
  int opcode = 0, event_base = 0, error_base = 0;
  if (!fresh || !XQueryExtension(fresh.get(), "XInputExtension", &opcode, &event_base, &error_base)) return nullptr;
  int major = 2, minor = 2;  // from 2.1 on, raw motion also comes while another client grabs the pointer
  if (XIQueryVersion(fresh.get(), &major, &minor) != Success) return nullptr;
  display = std::move(fresh);
  return display.get();
}

void select_raw_motion(Display* d, bool on) {
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  if (on) XISetMask(bits, XI_RawMotion);
  XIEventMask mask{XIAllDevices, on ? static_cast<int>(sizeof bits) : 0, bits};
  XISelectEvents(d, DefaultRootWindow(d), &mask, 1);
}

// Reads what the server sent; true when it holds an event (only raw motion
// is asked for).
bool take_events(Display* d) {
  bool any = false;
  while (XPending(d) > 0) {
    XEvent event;
    XNextEvent(d, &event);  // unread event data is freed by the next call
    any = true;
  }
  return any;
}

// How often a resting watch looks where the pointer is, for the moves that
// come without raw motion.
constexpr int64_t kWarpLookMs = 250;

// Whether the pointer is somewhere other than at; the reply also means the
// requests before it (the selection) have taken effect. A pointer on another
// screen has no place here to compare: only its motion ends the watch.
bool pointer_left(Display* d, const Pointer& at) {
  Window root = 0, child = 0;
  int x = 0, y = 0, wx = 0, wy = 0;
  unsigned int mask = 0;
  if (!XQueryPointer(d, DefaultRootWindow(d), &root, &child, &x, &y, &wx, &wy, &mask)) return false;
  return x != at.x || y != at.y;
}

}  // namespace

bool sleep_until_pointer_moves(int64_t ms, const ChangeSignal& signal, const Pointer& at) {
  using Clock = ChangeSignal::Clock;
  auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  Display* d = motion_display();
  if (!d) return false;
  select_raw_motion(d, true);
  // A move between the caller's last look and the selection sends no event.
  if (!pointer_left(d, at)) {
    for (;;) {
      auto look = std::min(deadline, Clock::now() + std::chrono::milliseconds(kWarpLookMs));
      ChangeSignal::Woken woken = signal.wait(look, ConnectionNumber(d));
      // Any event read from the connection is motion.
      if (woken == ChangeSignal::Woken::kOther && take_events(d)) break;
      if (woken == ChangeSignal::Woken::kSignal || Clock::now() >= deadline) break;
      // A warp (a remote desktop, a pointer tool) moves it without raw motion.
      if (woken == ChangeSignal::Woken::kTimeUp && pointer_left(d, at)) break;
    }
  }
  select_raw_motion(d, false);
  XSync(d, False);
  (void)take_events(d);
  return true;
}

void set_display_name(const std::string& name) {
  std::lock_guard lock(name_mu);
  display_name = name;
}

Result<Pointer> query_pointer() {
  Connection* x = connection();
  if (!x) return fail("cannot connect to the X server");
  auto reply = own(xcb_query_pointer_reply(x->c, xcb_query_pointer(x->c, x->root), nullptr));
  if (!reply) return fail("cannot read the pointer position");
  return Pointer{reply->root_x, reply->root_y, (reply->mask & XCB_BUTTON_MASK_1) != 0};
}

Result<uint64_t> idle_ms() {
  thread_local DisplayPtr display;
  thread_local std::unique_ptr<XScreenSaverInfo, decltype(&XFree)> info(nullptr, &XFree);
  if (!display) {
    display = open_display();
    if (!display) return fail("cannot connect to the X server");
    int event_base = 0, error_base = 0;
    if (!XScreenSaverQueryExtension(display.get(), &event_base, &error_base)) {
      display.reset();
      return fail("the X server has no screen saver extension");
    }
  }
  if (!info) info.reset(XScreenSaverAllocInfo());
  if (!info) return fail("out of memory");
  if (!XScreenSaverQueryInfo(display.get(), DefaultRootWindow(display.get()), info.get())) {
    return fail("cannot read the idle time");
  }
  return static_cast<uint64_t>(info->idle);
}

std::optional<ForegroundWindow> foreground(uint32_t own_window) {
  Connection* x = connection();
  if (!x) return std::nullopt;
  // With no active window, or one that is already gone (window managers can
  // keep naming a closed window), the desktop has the focus: nothing covers
  // the monitor. Reporting "none" would leave the strip hidden until some
  // other window happened to be activated.
  ForegroundWindow desktop;
  desktop.kind = ForegroundKind::kDesktop;
  auto active = property32(x, x->root, x->atoms[kActive], XCB_ATOM_WINDOW);
  if (active.empty() || active[0] == 0) return desktop;
  xcb_window_t window = active[0];

  auto attrs_cookie = xcb_get_window_attributes(x->c, window);
  auto geometry_cookie = xcb_get_geometry(x->c, window);
  auto origin_cookie = xcb_translate_coordinates(x->c, window, x->root, 0, 0);
  auto attrs = own(xcb_get_window_attributes_reply(x->c, attrs_cookie, nullptr));
  auto geometry = own(xcb_get_geometry_reply(x->c, geometry_cookie, nullptr));
  auto origin = own(xcb_translate_coordinates_reply(x->c, origin_cookie, nullptr));
  if (!attrs || !geometry || !origin) return desktop;

  ForegroundWindow fg;
  fg.is_own = window == own_window;
  for (uint32_t type : property32(x, window, x->atoms[kType], XCB_ATOM_ATOM)) {
    if (type == x->atoms[kTypeDesktop]) fg.kind = ForegroundKind::kDesktop;
    if (type == x->atoms[kTypeDock]) fg.kind = ForegroundKind::kDock;
  }
  bool max_vert = false, max_horz = false;
  for (uint32_t state : property32(x, window, x->atoms[kState], XCB_ATOM_ATOM)) {
    if (state == x->atoms[kHidden]) fg.minimized = true;
    if (state == x->atoms[kMaxVert]) max_vert = true;
    if (state == x->atoms[kMaxHorz]) max_horz = true;
  }
  fg.maximized = max_vert && max_horz;
  fg.visible = attrs->map_state == XCB_MAP_STATE_VIEWABLE && !fg.minimized;
  auto frame = property32(x, window, x->atoms[kFrame], XCB_ATOM_CARDINAL);  // left, right, top, bottom
  int64_t left = 0, right = 0, top = 0, bottom = 0;
  if (frame.size() == 4) {
    left = frame[0];
    right = frame[1];
    top = frame[2];
    bottom = frame[3];
  }
  fg.has_caption = top > 0;
  fg.rect =
      RectI{origin->dst_x - left, origin->dst_y - top, geometry->width + left + right, geometry->height + top + bottom};
  return fg;
}

bool system_tray_present() {
  Connection* x = connection();
  if (x == nullptr) return false;
  std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(x->screen);
  auto atom = own(xcb_intern_atom_reply(x->c, xcb_intern_atom(x->c, 0, name.size(), name.c_str()), nullptr));
  if (!atom) return false;
  auto owner = own(xcb_get_selection_owner_reply(x->c, xcb_get_selection_owner(x->c, atom->atom), nullptr));
  return owner && owner->owner != XCB_NONE;
}

}  // namespace sorvane::x11
