// The window shell and the OS calls the host needs, behind one interface.
// linux/ implements it over GTK, WebKitGTK and X11; fake/ keeps everything in
// memory for unit tests. Core code (layout, fitting, the save store, the
// pollers, the updater flow) talks only to this interface.
//
// Units: window positions and sizes are physical pixels; the monotonic clock
// is milliseconds since an arbitrary start; wall time is milliseconds since
// the Unix epoch.
#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace sorvane {

using Json = nlohmann::json;

struct PointI {
  int64_t x = 0;
  int64_t y = 0;
  bool operator==(const PointI&) const = default;
};

struct PointF {
  double x = 0;
  double y = 0;
  bool operator==(const PointF&) const = default;
};

struct SizeU {
  uint32_t w = 0;
  uint32_t h = 0;
  bool operator==(const SizeU&) const = default;
};

struct RectI {
  int64_t x = 0;
  int64_t y = 0;
  int64_t w = 0;
  int64_t h = 0;
  bool operator==(const RectI&) const = default;
};

// One monitor as the platform reports it (before ids and usable areas).
struct PlatformMonitor {
  std::string name;  // may be empty
  RectI rect;        // full rectangle, physical pixels
  RectI work_area;   // physical pixels
  double scale_factor = 1.0;
  bool primary = false;
};

// What the fullscreen test may know of the window in front: never its title,
// class name or program.
enum class ForegroundKind { kNormal, kDesktop, kDock };
struct ForegroundWindow {
  bool is_own = false;  // our strip window
  ForegroundKind kind = ForegroundKind::kNormal;
  bool visible = false;
  bool minimized = false;
  bool maximized = false;
  bool has_caption = false;
  RectI rect;
};

// What a page said once its hide path had run.
enum class PageHide {
  kLastSaveWritten,  // every save it sent is answered, or it had none to send
  kNoWord,           // nothing: an older page, no page, or its web process gone
};

// Tray menu entries. Ids are the host's own ("toggle", "lock", ...).
struct TrayItem {
  enum class Kind { kNormal, kCheck, kSeparator };
  Kind kind = Kind::kNormal;
  std::string id;
  std::string text;
  bool enabled = true;
  bool checked = false;
};

// A desktop notification: the program's name as the desktop shows it, the
// desktop entry that names the program (its identifier: the notification
// server takes the icon and settings from there), and two lines of plain text.
struct ToastText {
  std::string app_name;
  std::string desktop_entry;
  std::string title;
  std::string body;
};

// The strip window's visibility, client-area position and size, read together,
// with the scale from physical pixels to the page's own.
struct WindowView {
  bool visible = false;
  PointI inner_position;
  SizeU inner_size;
  double scale_factor = 1.0;
};

// Events the shell reports for the strip window.
struct WindowEvent {
  // kCompositingChanged: a compositing manager started or stopped.
  enum class Kind { kMoved, kScaleChanged, kCloseRequested, kCompositingChanged, kOther };
  Kind kind = Kind::kOther;
  PointI position;            // kMoved: new outer position
  double scale_factor = 1.0;  // kScaleChanged
};

// What the host hands the shell at start: the shell calls these on its main
// thread (the command handler may answer later, from any thread).
using Resolver = std::function<void(Result<Json>)>;
struct ShellHandlers {
  std::function<Status()> setup;  // once, when the loop is ready and "overlay" exists
  // Returns false when the name is not a host command ("Command X not found").
  std::function<bool(std::string_view command, const Json& args, Resolver resolve)> invoke;
  // The commands the shell may decode and run on a worker thread of its own,
  // one after the other in the order the page sent them (they touch only
  // files). Unset: every command runs on the main thread.
  std::function<bool(std::string_view command)> off_main;
  std::function<void(std::string_view label, const WindowEvent&)> window_event;
  std::function<void(std::string_view item_id)> tray_event;
  // A later launch: whether this instance shows itself for it. False while
  // it quits, so the launch waits to take over once it has gone.
  std::function<bool()> second_instance;
  // Any thread: whether this instance is ending (a quit is under way), so a
  // later launch waits for it to let go rather than hear that it shows.
  std::function<bool()> ending;
  // The user or the system asked the process to end (window closed,
  // SIGTERM/SIGINT/SIGHUP, the desktop session's end, a shutdown) while the
  // loop serves the page. Unset: the shell exits with code 0 at once.
  std::function<void()> quit_requested;
  // The process must end now, cleanly: a quit signal before the loop serves
  // the page (the shell's build, the set-up), or the display is gone. Any
  // thread; it does not return. Unset: the shell exits with code 0.
  std::function<void()> end_at_once;
};

class Shell {
 public:
  virtual ~Shell() = default;

