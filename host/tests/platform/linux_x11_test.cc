// The X11 questions of the polling threads, against a private Xvfb.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/change_signal.h"
#include "platform/linux/x11_queries.h"
#include "private_xvfb.h"

namespace sorvane {
namespace {

class X11Test : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const std::string& display = server().display();
    xcb_connection_t* conn = display.empty() ? nullptr : xcb_connect(display.c_str(), nullptr);
    if (conn == nullptr || xcb_connection_has_error(conn)) {
      if (conn) xcb_disconnect(conn);
      return;
    }
    display_ = display;
    conn_ = conn;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(conn_)).data->root;
    x11::set_display_name(display_);
  }
  static testing::PrivateXvfb& server() {
    static testing::PrivateXvfb started;
    return started;
  }

  void SetUp() override { ASSERT_FALSE(display_.empty()) << "Xvfb did not start"; }

  static xcb_atom_t atom(const char* name) {
    auto* reply = xcb_intern_atom_reply(conn_, xcb_intern_atom(conn_, 0, std::strlen(name), name), nullptr);
    xcb_atom_t a = reply->atom;
    std::free(reply);
    return a;
  }
  static void set32(xcb_window_t window, const char* property, xcb_atom_t type, std::vector<uint32_t> values) {
    xcb_change_property(conn_, XCB_PROP_MODE_REPLACE, window, atom(property), type, 32,
                        static_cast<uint32_t>(values.size()), values.data());
  }
  static void sync() { std::free(xcb_get_input_focus_reply(conn_, xcb_get_input_focus(conn_), nullptr)); }

  // A mapped window at (x, y) with size (w, h), made the active one.
  static xcb_window_t active_window(int16_t x, int16_t y, uint16_t w, uint16_t h) {
    xcb_window_t window = xcb_generate_id(conn_);
    xcb_create_window(conn_, XCB_COPY_FROM_PARENT, window, root_, x, y, w, h, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_map_window(conn_, window);
    set32(root_, "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW, {window});
    sync();
    return window;
  }

  static inline std::string display_;
  static inline xcb_connection_t* conn_ = nullptr;
  static inline xcb_window_t root_ = 0;
};

TEST_F(X11Test, PointerPositionIsInRootPixels) {
  xcb_warp_pointer(conn_, XCB_NONE, root_, 0, 0, 0, 0, 321, 123);
  sync();
  auto pointer = x11::query_pointer();
  ASSERT_TRUE(pointer) << pointer.error();
  EXPECT_EQ(pointer->x, 321);
  EXPECT_EQ(pointer->y, 123);
  EXPECT_FALSE(pointer->left_down);
}

TEST_F(X11Test, IdleTimeIsReadable) {
  auto idle = x11::idle_ms();
  ASSERT_TRUE(idle) << idle.error();
  EXPECT_LT(*idle, 24u * 3600 * 1000);
}

TEST_F(X11Test, NoActiveWindowIsTheDesktop) {
  set32(root_, "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW, {0});
  sync();
  auto fg = x11::foreground(0);
  ASSERT_TRUE(fg);
  EXPECT_EQ(fg->kind, ForegroundKind::kDesktop);
}

TEST_F(X11Test, ForegroundReportsStateTypeAndOuterRectangle) {
  xcb_window_t window = active_window(100, 50, 300, 200);
  set32(window, "_NET_WM_STATE", XCB_ATOM_ATOM,
        {atom("_NET_WM_STATE_MAXIMIZED_VERT"), atom("_NET_WM_STATE_MAXIMIZED_HORZ")});
  set32(window, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL, {1, 2, 20, 3});  // left, right, top, bottom
  sync();
  auto fg = x11::foreground(0);
  ASSERT_TRUE(fg);
  EXPECT_FALSE(fg->is_own);
  EXPECT_EQ(fg->kind, ForegroundKind::kNormal);
  EXPECT_TRUE(fg->visible);
  EXPECT_FALSE(fg->minimized);
  EXPECT_TRUE(fg->maximized);
  EXPECT_TRUE(fg->has_caption);
  EXPECT_EQ(fg->rect, (RectI{99, 30, 303, 223}));
  EXPECT_TRUE(x11::foreground(window)->is_own);

  struct TypeCase {
    const char* type;
    ForegroundKind kind;
  };
  for (auto [type, kind] : {TypeCase{"_NET_WM_WINDOW_TYPE_DESKTOP", ForegroundKind::kDesktop},
                            TypeCase{"_NET_WM_WINDOW_TYPE_DOCK", ForegroundKind::kDock},
                            TypeCase{"_NET_WM_WINDOW_TYPE_NORMAL", ForegroundKind::kNormal}}) {
    SCOPED_TRACE(type);
    set32(window, "_NET_WM_WINDOW_TYPE", XCB_ATOM_ATOM, {atom(type)});
    sync();
    EXPECT_EQ(x11::foreground(0)->kind, kind);
  }
  xcb_destroy_window(conn_, window);
  sync();
}

TEST_F(X11Test, HiddenWindowIsMinimizedAndNotVisible) {
  xcb_window_t window = active_window(0, 0, 50, 50);
  set32(window, "_NET_WM_STATE", XCB_ATOM_ATOM, {atom("_NET_WM_STATE_HIDDEN")});
  sync();
  auto fg = x11::foreground(0);
  ASSERT_TRUE(fg);
  EXPECT_TRUE(fg->minimized);
  EXPECT_FALSE(fg->visible);
  EXPECT_FALSE(fg->has_caption);
  xcb_destroy_window(conn_, window);
  sync();
}

// A closed fullscreen window that the window manager still names must not
// keep the strip hidden: the desktop has the focus then.
TEST_F(X11Test, AVanishedActiveWindowIsTheDesktopAndTheConnectionLives) {
  xcb_window_t window = active_window(0, 0, 50, 50);
  xcb_destroy_window(conn_, window);  // _NET_ACTIVE_WINDOW still names it
  sync();
  auto fg = x11::foreground(0);
  ASSERT_TRUE(fg);
  EXPECT_EQ(fg->kind, ForegroundKind::kDesktop);
  EXPECT_TRUE(x11::query_pointer());
}

// Moves the pointer there and nudges it a pixel and back as a device does
// (XTest): the server reports raw motion for the nudge, not for the warp.
void device_move(const std::string& display, int x, int y) {
  std::string command = "DISPLAY=" + display + " xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) +
                        " mousemove_relative 1 0 mousemove_relative -- -1 0";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

int64_t ms_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

// Returns once a thread rests on the signal, so that what ends a rest comes
// while it rests; after 20 s the rest under test fails on its own.
void await_sleeper(const ChangeSignal& signal) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (signal.sleepers() == 0 && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// The click-through poll's rest: it lasts its time while nothing changes and
// ends early (long before the 20 s here) when the pointer moves or the window
// signals a change.
TEST_F(X11Test, APointerWatchEndsOnMotionAWarpOrASignalAndOtherwiseRunsItsTime) {
  device_move(display_, 40, 40);
  auto at = x11::query_pointer();
  ASSERT_TRUE(at) << at.error();
  ChangeSignal signal;

  auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(x11::sleep_until_pointer_moves(300, signal, *at));
  EXPECT_GE(ms_since(start), 300);

  std::thread mover([&] {
    await_sleeper(signal);
    device_move(display_, 400, 300);
  });
  start = std::chrono::steady_clock::now();
  EXPECT_TRUE(x11::sleep_until_pointer_moves(20000, signal, *at));
  EXPECT_LT(ms_since(start), 10000);
  mover.join();

  // Already elsewhere: the watch ends at once.
  start = std::chrono::steady_clock::now();
  EXPECT_TRUE(x11::sleep_until_pointer_moves(20000, signal, *at));
  EXPECT_LT(ms_since(start), 10000);

  // A warp moves the pointer without raw motion; the watch still sees it.
  at = x11::query_pointer();
  ASSERT_TRUE(at) << at.error();
  std::thread warper([&] {
    await_sleeper(signal);
    std::string command = "DISPLAY=" + display_ + " xdotool mousemove 600 500";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
  });
  start = std::chrono::steady_clock::now();
  EXPECT_TRUE(x11::sleep_until_pointer_moves(20000, signal, *at));
  EXPECT_LT(ms_since(start), 10000);
  warper.join();

  // The window signal on its own (a hidden window's rest): it ends the wait and is read off.
  std::thread raiser([&] {
    await_sleeper(signal);
    signal.raise();
  });
  start = std::chrono::steady_clock::now();
  EXPECT_EQ(signal.wait(std::chrono::steady_clock::now() + std::chrono::seconds(20)), ChangeSignal::Woken::kSignal);
  EXPECT_LT(ms_since(start), 10000);
  raiser.join();
  start = std::chrono::steady_clock::now();
  EXPECT_EQ(signal.wait(std::chrono::steady_clock::now() + std::chrono::milliseconds(300)),
            ChangeSignal::Woken::kTimeUp);
  EXPECT_GE(ms_since(start), 300);
}

}  // namespace
}  // namespace sorvane
