// The Linux shell's state, shared by its parts: linux_shell.cc (building and
// the process), linux_main_loop.cc (main loop, quit signals, clocks),
// linux_web_view.cc (the web view and its scheme), linux_window.cc (the
// window and its events) with linux_geometry.cc, linux_window_shape.cc,
// linux_monitors.cc, linux_pointer.cc and compositor_refit.cc, and
// linux_tray.cc (tray and toasts). Private to platform/linux/.
#pragma once

#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/linux/change_signal.h"
#include "platform/linux/linux_shell.h"
#include "platform/linux/session_end.h"
#include "platform/linux/single_instance.h"
#include "platform/page_calls.h"
#include "platform/serial_worker.h"

namespace sorvane {

// Queues fn on the GTK main loop without waiting; any thread.
void post_to_main(std::function<void()> fn);

// Runs a host callback from a GTK signal: an exception ends that one piece
// of work with a line, never the process.
template <class F>
void guarded(const char* what, F&& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "[sorvane] %s failed: %s\n", what, e.what());
  } catch (...) {
    std::fprintf(stderr, "[sorvane] %s failed\n", what);
  }
}

// Watches SIGTERM, SIGINT and SIGHUP from the process's start: blocks them
// in the calling thread (and so in every thread and child started after
// it), installs their handler and starts the one thread that takes them.
void watch_quit_signals(LinuxShell::Impl* impl);
// Runs fn on a short-lived thread that takes the quit signals, so a program
// it starts (the browser for a link) gets them as usual.
void with_quit_signals(const std::function<void()>& fn);
// The host's handlers are in: a quit signal that came before ends the
// process now.
void handlers_in(LinuxShell::Impl* impl);
// A lost X connection ends the process cleanly (after gtk_init).
void watch_display_loss(LinuxShell::Impl* impl);
// Ends the process cleanly at once; the caller holds impl->quit_mu.
void end_now_locked(LinuxShell::Impl* impl);
// A quit asked from outside (a quit signal, the session's end): the quit
// path while the loop serves the page, else the end at once. Any thread.
void route_quit(LinuxShell::Impl* impl);

// A reading taken on the main thread, kept for other threads while the count
// it was taken under still stands.
template <typename Count, typename Value>
class KeptReading {
 public:
  std::optional<Value> at(const Count& now) {
    std::lock_guard lock(mu_);
    if (kept_ && kept_->first == now) return kept_->second;
    return std::nullopt;
  }
  void keep(Count count, Value value) {
    std::lock_guard lock(mu_);
    kept_.emplace(std::move(count), std::move(value));
  }

 private:
  std::mutex mu_;
  std::optional<std::pair<Count, Value>> kept_;  // guarded by mu_
};

struct TrayWidget {
  GtkWidget* widget;
  gulong handler;  // 0 for a separator
};

struct LinuxShell::Impl {
  LinuxShell* self = nullptr;
  LinuxShellOptions options;
  std::thread::id main_thread;
  AppContext context;
  ShellHandlers handlers;
  std::unique_ptr<InstanceGuard> guard;
  // Where a quit signal goes: waiting for the host's handlers, ending the
  // process at once (until the loop serves the page), or the quit path.
  std::mutex quit_mu;
  bool handlers_ready = false;  // guarded by quit_mu
  bool serving = false;         // guarded by quit_mu
  bool quit_waiting = false;    // guarded by quit_mu
  std::string guard_dir;        // where the lock lives; empty when no folder was found
  // Beaten by the main loop from a periodic source; the knock thread reads
  // it to tell a café that starts or is busy from one that hangs.
  std::unique_ptr<MainLoopPulse> pulse;
  // A show asked for by a launch before the main loop turned, not yet run.
  std::atomic<bool> show_waiting{false};
  // Takes the lock's knocks once the guard is held: answered from the
  // guard's own thread, the show handed to the main loop.
  Status answer_knocks();
  // Open between letting go of the lock for a hand-over and its end.
  std::unique_ptr<TakeOverChannel> take_over_channel;
  // Started to take over: the token we were given, and who gave it.
  std::string take_over_token;
  int take_over_parent = 0;
  std::unique_ptr<PageCalls> page_calls;
  // Made once on the main thread, after gtk_init; read by exit on any thread.
  std::unique_ptr<SessionEndWatch> session_end_owner;
  std::atomic<SessionEndWatch*> session_end{nullptr};
  SerialWorker call_worker{"page-calls"};  // the calls that run off the main thread

