// The Shell over GTK 3, WebKitGTK 4.1 and X11. GTK lives on the thread that
// constructs the shell (the process main thread); every window, tray and
// toast call from another thread is marshalled there and waited for.
// Positions and sizes cross this interface in physical pixels: GDK's
// application pixels times the window's scale.
#pragma once

#include <memory>

#include "context/context.h"
#include "platform/shell.h"

namespace sorvane {

struct LinuxShellOptions {
  // Lets WebKitWebDriver drive the strip window (end-to-end tests).
  bool automation = false;
  // The café holding the single-instance lock took this launch's knock and
  // never answered: may stop it (true when it did), so this launch runs.
  std::function<bool()> on_silent_instance;
  // The café that held the lock let go while this launch waited (it was
  // ending, or was stopped): called once the lock is ours, before anything
  // else is built, as what it left on disk may change what this start runs.
  std::function<void()> on_holder_gone;
};

class LinuxShell : public Shell {
 public:
  explicit LinuxShell(LinuxShellOptions options);
  ~LinuxShell() override;

  // Builds the application: the single-instance guard (a second launch
  // notifies the running one and exits 0 here), GTK, the web context with
  // the page scheme and the hidden "overlay" window.
  Status build(const AppContext& context, ShellHandlers handlers);
  // Runs the event loop: set-up first, then the page loads. Never returns.
  int run();
  // The strip window's X id once built (0 before), for tests that ask the X
  // server about it.
  uint32_t window_xid() const;
  // How many threads rest in sleep_until_changed now, for tests that change
  // the window once a rest has begun.
  int resting_threads() const;

  bool has_window(std::string_view label) override;
  Status set_always_on_top(bool on) override;
  Status set_ignore_cursor_events(bool ignore) override;
  Status show_window() override;
  Status hide_window() override;
  Status focus_window() override;
  Result<bool> window_visible() override;
  Result<PointI> outer_position() override;
  Result<PointI> inner_position() override;
  Result<SizeU> outer_size() override;
  Result<SizeU> inner_size() override;
  Result<WindowView> window_view() override;
  Status set_position(PointI physical) override;
  Status set_size(SizeU physical) override;
  Result<double> window_scale_factor() override;
  Status start_move_drag(std::optional<PointI> grabbed) override;
  Status end_move_drag() override;
  Result<bool> compositing() override;
  Status set_window_shape(const std::optional<std::vector<RectI>>& rects) override;
  Status set_catch_rects(const std::vector<RectI>& rects) override;

  Result<std::vector<PlatformMonitor>> monitors() override;
  Result<PointF> cursor_position() override;
  bool left_button_down() override;

  Status emit(std::string_view event, const Json& payload) override;
  Status hide_page(std::function<void(PageHide)> hidden) override;
  Status show_page() override;
  uint64_t page_listens() override;

  Status show_toast(const ToastText& toast, std::function<void()> on_activate) override;

  void run_on_main(const std::function<void()>& fn) override;
  void spawn_task(std::function<void()> task) override;
  [[noreturn]] void exit(int code) override;
  Status release_instance_lock() override;
  Status take_instance_lock() override;
  Status await_successor(int pid, const std::string& token, int64_t timeout_ms) override;
  bool taking_over() override;
  TakeOverAnswer announce_take_over() override;
  std::vector<std::string> proxies_for(std::string_view url) override;

  Result<uint64_t> idle_ms() override;
  std::optional<ForegroundWindow> foreground_window() override;
  Status open_url(std::string_view url) override;
  Result<std::string> data_dir() override;
  Result<std::string> autostart_dir() override;
  Result<std::string> pictures_dir() override;
  Result<std::string> downloads_dir() override;
  Result<std::string> executable_path() override;

  int64_t monotonic_ms() override;
  int64_t boottime_ms() override;
  int64_t wall_ms() override;
  void sleep_ms(int64_t ms) override;
  bool sleep_until_changed(int64_t ms, std::optional<PointF> pointer_at) override;

  struct Impl;

 protected:
  Status create_tray_impl(const std::vector<TrayItem>& items, std::string_view title) override;
  Status set_tray_item_text_impl(size_t index, std::string_view text) override;
  Status set_tray_item_checked_impl(size_t index, bool checked) override;
  Result<bool> tray_item_checked_impl(size_t index) override;
  Status set_tray_item_enabled_impl(size_t index, bool enabled) override;
  Status insert_tray_item_impl(size_t position, const TrayItem& item) override;
  Status remove_tray_item_impl(size_t position) override;
  Status set_tray_title_impl(std::string_view title) override;
  Result<int> start_detached_impl(const std::string& path, const std::string& take_over_token) override;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace sorvane
