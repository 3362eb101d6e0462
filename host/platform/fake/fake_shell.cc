/*
 * Stands in for the desktop shell with plain fields that tests set beforehand and read afterwards.
 * Methods that go through step leave their name in calls, then either fail with the text stored
 * under that name in failures or change the matching field. Most plain queries look in failures
 * directly and leave no trace in calls. Nothing runs in the background: tasks wait for run_tasks,
 * and the clocks move when sleep_ms is called or a test sets them.
 */
#include "platform/fake/fake_shell.h"

#include <algorithm>

#include "platform/page_json.h"
#include "platform/pixel_units.h"

namespace sorvane {

// The name is recorded before the failure lookup, so a call that is made to fail still shows up in
// calls. Callers return at once on an error, which leaves their state as it was.
Status FakeShell::step(const std::string& name) {
  calls.push_back(name);
  auto it = failures.find(name);
  if (it != failures.end()) return fail(it->second);
  return {};
}

Status FakeShell::hide_page(std::function<void(PageHide)> hidden) {
  if (auto s = step("hide_page"); !s) return s;
  // With hide_held set, the callback is parked in held_hide for the test to run later; otherwise
  // it runs before this method returns. After a failed step it is not run at all.
  if (hide_held) {
    held_hide = std::move(hidden);
  } else {
    hidden(hide_answer);
  }
  return {};
}

Status FakeShell::show_page() { return step("show_page"); }

bool FakeShell::has_window(std::string_view label) { return window_exists && label == "overlay"; }

Status FakeShell::set_always_on_top(bool on) {
  if (auto s = step("set_always_on_top"); !s) return s;
  on_top = on;
  return {};
}

Status FakeShell::set_ignore_cursor_events(bool ignore) {
  if (auto s = step("set_ignore_cursor_events"); !s) return s;
  ignore_cursor = ignore;
  return {};
}

Status FakeShell::show_window() {
  if (auto s = step("show"); !s) return s;
  visible = true;
  return {};
}

Status FakeShell::hide_window() {
  if (auto s = step("hide"); !s) return s;
  visible = false;
  // Hiding also drops the on-top state, so a window shown again is on top only after another
  // set_always_on_top(true).
  on_top = false;
  return {};
}

Status FakeShell::focus_window() {
  if (auto s = step("focus"); !s) return s;
  focused = true;
  return {};
}

Result<bool> FakeShell::window_visible() {
  if (auto it = failures.find("window_visible"); it != failures.end()) return fail(it->second);
  return visible;
}

Result<PointI> FakeShell::outer_position() {
  if (auto it = failures.find("outer_position"); it != failures.end()) return fail(it->second);
  return outer_pos;
}

Result<PointI> FakeShell::inner_position() {
  if (auto it = failures.find("inner_position"); it != failures.end()) return fail(it->second);
  // With the outer corner at (100, 50) and an offset of (4, 30), the inner corner is (104, 80).
  return PointI{outer_pos.x + inner_offset.x, outer_pos.y + inner_offset.y};
}

Result<SizeU> FakeShell::outer_size() {
  if (auto it = failures.find("outer_size"); it != failures.end()) return fail(it->second);
  return size;
}

Result<SizeU> FakeShell::inner_size() {
  if (auto it = failures.find("inner_size"); it != failures.end()) return fail(it->second);
  // Inner and outer size share one field, so the fake window has no frame in its dimensions, even
  // when inner_offset is set.
  return size;
}

// The window lands on whole application pixels, as in the real shell.
int64_t FakeShell::whole_scale() const { return std::max<int64_t>(1, static_cast<int64_t>(scale)); }

Status FakeShell::set_position(PointI physical) {
  if (auto s = step("set_position"); !s) return s;
  // The scale is truncated and kept at 1 or more: 2.75 gives 2, and 0.5 gives 1.
  int64_t k = whole_scale();
  // With k = 2 the stored coordinates are even, while moves keeps the point exactly as requested;
  // a test can compare the two.
  outer_pos = PointI{logical_position(physical.x, k) * k, logical_position(physical.y, k) * k};
  moves.push_back(physical);
  return {};
}

Status FakeShell::set_size(SizeU physical) {
  if (auto s = step("set_size"); !s) return s;
  int64_t k = whole_scale();
  // Multiplying by the 64-bit k widens the result, and brace initialisation refuses a silent
  // narrowing, hence the casts.
  size = SizeU{static_cast<uint32_t>(logical_length(physical.w, k) * k),
               static_cast<uint32_t>(logical_length(physical.h, k) * k)};
  resizes.push_back(physical);
  return {};
}

Result<double> FakeShell::window_scale_factor() {
  if (auto it = failures.find("window_scale_factor"); it != failures.end()) return fail(it->second);
  return scale;
}

Status FakeShell::start_move_drag(std::optional<PointI> grabbed) {
  if (auto s = step("start_move_drag"); !s) return s;
  drags_grabbed.push_back(grabbed);
  return {};
}

Status FakeShell::end_move_drag() { return step("end_move_drag"); }

Result<bool> FakeShell::compositing() {
  if (auto s = step("compositing"); !s) return fail(s.error());
  return composited;
}

Status FakeShell::set_window_shape(const std::optional<std::vector<RectI>>& rects) {
  if (auto s = step("set_window_shape"); !s) return s;
  // An absent list and an empty list are stored as different values, so a test can tell them
  // apart.
  shape = rects;
  return {};
}

Status FakeShell::set_catch_rects(const std::vector<RectI>& rects) {
  if (auto it = failures.find("set_catch_rects"); it != failures.end()) return fail(it->second);
  catch_rects = rects;
  return {};
}

Result<std::vector<PlatformMonitor>> FakeShell::monitors() {
  // Monitor failures come from their own field: any non-empty monitor_error wins over the list.
  if (!monitor_error.empty()) return fail(monitor_error);
  return monitor_list;
}

Result<PointF> FakeShell::cursor_position() {
  if (auto it = failures.find("cursor_position"); it != failures.end()) return fail(it->second);
  return cursor;
}

bool FakeShell::left_button_down() { return button_down; }

Status FakeShell::emit(std::string_view event, const Json& payload) {
  // The lock covers both the failure lookup and the append. emitted_events reads without it, so
  // call that once the emitting threads are done.
  std::lock_guard<std::mutex> lock(mu_);
  if (auto it = failures.find("emit"); it != failures.end()) return fail(it->second);
  std::string text = page_json_text(payload);
  // A payload that is_ready_json recognises is parsed back from its text, so tests can inspect it
  // as an ordinary value; the exact text is kept beside it either way.
  emitted.push_back({std::string(event), is_ready_json(payload) ? Json::parse(text) : payload, text});
  return {};
}

Status FakeShell::create_tray_impl(const std::vector<TrayItem>& items, std::string_view title) {
  if (auto s = step("create_tray"); !s) return s;
  tray_items = items;
  tray_title = std::string(title);
  tray_created = true;
  return {};
}

Status FakeShell::set_tray_item_text_impl(size_t index, std::string_view text) {
  if (auto s = step("set_tray_item_text"); !s) return s;
  // The index is used unchecked here and in the other item methods, so it must be below
  // tray_items.size().
  tray_items[index].text = std::string(text);
  return {};
}

Status FakeShell::set_tray_item_checked_impl(size_t index, bool checked) {
  if (auto s = step("set_tray_item_checked"); !s) return s;
  tray_items[index].checked = checked;
  return {};
}

Result<bool> FakeShell::tray_item_checked_impl(size_t index) {
  if (auto it = failures.find("tray_item_checked"); it != failures.end()) return fail(it->second);
  return tray_items[index].checked;
}

void FakeShell::pick_tray_item(std::string_view id) {
  auto it = std::find_if(tray_items.begin(), tray_items.end(), [&](const TrayItem& i) { return i.id == id; });
  // Picking flips a check item's mark by itself, before any host code reacts. Other kinds and
  // unknown ids change nothing, and the pick is not recorded in calls.
  if (it != tray_items.end() && it->kind == TrayItem::Kind::kCheck) it->checked = !it->checked;
}

Status FakeShell::set_tray_item_enabled_impl(size_t index, bool enabled) {
  if (auto s = step("set_tray_item_enabled"); !s) return s;
  tray_items[index].enabled = enabled;
  return {};
}

Status FakeShell::insert_tray_item_impl(size_t position, const TrayItem& item) {
  if (auto s = step("insert_tray_item"); !s) return s;
  // A position equal to the current size appends; anything larger is out of range. Items from that
  // position on move up by one index.
  tray_items.insert(tray_items.begin() + static_cast<std::ptrdiff_t>(position), item);
  return {};
}

Status FakeShell::remove_tray_item_impl(size_t position) {
  if (auto s = step("remove_tray_item"); !s) return s;
  // The position must name an existing item; those after it move down by one index.
  tray_items.erase(tray_items.begin() + static_cast<std::ptrdiff_t>(position));
  return {};
}

Status FakeShell::set_tray_title_impl(std::string_view title) {
  if (auto s = step("set_tray_title"); !s) return s;
  tray_title = std::string(title);
  return {};
}

Status FakeShell::show_toast(const ToastText& toast, std::function<void()> on_activate) {
  if (auto s = step("show_toast"); !s) return s;
  // The activation callback is stored with the text, so a test can run it later as if the toast
  // had been clicked.
  toasts.push_back({toast, std::move(on_activate)});
  return {};
}

// Runs on the calling thread and finishes before returning, so no hand-over between threads takes
// place.
void FakeShell::run_on_main(const std::function<void()>& fn) { fn(); }

void FakeShell::spawn_task(std::function<void()> task) { tasks.push_back(std::move(task)); }

void FakeShell::run_tasks() {
  while (!tasks.empty()) {
    // The task leaves the queue before it runs, so it may spawn others; those run in this same
    // loop, first in, first out. A task that keeps spawning itself would never let the loop end.
    auto task = std::move(tasks.front());
    tasks.pop_front();
    task();
  }
}

// Only records the code and returns, so the caller's code after an exit still runs under test.
void FakeShell::exit(int code) {
  calls.emplace_back("exit");
  exit_code = code;
}

Status FakeShell::release_instance_lock() {
  if (auto s = step("release_instance_lock"); !s) return s;
  holds_instance_lock = false;
  return {};
}

Status FakeShell::take_instance_lock() {
  if (auto s = step("take_instance_lock"); !s) return s;
  // The attempt is already in calls by now, and holds_instance_lock keeps its earlier value.
  if (lock_taken_by_other) return fail("another instance of Sorvane holds the lock");
  holds_instance_lock = true;
  return {};
}

Result<int> FakeShell::start_detached_impl(const std::string& path, const std::string& take_over_token) {
  if (auto s = step("start_detached"); !s) return Error{s.error()};
  started.push_back(path);
  take_over_tokens.push_back(take_over_token);
  // The made-up process ids follow the number of starts: the first gives 999 + 1 = 1000, the
  // second 1001.
  return 999 + static_cast<int>(started.size());
}

// Answers at once without looking at its arguments; a timeout is imitated by an entry in failures.
Status FakeShell::await_successor(int /*pid*/, const std::string& /*token*/, int64_t /*timeout_ms*/) {
  return step("await_successor");
}

Shell::TakeOverAnswer FakeShell::announce_take_over() {
  calls.emplace_back("announce_take_over");
  return take_over_answer;
}

std::vector<std::string> FakeShell::proxies_for(std::string_view /*url*/) {
  calls.emplace_back("proxies_for");
  return proxies;
}

Result<uint64_t> FakeShell::idle_ms() {
  if (!idle_error.empty()) return fail(idle_error);
  return idle;
}

std::optional<ForegroundWindow> FakeShell::foreground_window() { return foreground; }

Status FakeShell::open_url(std::string_view url) {
  if (auto s = step("open_url"); !s) return s;
  opened_urls.emplace_back(url);
  return {};
}

Result<std::string> FakeShell::data_dir() {
  if (auto it = failures.find("data_dir"); it != failures.end()) return fail(it->second);
  return data_directory;
}

Result<std::string> FakeShell::autostart_dir() {
  if (auto it = failures.find("autostart_dir"); it != failures.end()) return fail(it->second);
  return autostart_directory;
}

Result<std::string> FakeShell::pictures_dir() {
  if (auto it = failures.find("pictures_dir"); it != failures.end()) return fail(it->second);
  return pictures_directory;
}

Result<std::string> FakeShell::downloads_dir() {
  if (auto it = failures.find("downloads_dir"); it != failures.end()) return fail(it->second);
  return downloads_directory;
}

Result<std::string> FakeShell::executable_path() {
  if (auto it = failures.find("executable_path"); it != failures.end()) return fail(it->second);
  return exe_path;
}

int64_t FakeShell::monotonic_ms() { return mono_now; }
int64_t FakeShell::boottime_ms() { return boot_now; }
int64_t FakeShell::wall_ms() { return wall_now; }

// All three clocks advance together without real waiting. The hook runs last, so it sees the new
// time and can change the fake's state in the middle of a polling loop.
void FakeShell::sleep_ms(int64_t ms) {
  sleeps.push_back(ms);
  mono_now += ms;
  boot_now += ms;
  wall_now += ms;
  if (after_sleep) after_sleep(mono_now);
}

bool FakeShell::sleep_until_changed(int64_t ms, std::optional<PointF> pointer_at) {
  // Returning false means no time has passed and nothing was recorded, so the caller has to sleep
  // some other way.
  if (!watches_changes) return false;
  watched_sleeps.push_back({ms, pointer_at});
  // The full time always passes, since the pointer is recorded but not compared; the wait
  // therefore appears in sleeps as well as in watched_sleeps.
  sleep_ms(ms);
  return true;
}

const TrayItem* FakeShell::tray_item(std::string_view id) const {
  auto it = std::find_if(tray_items.begin(), tray_items.end(), [&](const TrayItem& i) { return i.id == id; });
  // The pointer leads into tray_items, so inserting or removing items, or creating the tray again,
  // can invalidate it.
  return it == tray_items.end() ? nullptr : &*it;
}

std::vector<std::string> FakeShell::emitted_events() const {
  std::vector<std::string> names;
  // Names keep the order of emission, with repeats.
  for (const auto& e : emitted) names.push_back(e.event);
  return names;
}

}  // namespace sorvane