  GtkWidget* window = nullptr;
  // Set once the window is built; other threads read it without a trip to
  // the main thread (the window then lives as long as the shell).
  std::atomic<bool> window_built{false};
  // The window's place, size and visibility change only through GTK, on the
  // main thread, and every change counts up view_epoch there. The pollers'
  // reads are answered from the last geometry while the count stands, so a
  // strip at rest costs the main thread and the X server nothing.
  struct Geometry {
    WindowView view;
    PointI outer_position;
    SizeU outer_size;
  };
  std::atomic<uint64_t> view_epoch{0};
  ChangeSignal view_signal;  // raised with every count, for the click-through rest
  void view_changed() {
    view_epoch.fetch_add(1);
    view_signal.raise();
  }
  KeptReading<uint64_t, Geometry> kept_geometry;
  // The monitors likewise: RandR changes and every property change on the
  // root window (where the work areas live) count up monitors_epoch on the
  // main thread, and a scale change counts up view_epoch.
  std::atomic<uint64_t> monitors_epoch{0};
  using MonitorsKey = std::pair<uint64_t, uint64_t>;
  MonitorsKey monitors_key() const { return {view_epoch.load(), monitors_epoch.load()}; }
  void watch_monitors();
  KeptReading<MonitorsKey, std::vector<PlatformMonitor>> kept_monitors;
  WebKitWebView* view = nullptr;
  WebKitWebContext* web_context = nullptr;
  std::atomic<uint32_t> xid{0};
  int logical_width = 0;  // what the window was last sized to
  int logical_height = 0;
  std::optional<bool> ignoring_cursor;
  std::optional<std::vector<RectI>> shape;  // the window's cut, physical pixels
  std::vector<RectI> catch_rects;           // the input shape while ignoring the cursor
  std::optional<std::pair<int, int>> last_position;
  int last_scale = 1;
  std::pair<int, int> size_at_map{0, 0};  // the X window's size as GTK asked for its map
  // The window manager's frame made a pixel narrower after a map, until the
  // manager has done it: the window's size and the size hints to put back.
  struct FrameRefit {
    int width = 0, height = 0;  // X pixels
    int narrow_width = 0;
    long flags = 0;
    int min_width = 0, min_height = 0, max_width = 0, max_height = 0;
    guint timeout = 0;
  };
  std::optional<FrameRefit> frame_refit;
  std::vector<uint32_t> frame_xids;  // the window manager's frames around the window, nearest first
  int crashes = 0;

  AppIndicator* indicator = nullptr;
  GtkWidget* menu = nullptr;
  std::vector<TrayWidget> tray;  // entry for entry with the base's tray menu
  bool notify_ready = false;
  std::optional<std::string> toast_icon_path;  // main thread
  const std::string& toast_icon();

  bool on_main() const { return std::this_thread::get_id() == main_thread; }
  int scale() const { return window ? gtk_widget_get_scale_factor(window) : 1; }
  // The window's geometry in physical pixels: geometry_now() on the main
  // thread only, geometry() from any thread.
  Geometry geometry_now() const;
  Geometry geometry();

  // linux_web_view.cc: the web context, the page scheme and the view.
  void build_web_view();
  // linux_window.cc: the hidden strip window around the view.
  Status build_window();
  void apply_size();
  // linux_window_shape.cc: the input shape that ignoring_cursor asks for,
  // the cut in shape, and the window manager's frames (found again on each
  // map) whose cuts follow ours.
  void apply_input_shape();
  void apply_shape();
  void find_frames();
  // linux_pointer.cc: a left button release or a move of the host's own,
  // sent to the web view; false when it could not be.
  bool send_pointer_event(GdkEventType type);
  // linux_tray.cc: tray entries and the app's pictures.
  TrayWidget make_tray_widget(const TrayItem& item);
  // The window's icon list, from the compiled-in pictures.
  void set_icons();
};

inline LinuxShell::Impl* impl_of(gpointer data) { return static_cast<LinuxShell::Impl*>(data); }

}  // namespace sorvane
