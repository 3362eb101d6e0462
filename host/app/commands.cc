/*
 * Turns a command name and JSON arguments from the page into a call to the host function behind
 * it, and turns that function's result into the page's answer. handle_invoke finds the name in
 * kCommands, gathers the arguments and the resolver in a Call and runs the matched body. A body
 * decodes its arguments before it acts, so a call with bad arguments is refused with nothing
 * changed. It then either returns a result, which handle_invoke delivers, or moves the resolver
 * into run_as_task and returns none, and the task delivers the answer. runs_off_main reads the
 * lane from the same table, so the shell can tell which calls belong on the save store's worker.
 */
#include "app/commands.h"

#include <cstring>
#include <exception>
#include <iterator>
#include <limits>
#include <optional>
#include <string>

#include "app/autostart.h"
#include "app/links.h"
#include "app/pictures.h"
#include "app/save_store.h"
#include "base/app_state.h"
#include "base/quit.h"
#include "context/constants.h"
#include "platform/json_describe.h"
#include "updater/updater.h"
#include "updater/updater_flow.h"
#include "window/clickthrough.h"
#include "window/drag.h"
#include "window/fullscreen.h"
#include "window/layout.h"
#include "window/monitors.h"
#include "window/placement.h"

namespace sorvane {
namespace {

// One call while it is being decoded and run.
struct Call {
  App& app;
  std::string_view command;
  // Borrowed from the caller of handle_invoke, so it is good only until that returns. A body that
  // goes on in a task must take its own copies of what it needs.
  const Json& args;
  // Refers to handle_invoke's own parameter, which lets run_as_task move the resolver out. Bodies
  // that answer at once leave it alone.
  Resolver& resolve;
};

// What a body gives back: the answer, or none when a task answers later.
using Outcome = std::optional<Result<Json>>;

// Gives argument refusals one shape. A bad scale sent to fit_window reads "invalid args `scale`
// for command `fit_window`: " followed by the reason.
Error invalid_args(const Call& c, std::string_view key, const std::string& message) {
  return fail("invalid args `" + std::string(key) + "` for command `" + std::string(c.command) + "`: " + message);
}

// The value under `key`, or the missing-key rejection (also when the
// arguments are not an object at all).
Result<const Json*> required(const Call& c, std::string_view key) {
  if (c.args.is_object()) {
    auto it = c.args.find(key);
    // The pointer leads into c.args, not to a copy. A key that is present but null is found here,
    // and it is left to the caller's type check to refuse it.
    if (it != c.args.end()) return &*it;
  }
  return invalid_args(c, key, "command " + std::string(c.command) + " missing required key " + std::string(key));
}

// Bodies that work through AppState decode this first, so a host whose set-up did not register it
// answers with an error instead of using a null pointer.
Result<AppState*> arg_state(const Call& c) {
  AppState* state = c.app.try_state();
  if (!state) {
    return fail("state not managed for field `state` on command `" + std::string(c.command) +
                "`: register AppState with manage() during set-up");
  }
  return state;
}

// Success carries no value. Bodies decode it just for the early return, before they ask the shell
// about a window that may be gone.
Status arg_window(const Call& c) {
  if (!c.app.shell().has_window(kWindowLabel)) {
    return fail("the webview that called command `" + std::string(c.command) + "` is not in a window");
  }
  return {};
}

Result<bool> arg_bool(const Call& c, std::string_view key) {
  auto v = required(c, key);
  if (!v) return fail(v.error());
  if (!(*v)->is_boolean()) return invalid_args(c, key, "invalid type: " + describe_json(**v) + ", expected a boolean");
  return (*v)->get<bool>();
}

// An unsigned integer no larger than `max`, checked before any conversion so
// that nothing wraps or truncates: negatives, fractions and values past the
// type's limit are refused.
Result<uint64_t> arg_unsigned(const Call& c, std::string_view key, uint64_t max, const char* type) {
  // With an "u8" limit of 255: 255 passes, 256 is stored unsigned and fails the last comparison,
  // -1 is stored signed and fails the sign check, and 3.0 is a floating-point number, so it is
  // refused as a wrong type although it is whole.
  auto v = required(c, key);
  if (!v) return fail(v.error());
  const Json& j = **v;
  uint64_t value = 0;
  if (j.is_number_unsigned()) {
    value = j.get<uint64_t>();
  } else if (j.is_number_integer()) {
    // Reached by integers the JSON value holds as signed. The sign has to be tested before the
    // cast, since -1 would turn into the largest uint64_t.
    int64_t signed_value = j.get<int64_t>();
    if (signed_value < 0) return invalid_args(c, key, "invalid value: " + describe_json(j) + ", expected " + type);
    value = static_cast<uint64_t>(signed_value);
  } else {
    return invalid_args(c, key, "invalid type: " + describe_json(j) + ", expected " + type);
  }
  if (value > max) return invalid_args(c, key, "invalid value: " + describe_json(j) + ", expected " + type);
  return value;
}

Result<uint32_t> arg_u32(const Call& c, std::string_view key) {
  auto v = arg_unsigned(c, key, std::numeric_limits<uint32_t>::max(), "u32");
  if (!v) return fail(v.error());
  // Cannot truncate, because arg_unsigned has already refused what lies above the limit passed to
  // it.
  return static_cast<uint32_t>(*v);
}

Result<uint8_t> arg_u8(const Call& c, std::string_view key) {
  auto v = arg_unsigned(c, key, std::numeric_limits<uint8_t>::max(), "u8");
  if (!v) return fail(v.error());
  return static_cast<uint8_t>(*v);
}

Result<std::string> arg_text(const Call& c, std::string_view key) {
  auto v = required(c, key);
  if (!v) return fail(v.error());
  if (!(*v)->is_string()) return invalid_args(c, key, "invalid type: " + describe_json(**v) + ", expected a string");
  return (*v)->get<std::string>();
}

// Absent or null: none.
Result<std::optional<std::string>> arg_optional_text(const Call& c, std::string_view key) {
  // Arguments that are not an object count as leaving the key out, whereas required() refuses
  // them.
  if (!c.args.is_object()) return std::optional<std::string>();
  auto it = c.args.find(key);
  if (it == c.args.end() || it->is_null()) return std::optional<std::string>();
  if (!it->is_string()) return invalid_args(c, key, "invalid type: " + describe_json(*it) + ", expected a string");
  return std::optional<std::string>(it->get<std::string>());
}

// Accepts whatever JSON value is under the key, null included, and returns a copy of it. Only a
// missing key is refused.
Result<Json> arg_any(const Call& c, std::string_view key) {
  auto v = required(c, key);
  if (!v) return fail(v.error());
  return **v;
}

// A composite argument read by its own reader; its message is the reason.
template <class T, class Reader>
Result<T> arg_record(const Call& c, std::string_view key, Reader reader) {
  auto v = required(c, key);
  if (!v) return fail(v.error());
  // A null under the key goes to the reader like other values; arg_optional_record is the one that
  // takes null as none.
  auto value = reader(**v);
  if (!value) return invalid_args(c, key, value.error());
  return std::move(*value);
}

// For commands with nothing to report: success answers JSON null, and a failure rejects the call
// with the status's text.
Result<Json> null_or_error(const Status& s) {
  if (!s) return fail(s.error());
  return Json(nullptr);
}

// Absent or null: none; otherwise read like `arg_record`.
template <class T, class Reader>
Result<std::optional<T>> arg_optional_record(const Call& c, std::string_view key, Reader reader) {
  if (!c.args.is_object()) return std::optional<T>();
  auto it = c.args.find(key);
  if (it == c.args.end() || it->is_null()) return std::optional<T>();
  auto value = reader(*it);
  if (!value) return invalid_args(c, key, value.error());
  return std::optional<T>(std::move(*value));
}

// Early return of a failed decoding step as the call's answer.
#define DECODE(var, expr)                                                               \
  auto var = (expr); /* NOLINT(bugprone-macro-parentheses): var is the declared name */ \
  if (!(var)) return Outcome(fail((var).error()))

// --- the bodies, in table order ---

Outcome run_save_game(Call& c) {
  DECODE(state, arg_state(c));
  DECODE(save, arg_any(c, "save"));
  // Made only once both arguments have decoded, so a refused call is not counted. It lives until
  // the body returns, which keeps the note inside the counted span.
  SaveInProgress counted(c.app);  // a quit waits for it, and for the note below
  Status saved = save_game(c.app.files(), (*state)->data_dir, *save);
  // Told of failures as well as successes, and before the page has its answer.
  note_page_saved(c.app, saved.ok());
  return null_or_error(saved);
}

Outcome run_load_game(Call& c) {
  DECODE(state, arg_state(c));
  auto loaded = load_game(c.app.files(), (*state)->data_dir);
  if (!loaded) return Result<Json>(fail(loaded.error()));
  // The name is left in AppState for take_save_notice to collect. A load that set nothing aside
  // does not touch it, so an earlier notice nobody has collected stays.
  if (loaded->kept_as) {
    MutexLock lock((*state)->save_notice_mu);
    (*state)->kept_save_aside = loaded->kept_as;
  }
  // Having no save is an answer, null, and not an error. The page can tell a first start from a
  // load that failed.
  return Result<Json>(loaded->save ? std::move(*loaded->save) : Json(nullptr));
}

// Where a set-aside save now lives, for the page's notice.
Json kept_aside_answer(const AppState& state, const std::optional<std::string>& name) {
  if (!name) return Json(nullptr);
  return Json{{"keptAs", *name}, {"folder", state.data_dir}};
}

Outcome run_take_save_notice(Call& c) {
  DECODE(state, arg_state(c));
  std::optional<std::string> name;
  {
    MutexLock lock((*state)->save_notice_mu);
    // Swapping with an empty optional reads and clears the notice in one step under the lock. A
    // second call finds none and answers null, so each notice is handed out once.
    name.swap((*state)->kept_save_aside);
  }
  return Result<Json>(kept_aside_answer(**state, name));
}

Outcome run_set_aside_save(Call& c) {
  DECODE(state, arg_state(c));
  auto kept = set_aside_save(c.app.files(), (*state)->data_dir);
  if (!kept) return Result<Json>(fail(kept.error()));
  return Result<Json>(kept_aside_answer(**state, *kept));
}

Outcome run_load_backups(Call& c) {
  DECODE(state, arg_state(c));
  // A backup without a text becomes null instead of being skipped, so the places in the answer
  // match those in the list load_backups returned.
  Json texts = Json::array();
  for (auto& text : load_backups(c.app.files(), (*state)->data_dir))
    texts.push_back(text ? Json(std::move(*text)) : Json(nullptr));
  return Result<Json>(std::move(texts));
}

Outcome run_keep_saves_aside(Call& c) {
  DECODE(state, arg_state(c));
  auto kept = keep_saves_aside(c.app.files(), (*state)->data_dir);
  if (!kept) return Result<Json>(fail(kept.error()));
  return Result<Json>(kept_aside_answer(**state, *kept));
}

Outcome run_save_window_layout(Call& c) {
  // The state is not used further; decoding it refuses the call early when AppState was never
  // registered. Several window bodies below do the same.
  DECODE(state, arg_state(c));
  DECODE(layout, arg_record<WindowLayout>(c, "layout", layout_from_value));
  return null_or_error(save_window_layout(c.app, *layout));
}

Outcome run_load_window_layout(Call& c) {
  DECODE(state, arg_state(c));
  return Result<Json>(layout_to_json(load_window_layout(c.app)));
}

Outcome run_start_drag(Call& c) {
  DECODE(window, arg_window(c));
  DECODE(state, arg_state(c));
  // Without a point the drag still starts, and start_drag receives none.
  DECODE(at, arg_optional_record<MaskPoint>(c, "at", mask_point_from_json));
  auto started = start_drag(c.app, *at);
  if (!started) return Result<Json>(fail(started.error()));
  return Result<Json>(Json(*started));
}

Outcome run_fit_window(Call& c) {
  DECODE(window, arg_window(c));
  DECODE(state, arg_state(c));
  DECODE(width, arg_u32(c, "width"));
  DECODE(height, arg_u32(c, "height"));
  // Limited to 255 here, while set_hit_mask reads its scale as a u32.
  DECODE(scale, arg_u8(c, "scale"));
  return null_or_error(fit_window(c.app, *width, *height, *scale));
}

Outcome run_list_monitors(Call& c) {
  DECODE(window, arg_window(c));
  auto monitors = list_monitors(c.app);
  if (!monitors) return Result<Json>(fail(monitors.error()));
  return Result<Json>(monitors_to_json(*monitors));
}

Outcome run_host_work_area(Call& c) {
  DECODE(window, arg_window(c));
  auto area = host_work_area(c.app);
  // An unknown work area answers null, unlike list_monitors, where a failure rejects the call.
  return Result<Json>(area ? screen_rect_to_json(*area) : Json(nullptr));
}

Outcome run_set_hit_mask(Call& c) {
  DECODE(state, arg_state(c));
  DECODE(rects, arg_record<std::vector<MaskRect>>(c, "rects", mask_rects_from_json));
  DECODE(scale, arg_u32(c, "scale"));
  DECODE(origin, arg_record<MaskPoint>(c, "origin", mask_point_from_json));
  // None and an empty list stay distinct: a shape left out or null arrives as none, while [] goes
  // through the reader.
  DECODE(shape, arg_optional_record<std::vector<MaskRect>>(c, "shape", mask_rects_from_json));
  // The mask is handed over whole after the last argument has decoded, so a bad shape or origin
  // leaves the previous mask in place.
  set_hit_mask(c.app, HitMask{std::move(*rects), *origin, *scale, std::move(*shape)});
  return Result<Json>(Json(nullptr));
}

Outcome run_set_tracking(Call& c) {
  DECODE(state, arg_state(c));
  DECODE(enabled, arg_bool(c, "enabled"));
  (*state)->tracking.exchange(*enabled);
  return Result<Json>(Json(nullptr));
}

Outcome run_set_hide_on_fullscreen(Call& c) {
  DECODE(enabled, arg_bool(c, "enabled"));
  set_hide_on_fullscreen(c.app, *enabled);
  return Result<Json>(Json(nullptr));
}

Outcome run_set_start_with_os(Call& c) {
  DECODE(enabled, arg_bool(c, "enabled"));
  // Turning it off when no entry exists succeeds, since a missing file counts as removed. Turning
  // it on fails if the executable to be started is not on disk.
  return null_or_error(set_start_with_os(c.app.shell(), c.app.files(), *enabled));
}

Outcome run_set_update_notify(Call& c) {
  DECODE(enabled, arg_bool(c, "enabled"));
  DECODE(title, arg_optional_text(c, "title"));
  DECODE(body, arg_optional_text(c, "body"));
  set_notify_settings(c.app, *enabled, std::move(*title), std::move(*body));
  return Result<Json>(Json(nullptr));
}

Outcome run_update_status(Call& c) { return Result<Json>(update_status_json(current_status(c.app))); }

Outcome run_update_pending(Call& c) {
  auto version = pending_version(c.app);
  return Result<Json>(version ? Json(*version) : Json(nullptr));
}

// A task on the shell's asynchronous runtime owns the resolver and answers
// when the body ends; an exception there still answers the page.
template <class Body>
Outcome run_as_task(Call& c, Body body) {
  // The Call lives on handle_invoke's stack and may be gone before the task runs, so the task
  // captures a pointer to the App and owns the body and the resolver. The App must outlive the
  // task.
  App* app = &c.app;
  c.app.shell().spawn_task([app, body = std::move(body), resolve = std::move(c.resolve)]() {
    Result<Json> answer = Json(nullptr);
    try {
      answer = body(*app);
    } catch (const std::exception& e) {
      answer = fail(e.what());
    }
    // Reached after a normal end and after a caught exception alike, so the resolver is called
    // once for either.
    resolve(std::move(answer));
  });
  // None tells handle_invoke not to answer, as the resolver now belongs to the task.
  return std::nullopt;
}

Outcome run_check_update(Call& c) {
  return run_as_task(c, [](App& app) { return update_status_json(check_for_update(app)); });
}

Outcome run_apply_update(Call& c) {
  return run_as_task(c, [](App& app) { return Json(apply_pending_update(app, /*report_failure=*/true)); });
}

Outcome run_open_external(Call& c) {
  DECODE(url, arg_text(c, "url"));
  return null_or_error(open_external(c.app.shell(), *url));
}

// Saving up to 32 MiB with a flush runs on the task runtime, off the main thread.
Outcome run_save_picture(Call& c) {
  DECODE(name, arg_text(c, "name"));
  DECODE(data, arg_text(c, "data"));
  // The strings are moved into the closure because c.args may not outlive this call. Decoding
  // happens before the task starts, so bad arguments are refused without one.
  return run_as_task(c, [name = std::move(*name), data = std::move(*data)](App& app) -> Result<Json> {
    auto dir = app.shell().pictures_dir();
    if (!dir) return fail(dir.error());
    auto written = save_picture(app.files(), *dir, name, data);
    if (!written) return fail(written.error());
    return Json(*written);
  });
}

// A café code the player keeps as a file, in the downloads folder.
Outcome run_save_text(Call& c) {
  DECODE(name, arg_text(c, "name"));
  DECODE(text, arg_text(c, "text"));
  return run_as_task(c, [name = std::move(*name), text = std::move(*text)](App& app) -> Result<Json> {
    // The folder is looked up inside the task, so a failure to find it reaches the page through
    // the same resolver as a failed write.
    auto dir = app.shell().downloads_dir();
    if (!dir) return fail(dir.error());
    auto written = save_text_file(app.files(), *dir, name, text);
    if (!written) return fail(written.error());
    return Json(*written);
  });
}

// This host has no Steam integration: every Steam command answers false,
// once its arguments decoded.
Outcome run_steam_false(Call& /*c*/) { return Result<Json>(Json(false)); }

// The text is decoded only to refuse a call without it; a well-formed call answers false.
Outcome run_steam_set_rich_presence(Call& c) {
  DECODE(text, arg_text(c, "text"));
  return Result<Json>(Json(false));
}

Outcome run_steam_unlock_achievement(Call& c) {
  DECODE(id, arg_text(c, "id"));
  return Result<Json>(Json(false));
}

#undef DECODE

// Where a command runs: on the main thread, or on the save store's worker,
// one after the other in the order the page sent them (the save files':
// nothing there may need the main thread).
enum class Lane { kMain, kSaveStore };

// One row of the table. The lane defaults to the main thread, so a command that belongs to the
// save store has to say so.
struct Command {
  std::string_view name;
  Outcome (*run)(Call&);
  Lane lane = Lane::kMain;
};

// Adding a row means raising the count asserted below and, for a name shorter than 9 or longer
// than 27 characters, moving the length limits too.
constexpr Command kCommands[] = {
    {"save_game", run_save_game, Lane::kSaveStore},
    {"load_game", run_load_game, Lane::kSaveStore},
    {"take_save_notice", run_take_save_notice, Lane::kSaveStore},
    {"set_aside_save", run_set_aside_save, Lane::kSaveStore},
    {"load_backups", run_load_backups, Lane::kSaveStore},
    {"keep_saves_aside", run_keep_saves_aside, Lane::kSaveStore},
    {"save_window_layout", run_save_window_layout},
    {"load_window_layout", run_load_window_layout},
    {"start_drag", run_start_drag},
    {"fit_window", run_fit_window},
    {"list_monitors", run_list_monitors},
    {"host_work_area", run_host_work_area},
    {"set_hit_mask", run_set_hit_mask},
    {"set_tracking", run_set_tracking},
    {"set_hide_on_fullscreen", run_set_hide_on_fullscreen},
    {"set_start_with_os", run_set_start_with_os},
    {"set_update_notify", run_set_update_notify},
    {"update_status", run_update_status},
    {"update_pending", run_update_pending},
    {"check_update", run_check_update},
    {"apply_update", run_apply_update},
    {"open_external", run_open_external},
    {"save_picture", run_save_picture},
    {"save_text", run_save_text},
    {"steam_available", run_steam_false},
    {"steam_overlay_needs_present", run_steam_false},
    {"steam_set_rich_presence", run_steam_set_rich_presence},
    {"steam_unlock_achievement", run_steam_unlock_achievement},
};

// Set by names such as "load_game" (9) and "steam_overlay_needs_present" (27).
constexpr size_t kShortestName = 9;
constexpr size_t kLongestName = 27;
static_assert(std::size(kCommands) == 28);
// find_command turns names outside the limits away unseen, so a row beyond them could never be
// called. This makes such a row a compile error.
static_assert([] {
  for (const auto& command : kCommands) {
    if (command.name.size() < kShortestName || command.name.size() > kLongestName) return false;
  }
  return true;
}());

// Exact, case-sensitive match: the length first, then the bytes of the
// names of that length.
const Command* find_command(std::string_view name) {
  if (name.size() < kShortestName || name.size() > kLongestName) return nullptr;
  for (const auto& command : kCommands) {
    // Comparing sizes first keeps memcmp within both names, and a mere prefix of a command does
    // not match.
    if (command.name.size() == name.size() && std::memcmp(command.name.data(), name.data(), name.size()) == 0) {
      return &command;
    }
  }
  return nullptr;
}

}  // namespace

// An unknown name answers false here, which leaves refusing it to handle_invoke.
bool runs_off_main(std::string_view command) {
  const Command* found = find_command(command);
  return found && found->lane == Lane::kSaveStore;
}

bool handle_invoke(App& app, std::string_view command, const Json& args, Resolver resolve) {
  const Command* found = find_command(command);
  // The resolver has not been called at this point, so the answer to an unknown name is still the
  // caller's to give.
  if (!found) return false;
  // Takes the name from the table, whose text lasts as long as the program, instead of the
  // caller's view.
  Call call{app, found->name, args, resolve};
  Outcome outcome;
  try {
    outcome = found->run(call);
  } catch (const std::exception& e) {
    // A poisoned lock or a failing allocation: the page still gets an answer.
    outcome = Result<Json>(fail(e.what()));
  }
  // An outcome is present when the body finished or threw. When it is none, a task has the
  // resolver and answering here as well would be a second answer.
  if (outcome && resolve) resolve(std::move(*outcome));
  return true;
}

}  // namespace sorvane