  // --- strip window (the only window, labelled "overlay") ---
  virtual bool has_window(std::string_view label) = 0;
  virtual Status set_always_on_top(bool on) = 0;
  virtual Status set_ignore_cursor_events(bool ignore) = 0;
  virtual Status show_window() = 0;
  virtual Status hide_window() = 0;
  virtual Status focus_window() = 0;
  virtual Result<bool> window_visible() = 0;
  virtual Result<PointI> outer_position() = 0;
  virtual Result<PointI> inner_position() = 0;
  virtual Result<SizeU> outer_size() = 0;
  virtual Result<SizeU> inner_size() = 0;
  // The three reads above in one. Pollers use it: where each read is a trip
  // to the UI thread, a shell answers all three in one trip.
  virtual Result<WindowView> window_view();
  virtual Status set_position(PointI physical) = 0;
  virtual Status set_size(SizeU physical) = 0;
  virtual Result<double> window_scale_factor() = 0;
  // Hands the window to the window manager's move, which keeps `grabbed`
  // (physical screen pixels: where the press was) under the pointer; without
  // it, the point where the pointer is now.
  virtual Status start_move_drag(std::optional<PointI> grabbed) = 0;
  // A move-drag has ended. The window manager took the button's release, so
  // the page would think the button still down and hear no next press: it
  // gets a release of its own where the pointer now is.
  virtual Status end_move_drag() = 0;
  // Whether a compositing manager draws the screen. Without one the window's
  // clear pixels show black, so the host cuts the window to what it draws.
  virtual Result<bool> compositing() = 0;
  // Cuts the window to these rectangles (physical pixels of the client
  // area); none shows the whole window again. The cut outlives hiding.
  virtual Status set_window_shape(const std::optional<std::vector<RectI>>& rects) = 0;
  // Where the window still takes the pointer while it lets it through
  // (set_ignore_cursor_events(true)): physical pixels of the client area. A
  // press there reaches the page at once, before any poll has switched the
  // window over; none lets it through everywhere.
  virtual Status set_catch_rects(const std::vector<RectI>& rects) = 0;

  // --- monitors and pointer ---
  virtual Result<std::vector<PlatformMonitor>> monitors() = 0;
  virtual Result<PointF> cursor_position() = 0;
  virtual bool left_button_down() = 0;

  // --- pages ---
  // Emits a named event with a JSON payload to every page; any thread.
  virtual Status emit(std::string_view event, const Json& payload) = 0;
  // Runs the page's own hide path (its "visibilitychange" to hidden and
  // "pagehide" handlers), as if the page were going away, so it can write
  // its pending save. Then, once the page has answered (or run it without
  // answering) and every call of the off-main lane the page sent before has
  // run, `hidden` runs (on any thread) with what the page said. With no
  // page to hide, `hidden` runs at once. Returns once the request is
  // queued; any thread.
  // By value: the overrides keep it until the page has hidden.
  virtual Status hide_page(std::function<void(PageHide)> hidden) {  // NOLINT(performance-unnecessary-value-param)
    hidden(PageHide::kNoWord);
    return {};
  }
  // Undoes hide_page for a café that keeps running after all (a failed
  // install): the page is visible again and runs its "visibilitychange".
  // Any thread.
  virtual Status show_page() { return {}; }

  // How many times pages have begun to listen to an event since start; any
  // thread. An event emitted before a listen may have gone unheard.
  virtual uint64_t page_listens() { return 0; }

  // --- tray and toasts ---
  // The tray calls check their arguments here, once, with the same texts on
  // every platform, and run on the main thread; the shells implement only the
  // *_impl hooks below. A new shell call that both shells answer goes the
  // same way: a public method with the checks, a protected hook without them.
  Status create_tray(const std::vector<TrayItem>& items, std::string_view title);
  Status set_tray_item_text(std::string_view id, std::string_view text);
  Status set_tray_item_checked(std::string_view id, bool checked);
  // The check mark of a check item. The shell flips the mark of a check item
  // when the user picks it, before the tray handler runs, so the handler
  // reads the mark the user has just set.
  Result<bool> tray_item_checked(std::string_view id);
  Status set_tray_item_enabled(std::string_view id, bool enabled);
  // position counts every entry, separators included; the end is a position.
  Status insert_tray_item(size_t position, const TrayItem& item);
  Status remove_tray_item(size_t position);
  Status set_tray_title(std::string_view title);
  // Shows the toast with the program's icon; on_activate runs when the user
  // clicks it (on any thread).
  virtual Status show_toast(const ToastText& toast, std::function<void()> on_activate) = 0;

