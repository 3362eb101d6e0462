// The strip window under a real window manager (openbox) on a private Xvfb:
// keep-on-top and click-through after hiding and showing, and the window's
// cut when no compositor runs (xcompmgr coming and going). The page is never
// loaded; what the tests read back is the X server's own view.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/linux_shell.h"
#include "private_xvfb.h"
#include "scratch_dir.h"

namespace sorvane {
namespace {

// A helper program on the test's display, stopped when the test ends.
class Child {
 public:
  explicit Child(std::vector<std::string> argv) {
    pid_ = fork();
    if (pid_ == 0) {
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      std::vector<char*> args;
      args.reserve(argv.size() + 1);
      for (auto& a : argv) args.push_back(a.data());
      args.push_back(nullptr);
      execvp(args[0], args.data());
      _exit(127);
    }
  }
  ~Child() { stop(); }
  void stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
};

class StripWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    xvfb = std::make_unique<testing::PrivateXvfb>();
    if (xvfb->display().empty()) return;
    home = std::filesystem::temp_directory_path() / ("sorvane-strip-" + std::to_string(getpid()));
    std::filesystem::create_directories(home / "run");
    setenv("DISPLAY", xvfb->display().c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (home / "run").c_str(), 1);
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    conn = xcb_connect(xvfb->display().c_str(), nullptr);
    root = xcb_setup_roots_iterator(xcb_get_setup(conn)).data->root;
    wm = std::make_unique<Child>(std::vector<std::string>{"openbox"});
    if (!wait_for([] { return !property(root, "_NET_SUPPORTING_WM_CHECK").empty(); })) {
      build_error = "openbox did not start";
      return;
    }
    AppContext context;
    context.identifier = "app.sorvane.strip";
    context.product_name = "Sorvane";
    context.window.label = "overlay";
    context.window.page = "index.html";
    context.window.title = "Sorvane";
    context.window.width = 400;
    context.window.height = 300;
    context.window.transparent = true;
    ShellHandlers handlers;
    handlers.window_event = [](std::string_view, const WindowEvent& event) {
      if (event.kind == WindowEvent::Kind::kCompositingChanged) ++compositing_events;
    };
    shell = std::make_unique<LinuxShell>(LinuxShellOptions{});
    auto built = shell->build(context, std::move(handlers));
    if (!built) build_error = built.error();
  }
  static void TearDownTestSuite() { testing::remove_scratch(home); }
  void SetUp() override {
    ASSERT_FALSE(xvfb->display().empty()) << "Xvfb did not start";
    ASSERT_EQ(build_error, "");
    xid = shell->window_xid();
    ASSERT_NE(xid, 0u);
  }

