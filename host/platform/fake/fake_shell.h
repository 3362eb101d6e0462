// In-memory Shell for unit tests. State lives in plain public fields so a test
// can set the scene and read back what happened; calls are logged in order.
#pragma once

#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/shell.h"

namespace sorvane {

class FakeShell : public Shell {
 public:
  struct Emitted {
    std::string event;
    Json payload;      // ready-made JSON read back into a value
    std::string text;  // what the page receives
  };

  // Scene.
  bool window_exists = true;
  bool visible = false;
  bool on_top = false;  // an X11 window manager drops it when the window hides
  bool composited = true;
  std::optional<std::vector<RectI>> shape;  // the window's cut, none when whole
  std::vector<RectI> catch_rects;           // where it takes the pointer while letting it through
  bool ignore_cursor = false;
  bool focused = false;
  PointI outer_pos{0, 0};
  PointI inner_offset{0, 0};  // inner position minus outer position
  SizeU size{864, 144};
  double scale = 1.0;  // moves and sizes land on whole multiples of its whole part
  std::vector<PlatformMonitor> monitor_list;
  std::string monitor_error;  // non-empty: monitors() fails with it
  PointF cursor{0, 0};
  bool button_down = false;
  uint64_t idle = 0;
  std::string idle_error;
  std::optional<ForegroundWindow> foreground;
  std::string data_directory = "/data/app.sorvane.cafe";
  std::string autostart_directory = "/config/autostart";
  std::string pictures_directory = "/home/user/Pictures";
  std::string downloads_directory = "/home/user/Downloads";
  std::string exe_path = "/opt/sorvane/sorvane";
  int64_t mono_now = 0;
  int64_t boot_now = 0;
  int64_t wall_now = 1767225600000;  // 2026-01-01T00:00:00Z
  bool watches_changes = false;      // sleep_until_changed sleeps (its whole time) instead of refusing

  // Failure switches: the named call fails with this text when set.
  std::map<std::string, std::string> failures;

  // Record.
  std::vector<std::string> calls;
  std::vector<PointI> moves;
  std::vector<std::optional<PointI>> drags_grabbed;  // start_move_drag's grabbed points
  std::vector<SizeU> resizes;
  std::vector<Emitted> emitted;
  std::vector<TrayItem> tray_items;
  std::string tray_title;
  bool tray_created = false;
  std::vector<std::string> opened_urls;
  struct Toast {
    ToastText text;
    std::function<void()> on_activate;
  };
  std::vector<Toast> toasts;
  std::optional<int> exit_code;
  std::vector<int64_t> sleeps;
  struct WatchedSleep {
    int64_t ms;
    std::optional<PointF> pointer_at;
  };
  std::vector<WatchedSleep> watched_sleeps;  // also counted in sleeps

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
  Status set_position(PointI physical) override;
  Status set_size(SizeU physical) override;
  Result<double> window_scale_factor() override;
  Status start_move_drag(std::optional<PointI> grabbed) override;
  Status end_move_drag() override;      // logged as "end_move_drag"
  Result<bool> compositing() override;  // logged as "compositing"
  Status set_window_shape(const std::optional<std::vector<RectI>>& rects) override;
  Status set_catch_rects(const std::vector<RectI>& rects) override;
  Result<std::vector<PlatformMonitor>> monitors() override;
  Result<PointF> cursor_position() override;
  bool left_button_down() override;
  Status emit(std::string_view event, const Json& payload) override;
  // Logged as "hide_page"; the page hides at once and answers hide_answer
  // (by default an older page's silence) unless hide_held, when the test
  // runs held_hide itself with the answer it wants.
  Status hide_page(std::function<void(PageHide)> hidden) override;
  // Logged as "show_page".
  Status show_page() override;
  std::atomic<uint64_t> listens{0};
  uint64_t page_listens() override { return listens.load(); }
  bool hide_held = false;
  PageHide hide_answer = PageHide::kNoWord;
  std::function<void(PageHide)> held_hide;
  // Called with the monotonic clock after each sleep, so a test can act
  // while a task waits.
  std::function<void(int64_t now)> after_sleep;
  Status show_toast(const ToastText& toast, std::function<void()> on_activate) override;
  void run_on_main(const std::function<void()>& fn) override;
  // Tasks queue up; run_tasks() runs them in order.
  void spawn_task(std::function<void()> task) override;
  void run_tasks();
  std::deque<std::function<void()>> tasks;
  void exit(int code) override;
  // The single-instance lock: released and taken back as asked, and held by
  // the successor (lost to us) once await_successor succeeds.
  bool holds_instance_lock = true;
  bool lock_taken_by_other = false;           // take_instance_lock fails: a second launch got in
  Status release_instance_lock() override;    // logged as "release_instance_lock"
  Status take_instance_lock() override;       // logged as "take_instance_lock"
  std::vector<std::string> started;           // by start_detached, logged as "start_detached"; pids 1000, 1001, ...
  std::vector<std::string> take_over_tokens;  // the token given with each start ("" for none)
  // Logged as "await_successor"; fails as failures["await_successor"] says.
  Status await_successor(int pid, const std::string& token, int64_t timeout_ms) override;
  // This process as a program started to take over, and what the program
  // that started it answers (logged as "announce_take_over").
  bool is_taking_over = false;
  TakeOverAnswer take_over_answer = TakeOverAnswer::kAcknowledged;
  bool taking_over() override { return is_taking_over; }
  TakeOverAnswer announce_take_over() override;
  // The desktop's proxies for every address; logged as "proxies_for".
  std::vector<std::string> proxies;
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
  // Advances every clock instead of waiting.
  void sleep_ms(int64_t ms) override;
  bool sleep_until_changed(int64_t ms, std::optional<PointF> pointer_at) override;

  // Helpers for tests.
  const TrayItem* tray_item(std::string_view id) const;
  // The user picks a tray item: a check item's mark flips first.
  void pick_tray_item(std::string_view id);
  std::vector<std::string> emitted_events() const;

 protected:
  // The tray lives in tray_items, entry for entry with the menu the base checks.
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
  Status step(const std::string& name);
  int64_t whole_scale() const;
  std::mutex mu_;  // emit may be called from test threads
};

}  // namespace sorvane