  // --- process ---
  // Runs fn on the main thread; returns once it has run (or at once when
  // called on the main thread).
  virtual void run_on_main(const std::function<void()>& fn) = 0;
  // Runs task on the asynchronous runtime (a worker thread); returns at once.
  virtual void spawn_task(std::function<void()> task) = 0;
  virtual void exit(int code) = 0;
  // Lets go of the single-instance lock, so a program started next can take
  // it instead of knocking and ending, and opens the channel on which a
  // program started to take over announces itself (await_successor).
  virtual Status release_instance_lock() = 0;
  // Takes the single-instance lock (and its knock socket) back after a
  // hand-over that failed, closing the take-over channel. Fails when another
  // instance holds the lock by now.
  virtual Status take_instance_lock() = 0;
  // Starts the program at path (no arguments) in a session of its own, with
  // the quit signals unblocked and no descriptor of ours but standard output
  // and error (standard input reads nothing); returns its process id once it
  // runs. A take-over token, when given, is handed to the program (it reads
  // it as taking_over()). Only an absolute path is started; failures read
  // "cannot start <path>: <cause>".
  Result<int> start_detached(const std::string& path, const std::string& take_over_token = "");
  // Waits until the program started as pid announces over the take-over
  // channel, with the token it was given, that it has taken over (it holds
  // the single-instance lock and has proved itself). Nobody else counts:
  // another process, another token. Fails with the cause when the program
  // ends first ("it ended at once with exit code 1") or has not announced
  // itself within timeout_ms (it is stopped then), so the caller can put
  // the old program back.
  virtual Status await_successor(int pid, const std::string& token, int64_t timeout_ms) = 0;
  // Whether this process was started with a take-over token, to take over
  // from the program that started it.
  virtual bool taking_over() { return false; }
  // What the program that started us answered when told that we took over.
  enum class TakeOverAnswer {
    kAcknowledged,  // it took the token and ends
    kGone,          // it is no longer there (killed): nobody waits
    kRefused,       // it runs but took no announcement: it is stopping us
  };
  // Tells the program that started us, with its token, that we have taken
  // over. Only when taking_over().
  virtual TakeOverAnswer announce_take_over() { return TakeOverAnswer::kGone; }

  // --- network ---
  // The proxies the desktop's settings give for url, best first, as URLs
  // ("http://host:3128", "socks5://host:1080") or "direct://". Empty where
  // the platform keeps no settings of its own: the environment's apply.
  virtual std::vector<std::string> proxies_for(std::string_view /*url*/) { return {}; }

  // --- OS ---
  // Milliseconds since the user's last keyboard or pointer input.
  virtual Result<uint64_t> idle_ms() = 0;
  virtual std::optional<ForegroundWindow> foreground_window() = 0;
  virtual Status open_url(std::string_view url) = 0;
  virtual Result<std::string> data_dir() = 0;
  virtual Result<std::string> autostart_dir() = 0;
  // Where pictures the user saves go (the user's Pictures folder).
  virtual Result<std::string> pictures_dir() { return fail("this platform has no pictures folder"); }
  // Where other files the user saves go (café codes): the user's downloads folder.
  virtual Result<std::string> downloads_dir() { return fail("this platform has no downloads folder"); }
  virtual Result<std::string> executable_path() = 0;

  // --- clock ---
  virtual int64_t monotonic_ms() = 0;
  virtual int64_t boottime_ms() = 0;  // like monotonic_ms, but counts suspend
  virtual int64_t wall_ms() = 0;
  virtual void sleep_ms(int64_t ms) = 0;
  // Sleeps up to ms, waking early when the window is moved, resized, shown
  // or hidden and, given pointer_at, when the pointer is no longer there.
  // Answers false at once, without sleeping, where the shell cannot watch
  // for these; the caller then sleeps a fixed period instead.
  virtual bool sleep_until_changed(int64_t /*ms*/, std::optional<PointF> /*pointer_at*/) { return false; }

 protected:
  // Tray hooks: called on the main thread once the arguments are known good.
  // index is the entry's place in the menu, separators included.
  virtual Status create_tray_impl(const std::vector<TrayItem>& items, std::string_view title) = 0;
  virtual Status set_tray_item_text_impl(size_t index, std::string_view text) = 0;
  virtual Status set_tray_item_checked_impl(size_t index, bool checked) = 0;
  virtual Result<bool> tray_item_checked_impl(size_t index) = 0;
  virtual Status set_tray_item_enabled_impl(size_t index, bool enabled) = 0;
  virtual Status insert_tray_item_impl(size_t position, const TrayItem& item) = 0;
  virtual Status remove_tray_item_impl(size_t position) = 0;
  virtual Status set_tray_title_impl(std::string_view title) = 0;
  // Process hook: path is absolute and whole (no NUL byte); the error is the
  // cause alone.
  virtual Result<int> start_detached_impl(const std::string& path, const std::string& take_over_token) = 0;

 private:
  struct TrayEntry {
    std::string id;
    TrayItem::Kind kind;
  };
  // The menu as the hooks last built it; none before create_tray. Touched
  // only on the main thread.
  std::optional<std::vector<TrayEntry>> tray_;
  // The entry a call by id may change (separators have no id to speak of).
  std::optional<size_t> tray_index(std::string_view id, bool check_only) const;
  // Runs fn on the main thread and hands back what it returned.
  template <class T>
  T on_main(const std::function<T()>& fn);
};

}  // namespace sorvane