  // Runs the GTK loop until done() holds; false after ten seconds.
  static bool wait_for(const std::function<bool()>& done) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
      while (g_main_context_iteration(nullptr, FALSE)) {
      }
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  static xcb_atom_t atom(const char* name) {
    auto* reply = xcb_intern_atom_reply(conn, xcb_intern_atom(conn, 0, std::strlen(name), name), nullptr);
    xcb_atom_t a = reply ? reply->atom : XCB_NONE;
    std::free(reply);
    return a;
  }
  // A 32-bit list property (atoms, windows); empty when unset.
  static std::vector<uint32_t> property(xcb_window_t window, const char* name) {
    auto cookie = xcb_get_property(conn, 0, window, atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 4096);
    auto* reply = xcb_get_property_reply(conn, cookie, nullptr);
    std::vector<uint32_t> values;
    if (reply && reply->format == 32) {
      auto* data = static_cast<uint32_t*>(xcb_get_property_value(reply));
      values.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return values;
  }
  static bool mapped(xcb_window_t window) {
    auto* reply = xcb_get_window_attributes_reply(conn, xcb_get_window_attributes(conn, window), nullptr);
    bool viewable = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(reply);
    return viewable;
  }
  // Where the window stands among the managed ones, bottom first; -1 when absent.
  static int stacking_place(xcb_window_t window) {
    auto list = property(root, "_NET_CLIENT_LIST_STACKING");
    auto it = std::find(list.begin(), list.end(), window);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
  }
  static bool has_state(xcb_window_t window, const char* state) {
    auto states = property(window, "_NET_WM_STATE");
    return std::find(states.begin(), states.end(), atom(state)) != states.end();
  }
  // The managed window that is not ours (the xterm), once there is one.
  static xcb_window_t other_client() {
    for (uint32_t w : property(root, "_NET_CLIENT_LIST")) {
      if (w != xid) return w;
    }
    return XCB_NONE;
  }
  // The top-level window under the pointer; none over the bare desktop.
  static xcb_window_t pointer_child() {
    auto* reply = xcb_query_pointer_reply(conn, xcb_query_pointer(conn, root), nullptr);
    xcb_window_t child = reply ? reply->child : XCB_NONE;
    std::free(reply);
    return child;
  }
  static uint32_t pixel(int16_t x, int16_t y) {
    auto cookie = xcb_get_image(conn, XCB_IMAGE_FORMAT_Z_PIXMAP, root, x, y, 1, 1, ~0u);
    auto* reply = xcb_get_image_reply(conn, cookie, nullptr);
    uint32_t value = 0;
    if (reply && xcb_get_image_data_length(reply) >= 4) std::memcpy(&value, xcb_get_image_data(reply), 4);
    std::free(reply);
    return value & 0xffffff;
  }
  static std::vector<RectI> bounding_shape(xcb_window_t window) {
    auto cookie = xcb_shape_get_rectangles(conn, window, XCB_SHAPE_SK_BOUNDING);
    auto* reply = xcb_shape_get_rectangles_reply(conn, cookie, nullptr);
    std::vector<RectI> rects;
    if (reply) {
      auto* r = xcb_shape_get_rectangles_rectangles(reply);
      for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(reply); ++i) {
        rects.push_back(RectI{r[i].x, r[i].y, r[i].width, r[i].height});
      }
    }
    std::free(reply);
    return rects;
  }
  static void show_at(PointI where) {
    ASSERT_TRUE(shell->set_position(where));
    // As the host does: the stored keep-on-top choice, the show, the focus.
    ASSERT_TRUE(shell->set_always_on_top(true));
    ASSERT_TRUE(shell->show_window());
    ASSERT_TRUE(shell->focus_window());
    ASSERT_TRUE(wait_for([] { return mapped(xid) && stacking_place(xid) >= 0; }));
  }
  static void hide() {
    ASSERT_TRUE(shell->hide_window());
    ASSERT_TRUE(wait_for([] { return !mapped(xid) && stacking_place(xid) < 0; }));
  }

  static inline std::unique_ptr<testing::PrivateXvfb> xvfb;
  static inline std::filesystem::path home;
  static inline xcb_connection_t* conn = nullptr;
  static inline xcb_window_t root = 0;
  static inline std::unique_ptr<Child> wm;
  static inline std::unique_ptr<LinuxShell> shell;
  static inline std::string build_error;
  static inline uint32_t xid = 0;
  static inline int compositing_events = 0;
};

// The web view keeps the page's storage under the data folder: the folder
// is there, private, before the web view could make it 0755.
TEST_F(StripWindow, TheDataFolderIsPrivateOnceTheWebViewIsBuilt) {
  struct stat st {};
  ASSERT_EQ(::stat((home / "data" / "app.sorvane.strip").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(StripWindow, KeepOnTopHoldsAfterHideAndShowWithAnXtermRaisedOverIt) {
  show_at({100, 100});
  hide();
  show_at({100, 100});
  Child xterm({"xterm", "-geometry", "80x24+50+50"});
  ASSERT_TRUE(wait_for([] { return other_client() != XCB_NONE && mapped(other_client()); }));
  xcb_window_t term = other_client();
  // Raise and activate the xterm the way a pager or a click does.
  xcb_client_message_event_t raise{};
  raise.response_type = XCB_CLIENT_MESSAGE;
  raise.format = 32;
  raise.window = term;
  raise.type = atom("_NET_ACTIVE_WINDOW");
  raise.data.data32[0] = 2;  // from a pager
  xcb_send_event(conn, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&raise));
  xcb_flush(conn);
  ASSERT_TRUE(wait_for([&] { return property(root, "_NET_ACTIVE_WINDOW") == std::vector<uint32_t>{term}; }));
  EXPECT_TRUE(has_state(xid, "_NET_WM_STATE_ABOVE"));
  EXPECT_GT(stacking_place(xid), stacking_place(term));
  hide();
}

TEST_F(StripWindow, ClicksPassThroughRightAfterHideAndShow) {
  ASSERT_TRUE(shell->set_ignore_cursor_events(true));
  show_at({200, 200});
  hide();
  show_at({200, 200});
  xcb_warp_pointer(conn, XCB_NONE, root, 0, 0, 0, 0, 300, 300);
  EXPECT_TRUE(wait_for([] { return pointer_child() == XCB_NONE; })) << "the strip keeps catching the pointer";
  // The same spot catches the pointer once the strip wants it.
  ASSERT_TRUE(shell->set_ignore_cursor_events(false));
  EXPECT_TRUE(wait_for([] { return pointer_child() != XCB_NONE; }));
  hide();
}

// The click-through poll rests until the window changes; showing the strip
// must end that rest, or its clicks would wait out the whole of it.
TEST_F(StripWindow, ShowingAndHidingEndARestOnTheWindow) {
  show_at({200, 200});
  for (bool showing : {false, true}) {
    std::atomic<bool> woke{false}, changing{false};
    // A change left from the show above (its events may still be coming in
    // on a busy machine) ends a rest early: the thread rests again until
    // the change that matters is on its way.
    std::thread rest([&] {
      do {
        woke = shell->sleep_until_changed(60000, std::nullopt);
      } while (!changing.load());
    });
    EXPECT_TRUE(wait_for([&] { return shell->resting_threads() > 0; })) << "the rest never began";
    changing = true;
    if (showing) {
      show_at({200, 200});
    } else {
      hide();
    }
    EXPECT_TRUE(wait_for([&] { return woke.load(); })) << (showing ? "show" : "hide") << " left the rest asleep";
    rest.join();
  }
  hide();
}

// The monitors are answered from the last reading while nothing changes;
// a panel that takes a new strip of the screen must be seen at once.
TEST_F(StripWindow, AChangedWorkAreaIsReadAfresh) {
  auto before = shell->monitors();
  ASSERT_TRUE(before);
  ASSERT_EQ(before->size(), 1u);
  const RectI old_area = before->front().work_area;
  std::vector<uint32_t> stored = property(root, "_NET_WORKAREA");
  ASSERT_GE(stored.size(), 4u);
  std::vector<uint32_t> smaller = stored;
  smaller[3] -= 40;  // a panel along the bottom, on every desktop's first rectangle
  auto set_area = [](const std::vector<uint32_t>& values) {
    xcb_change_property(conn, XCB_PROP_MODE_REPLACE, root, atom("_NET_WORKAREA"), XCB_ATOM_CARDINAL, 32,
                        static_cast<uint32_t>(values.size()), values.data());
    xcb_flush(conn);
  };
  set_area(smaller);
  EXPECT_TRUE(wait_for([&] {
    auto now = shell->monitors();
    return now && now->front().work_area.h == old_area.h - 40;
  })) << "the work area was answered from before the change";
  set_area(stored);
  EXPECT_TRUE(wait_for([&] {
    auto now = shell->monitors();
    return now && now->front().work_area.h == old_area.h;
  }));
}

TEST_F(StripWindow, WithoutACompositorTheDesktopShowsThroughTheCut) {
  constexpr uint32_t kDesktop = 0x3366aa;
  xcb_change_window_attributes(conn, root, XCB_CW_BACK_PIXEL, &kDesktop);
  xcb_clear_area(conn, 0, root, 0, 0, 0, 0);
  xcb_flush(conn);
  ASSERT_TRUE(shell->compositing());
  EXPECT_FALSE(*shell->compositing());
  show_at({0, 0});
  // Window-relative physical pixels: a floor at the bottom and a bar above it.
  const std::vector<RectI> cut = {{0, 200, 400, 100}, {150, 150, 100, 20}};
  ASSERT_TRUE(shell->set_window_shape(cut));
  // The server hands the rectangles back sorted top to bottom.
  const std::vector<RectI> sorted = {cut[1], cut[0]};
  ASSERT_TRUE(wait_for([&] { return bounding_shape(xid) == sorted; }));
  auto origin = shell->inner_position();
  ASSERT_TRUE(origin);
  auto at = [&](int x, int y) {
    return pixel(static_cast<int16_t>(origin->x + x), static_cast<int16_t>(origin->y + y));
  };
  EXPECT_TRUE(wait_for([&] { return at(5, 5) == kDesktop && at(395, 140) == kDesktop && at(100, 160) == kDesktop; }))
      << std::hex << at(5, 5) << " " << at(395, 140) << " " << at(100, 160);
  EXPECT_NE(at(200, 250), kDesktop);  // the floor is the window's own
  EXPECT_NE(at(200, 160), kDesktop);  // and so is the bar

  // A compositor starting and stopping is reported, and compositing() follows.
  {
    Child xcompmgr({"xcompmgr"});
    ASSERT_TRUE(wait_for([] { return compositing_events >= 1; }));
    EXPECT_TRUE(*shell->compositing());
  }
  ASSERT_TRUE(wait_for([] { return compositing_events >= 2; }));
  EXPECT_FALSE(*shell->compositing());

  // Whole again: the clear corner is black without a compositor.
  ASSERT_TRUE(shell->set_window_shape(std::nullopt));
  EXPECT_TRUE(wait_for([&] { return at(5, 5) != kDesktop; }));
  hide();
}

}  // namespace
}  // namespace sorvane
