/*
 * Tests the commands a page can invoke, from the name and JSON arguments through handle_invoke to
 * the answer and its effect on state, files and shell. The fixture's invoke() calls a command and
 * records what its callback receives; commands that work in a shell task answer once after_tasks()
 * has run the queue. Large tables pin the exact rejection texts and the set of names, and the
 * later tests follow single commands into the stored mask, the save file, the Pictures and
 * Downloads folders and the updater. Failures are armed in the fakes by operation name, with a
 * path for files.
 */
#include "app/commands.h"

#include <gtest/gtest.h>

#include "base/app_state.h"
#include "context/constants.h"
#include "platform/fake/fake_shell.h"
#include "platform/fake/memory_files.h"
#include "platform/page_json.h"

namespace sorvane {
namespace {

using testing::MemoryFiles;

class CommandsTest : public ::testing::Test {
 protected:
  // Registers the state up front, since commands that need it are rejected without it. The shell
  // and the files are declared before app, so they exist when App is built from them and are
  // destroyed after it.
  CommandsTest() : app(shell, files) {
    app.manage(std::make_unique<AppState>("/data/app.sorvane.cafe", WindowLayout{}));
  }

  struct Answer {
    bool handled = false;
    std::optional<Result<Json>> result;  // none: not answered (yet)
  };

  // The callback shares ownership of the Answer because it may run long after this function has
  // returned. The caller gets a copy of the answer as it stands now: for a command that works in a
  // task it has no result yet, and it will not be filled in later.
  Answer invoke(std::string_view command, const Json& args) {
    auto answer = std::make_shared<Answer>();
    answer->handled = handle_invoke(app, command, args, [answer](Result<Json> r) {
      // A command must call back at most once; a second call fails the test and leaves the first
      // result in place.
      ASSERT_FALSE(answer->result) << "answered twice";
      answer->result = std::move(r);
    });
    // Keeps the live object, which a later task still writes to, for after_tasks().
    last_ = answer;
    return *answer;
  }
  // The answer of the last call once its tasks ran.
  Answer after_tasks() {
    // Runs the tasks queued so far, then reads the live answer. It belongs to the latest invoke()
    // call, so an earlier call's answer is out of reach here.
    shell.run_tasks();
    return *last_;
  }

  FakeShell shell;
  MemoryFiles files;
  App app;

 private:
  // Replaced by each invoke(). An older pending callback holds its own reference, so it can still
  // write to its Answer without harm.
  std::shared_ptr<Answer> last_;
};

struct Row {
  const char* command;
  const char* args;
  // The answer as JSON text, or "!" followed by the rejection text.
  std::string want;
};

// Runs all rows against one App, so their order matters: the row that saves a layout has to come
// before the one that loads it, which expects its edge and x of 3 back, and load_game expects null
// because the save_game rows before it were all refused. Arguments that are not an object count as
// missing keys, whatever they hold, as [true] shows for set_tracking.
TEST_F(CommandsTest, DecodingTable) {
  const std::string u32_max = "4294967295";
  // The numeric rows sit just past the edges. 4294967296 is one more than a u32 holds, and both
  // 256 and -256 would turn into 0 if they were cast to u8 before the check. 18446744073709551616
  // is 2^64, too big for any JSON integer type here, so the parser keeps it as a double and the
  // text calls it a floating point. The layout given as an array has eight elements for a record
  // of seven fields.
  std::vector<Row> rows = {
      // Missing keys, and arguments that are not an object.
      {"set_tracking", "{}",
       "!invalid args `enabled` for command `set_tracking`: command set_tracking missing required key enabled"},
      {"set_tracking", "null",
       "!invalid args `enabled` for command `set_tracking`: command set_tracking missing required key enabled"},
      {"set_tracking", "[true]",
       "!invalid args `enabled` for command `set_tracking`: command set_tracking missing required key enabled"},
      {"save_game", "{}", "!invalid args `save` for command `save_game`: command save_game missing required key save"},
      {"open_external", "{\"URL\":\"https://ko-fi.com/\"}",
       "!invalid args `url` for command `open_external`: command open_external missing required key url"},
      // Wrong types.
      {"set_tracking", "{\"enabled\":\"yes\"}",
       "!invalid args `enabled` for command `set_tracking`: invalid type: string \"yes\", expected a boolean"},
      {"set_hide_on_fullscreen", "{\"enabled\":1}",
       "!invalid args `enabled` for command `set_hide_on_fullscreen`: invalid type: integer `1`, expected a boolean"},
      {"set_start_with_os", "{\"enabled\":null}",
       "!invalid args `enabled` for command `set_start_with_os`: invalid type: null, expected a boolean"},
      {"open_external", "{\"url\":[\"https://ko-fi.com/\"]}",
       "!invalid args `url` for command `open_external`: invalid type: sequence, expected a string"},
      {"steam_set_rich_presence", "{\"text\":{}}",
       "!invalid args `text` for command `steam_set_rich_presence`: invalid type: map, expected a string"},
      // Range checks on the window size and scale, before any conversion.
      {"fit_window", "{\"width\":-1,\"height\":1,\"scale\":1}",
       "!invalid args `width` for command `fit_window`: invalid value: integer `-1`, expected u32"},
      {"fit_window", "{\"width\":1.5,\"height\":1,\"scale\":1}",
       "!invalid args `width` for command `fit_window`: invalid type: floating point `1.5`, expected u32"},
      {"fit_window", "{\"width\":1,\"height\":4294967296,\"scale\":1}",
       "!invalid args `height` for command `fit_window`: invalid value: integer `4294967296`, expected u32"},
      {"fit_window", "{\"width\":1,\"height\":18446744073709551616,\"scale\":1}",
       "!invalid args `height` for command `fit_window`: invalid type: floating point `1.8446744073709552e+19`, "
       "expected u32"},
      {"fit_window", "{\"width\":1,\"height\":1,\"scale\":256}",
       "!invalid args `scale` for command `fit_window`: invalid value: integer `256`, expected u8"},
      {"fit_window", "{\"width\":1,\"height\":1,\"scale\":-256}",
       "!invalid args `scale` for command `fit_window`: invalid value: integer `-256`, expected u8"},
      {"fit_window", "{\"width\":1,\"height\":1,\"scale\":\"2\"}",
       "!invalid args `scale` for command `fit_window`: invalid type: string \"2\", expected u8"},
      // The first failing key in table order is the one named.
      {"fit_window", "{\"scale\":999,\"width\":\"a\"}",
       "!invalid args `width` for command `fit_window`: invalid type: string \"a\", expected u32"},
      {"fit_window", "{\"width\":1,\"scale\":999}",
       "!invalid args `height` for command `fit_window`: command fit_window missing required key height"},
      {"set_hit_mask", "{\"rects\":[],\"scale\":1}",
       "!invalid args `origin` for command `set_hit_mask`: command set_hit_mask missing required key origin"},
      {"set_hit_mask", "{\"rects\":[],\"scale\":4294967296,\"origin\":{\"x\":0,\"y\":0}}",
       "!invalid args `scale` for command `set_hit_mask`: invalid value: integer `4294967296`, expected u32"},
      // The drawn shape is optional; when given it is read like the rectangles.
      {"set_hit_mask", "{\"rects\":[],\"scale\":1,\"origin\":[0,0],\"shape\":null}", "null"},
      {"set_hit_mask",
       "{\"rects\":[],\"scale\":1,\"origin\":[0,0],\"shape\":[[1,2,3,4],{\"x\":0,\"y\":0,\"w\":1,\"h\":1}]}", "null"},
      {"set_hit_mask", "{\"rects\":[],\"scale\":1,\"origin\":[0,0],\"shape\":{}}",
       "!invalid args `shape` for command `set_hit_mask`: invalid type: map, expected a sequence"},
      // Optional texts: absent or null is none, any other non-text is refused.
      {"set_update_notify", "{\"enabled\":true}", "null"},
      {"set_update_notify", "{\"enabled\":true,\"title\":null,\"body\":\"b\"}", "null"},
      {"set_update_notify", "{\"enabled\":true,\"title\":5}",
       "!invalid args `title` for command `set_update_notify`: invalid type: integer `5`, expected a string"},
      {"set_update_notify", "{\"title\":\"t\"}",
       "!invalid args `enabled` for command `set_update_notify`: command set_update_notify missing required key "
       "enabled"},
      // Extra keys are ignored.
      {"set_tracking", "{\"enabled\":true,\"x\":1}", "null"},
      {"steam_available", "{\"anything\":[1,2]}", "false"},
      // Steam: false once the arguments decoded, rejected like any command otherwise.
      {"steam_available", "{}", "false"},
      {"steam_overlay_needs_present", "null", "false"},
      {"steam_set_rich_presence", "{\"text\":\"Brewing\"}", "false"},
      {"steam_set_rich_presence", "{}",
       "!invalid args `text` for command `steam_set_rich_presence`: command steam_set_rich_presence missing "
       "required key text"},
      {"steam_unlock_achievement", "{\"id\":\"first_cat\"}", "false"},
      {"steam_unlock_achievement", "{\"id\":7}",
       "!invalid args `id` for command `steam_unlock_achievement`: invalid type: integer `7`, expected a string"},
      // Bodies of this core.
      {"save_game", "{\"save\":[1]}", "!save must be a JSON object"},
      {"save_game", "{\"save\":null}", "!save must be a JSON object"},
      {"load_game", "{}", "null"},
      {"open_external", "{\"url\":\"http://ko-fi.com/\"}", "!only https:// links"},
      {"open_external", "{\"url\":\"https://ko-fi.com:8443/\"}", "!custom ports are not allowed"},
      {"update_pending", "{}", "null"},
      // The layout goes through window.json's reader; the answers keep record order.
      {"save_window_layout", "{\"layout\":{\"edge\":\"Top\"}}",
       "!invalid args `layout` for command `save_window_layout`: unknown variant \"Top\", expected one of `bottom`, "
       "`top`, `left`, `right`, `free`"},
      {"save_window_layout", "{\"layout\":[\"m\",\"top\",1,2,3,true,false,0]}",
       "!invalid args `layout` for command `save_window_layout`: invalid length 8, expected fewer elements in array"},
      {"save_window_layout", "{\"layout\":{\"x\":3,\"onTop\":true,\"edge\":{\"left\":null}}}", "null"},
      {"load_window_layout", "{}",
       R"({"monitorId":"","edge":"left","x":3,"y":0,"scale":2,"locked":false,"onTop":false})"},
      {"list_monitors", "{}", "[]"},
      {"host_work_area", "{}", "null"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.command) + " " + row.args);
    auto answer = invoke(row.command, Json::parse(row.args));
    EXPECT_TRUE(answer.handled);
    // No task is run in this loop, so each row's command has to answer before handle_invoke
    // returns.
    ASSERT_TRUE(answer.result);
    if (row.want[0] == '!') {
      // The message prints the value that was accepted by mistake; reading error() there would be
      // wrong for a successful result.
      ASSERT_FALSE(answer.result->ok()) << answer.result->value().dump();
      EXPECT_EQ(answer.result->error(), row.want.substr(1));
    } else {
      ASSERT_TRUE(answer.result->ok()) << answer.result->error();
      // page_json_text keeps the record's key order, while dump() on this Json type sorts the
      // keys, so a comparison with dump() could not show the order the page receives.
      EXPECT_EQ(page_json_text(answer.result->value()), row.want);
    }
  }
}

TEST_F(CommandsTest, WidthLimitsReachTheBody) {
  // 0 and the largest u32 decode; what the window does with them is its own
  // business, but no decoding text may come back.
  for (const char* args :
       {"{\"width\":0,\"height\":0,\"scale\":0}", "{\"width\":4294967295,\"height\":1,\"scale\":255}"}) {
    SCOPED_TRACE(args);
    auto answer = invoke("fit_window", Json::parse(args));
    ASSERT_TRUE(answer.result);
    // A failure from the window code is acceptable here. Just the decoder's prefix is ruled out,
    // as it would mean that a value inside the range was refused.
    if (!answer.result->ok()) EXPECT_EQ(answer.result->error().find("invalid args"), std::string::npos);
  }
}

// Covers near misses in case, length and padding, such as a cut-off name, a trailing space and a
// suffix shared by two real commands. An unknown name must return false and leave the callback
// uncalled, so that the caller can tell it apart from a command that was rejected.
TEST_F(CommandsTest, NamesMatchExactly) {
  for (const char* name : {"Save_game", "save_game ", "save_gam", "load", "", "steam_overlay_needs_present_",
                           "x_window_layout", "set_trackinG", "commands_that_are_far_too_long_to_match"}) {
    SCOPED_TRACE(name);
    auto answer = invoke(name, Json::object());
    EXPECT_FALSE(answer.handled);
    EXPECT_FALSE(answer.result);
  }
}

// Calls each name with no arguments. Those with required keys are rejected, which still counts as
// handled and answered; the point is that no known command is left without a reply, even when it
// works in a task.
TEST_F(CommandsTest, EveryTableNameIsHandled) {
  // Kept by hand: the loop checks the names listed here, so a new command is not covered until it
  // is added.
  const char* names[] = {"save_game",
                         "load_game",
                         "take_save_notice",
                         "set_aside_save",
                         "load_backups",
                         "keep_saves_aside",
                         "save_window_layout",
                         "load_window_layout",
                         "start_drag",
                         "fit_window",
                         "list_monitors",
                         "host_work_area",
                         "set_hit_mask",
                         "set_tracking",
                         "set_hide_on_fullscreen",
                         "set_start_with_os",
                         "set_update_notify",
                         "update_status",
                         "update_pending",
                         "check_update",
                         "apply_update",
                         "open_external",
                         "save_picture",
                         "save_text",
                         "steam_available",
                         "steam_overlay_needs_present",
                         "steam_set_rich_presence",
                         "steam_unlock_achievement"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    auto answer = invoke(name, Json::object());
    EXPECT_TRUE(answer.handled);
    // Running the tasks does no harm to commands that answered at once, as their result is already
    // in the live answer.
    EXPECT_TRUE(after_tasks().result);  // answered, one way or the other
  }
}

TEST_F(CommandsTest, TrackingFollowsTheCommandAndIgnoresBadValues) {
  AppState& st = app.state();
  invoke("set_tracking", Json{{"enabled", false}});
  EXPECT_FALSE(st.tracking.load());
  // The text "true" is not a boolean. The flag was set to false just before, so a lenient
  // conversion would show up here as a change.
  invoke("set_tracking", Json{{"enabled", "true"}});
  EXPECT_FALSE(st.tracking.load());
  invoke("set_tracking", Json{{"enabled", true}});
  EXPECT_TRUE(st.tracking.load());
}

// The request has good rectangles and a good scale of 3 but no origin. A handler that stored
// values while still decoding would leave 3 behind, so the 7 proves that nothing is stored until
// all the arguments are read.
TEST_F(CommandsTest, MissingMaskKeyLeavesTheStoredMaskAlone) {
  AppState& st = app.state();
  {
    // The block releases the mutex before the command runs, because set_hit_mask needs the same
    // one to store a mask.
    MutexLock lock(st.hit_mask_mu);
    st.hit_mask.scale = 7;
  }
  auto answer = invoke("set_hit_mask", Json{{"rects", Json::array()}, {"scale", 3}});
  ASSERT_FALSE(answer.result->ok());
  MutexLock lock(st.hit_mask_mu);
  EXPECT_EQ(st.hit_mask.scale, 7u);
}

TEST_F(CommandsTest, TheMaskKeepsTheDrawnShapeApartFromTheHitRectangles) {
  AppState& st = app.state();
  // Rectangles arrive as arrays of x, y, width and height. The origin is given as an object here
  // and as an array in the second call, and both forms are accepted.
  auto answer = invoke("set_hit_mask", Json::parse(R"({"rects":[[0,0,20,20]],"scale":2,"origin":{"x":1,"y":2},
                                                       "shape":[[6,6,8,8]]})"));
  ASSERT_TRUE(answer.result->ok()) << answer.result->error();
  {
    MutexLock lock(st.hit_mask_mu);
    EXPECT_EQ(st.hit_mask.rects, (std::vector<MaskRect>{{0, 0, 20, 20}}));
    EXPECT_EQ(st.hit_mask.shape, (std::vector<MaskRect>{{6, 6, 8, 8}}));
  }
  // A page that sends no shape: none stored, and the cut falls back to the hit rectangles.
  invoke("set_hit_mask", Json::parse(R"({"rects":[[0,0,20,20]],"scale":2,"origin":[0,0]})"));
  MutexLock lock(st.hit_mask_mu);
  // An absent shape is stored as none, which also clears the one left by the first call; keeping
  // the old shape would cut the window to an outdated drawing.
  EXPECT_EQ(st.hit_mask.shape, std::nullopt);
}

// The argument's "extra" key sits beside "save" and is ignored, so it must not reach the file.
// Object keys come out sorted at each level, which is why "b" and "a" change places on disk and in
// the loaded value.
TEST_F(CommandsTest, SaveAndLoadRoundTripThroughTheDataDirectory) {
  auto saved = invoke("save_game", Json::parse(R"({"save":{"b":1,"a":{"d":2.5,"c":[true,null]}},"extra":1})"));
  ASSERT_TRUE(saved.result->ok()) << saved.result->error();
  EXPECT_TRUE(saved.result->value().is_null());
  EXPECT_EQ(files.get("/data/app.sorvane.cafe/save.json"), R"({"a":{"c":[true,null],"d":2.5},"b":1})");
  auto loaded = invoke("load_game", Json::object());
  EXPECT_EQ(loaded.result->value().dump(), R"({"a":{"c":[true,null],"d":2.5},"b":1})");

  // Fails the last step of the save, after the ".tmp" file is written, and expects the system's
  // text to reach the page unchanged.
  files.failures["rename /data/app.sorvane.cafe/save.json.tmp"] = "No space left on device";
  auto failed = invoke("save_game", Json{{"save", Json::object()}});
  ASSERT_FALSE(failed.result->ok());
  EXPECT_EQ(failed.result->error(), "No space left on device");
}

// A damaged save is reported once; one that cannot be read fails the load;
// "set_aside_save" moves it to a corrupt copy and says where.
TEST_F(CommandsTest, UnusableSavesAreReportedAndSetAside) {
  const std::string dir = "/data/app.sorvane.cafe";
  files.put(dir + "/save.json", "garbage");
  EXPECT_TRUE(invoke("load_game", Json::object()).result->value().is_null());
  // The damaged load answered null, just like a missing save, so this notice is how the page
  // learns that there was one and where it was kept.
  EXPECT_EQ(invoke("take_save_notice", Json::object()).result->value(),
            (Json{{"keptAs", "save.corrupt.json"}, {"folder", dir}}));
  // Taking the notice clears it, so the page shows it once.
  EXPECT_TRUE(invoke("take_save_notice", Json::object()).result->value().is_null());

  files.put(dir + "/save.json", R"({"n":1})");
  // This save is intact but cannot be read. The load must be rejected rather than answer null, or
  // the page would take it for a fresh start.
  files.failures["read " + dir + "/save.json"] = "Permission denied";
  auto failed = invoke("load_game", Json::object());
  ASSERT_FALSE(failed.result->ok());
  EXPECT_EQ(failed.result->error(), "Permission denied");
  // The read failure is still armed, so this succeeds only if the file is moved without being
  // read.
  auto kept = invoke("set_aside_save", Json::object());
  ASSERT_TRUE(kept.result->ok()) << kept.result->error();
  // The name save.corrupt.json is already taken by the damaged save, so the next copy gets the
  // number 1 and the earlier one is kept.
  EXPECT_EQ(kept.result->value(), (Json{{"keptAs", "save.corrupt.1.json"}, {"folder", dir}}));
  EXPECT_EQ(files.get(dir + "/save.corrupt.1.json"), R"({"n":1})");
  // With the save moved away there is nothing left to set aside, and that is answered with null,
  // not with an error.
  EXPECT_TRUE(invoke("set_aside_save", Json::object()).result->value().is_null());
}

TEST_F(CommandsTest, StartWithOsAndLinksReachTheShell) {
  // Enabling refuses an executable that does not exist, so the fake's path needs a file behind it.
  files.put(shell.exe_path, "elf");
  ASSERT_TRUE(invoke("set_start_with_os", Json{{"enabled", true}}).result->ok());
  EXPECT_TRUE(files.get("/config/autostart/app.sorvane.cafe.desktop"));
  ASSERT_TRUE(invoke("set_start_with_os", Json{{"enabled", false}}).result->ok());
  EXPECT_FALSE(files.get("/config/autostart/app.sorvane.cafe.desktop"));

  // The link is opened in its normalized form: the spaces around it are gone and the host is in
  // lower case.
  ASSERT_TRUE(invoke("open_external", Json{{"url", " https://Discord.gg/x "}}).result->ok());
  EXPECT_EQ(shell.opened_urls, std::vector<std::string>{"https://discord.gg/x"});
}

TEST_F(CommandsTest, StateAndWindowMustExist) {
  FakeShell bare_shell;
  MemoryFiles bare_files;
  App bare(bare_shell, bare_files);  // before set-up registered AppState
  std::optional<Result<Json>> got;
  // The callback may capture a local by reference because this command answers before
  // handle_invoke returns.
  EXPECT_TRUE(handle_invoke(bare, "set_tracking", Json{{"enabled", "x"}}, [&](const Result<Json>& r) { got = r; }));
  ASSERT_TRUE(got && !got->ok());
  // The state comes first in the table, so the bad "enabled" is never read.
  EXPECT_EQ(got->error(),
            "state not managed for field `state` on command `set_tracking`: register AppState with manage() during "
            "set-up");
  // Commands without state still work.
  got.reset();
  EXPECT_TRUE(handle_invoke(bare, "steam_available", Json::object(), [&](const Result<Json>& r) { got = r; }));
  EXPECT_EQ(got->value(), Json(false));

  shell.window_exists = false;
  // The width is out of range too, yet the answer is about the window: it is looked up before the
  // arguments are decoded.
  auto answer = invoke("fit_window", Json{{"width", -1}});
  ASSERT_FALSE(answer.result->ok());
  EXPECT_EQ(answer.result->error(), "the webview that called command `fit_window` is not in a window");
}

// The folder part of the page's name is dropped, so "../" cannot lead out of the Pictures folder.
// A name already in use gets " (1)" before its extension, and the answer is the full path that was
// really written.
TEST_F(CommandsTest, SavePictureWritesIntoPicturesFromItsTask) {
  const std::string png = "iVBORw0KGgpIRUxMTw==";  // the PNG signature and "HELLO"
  shell.pictures_directory = "/home/u/Pictures";
  invoke("save_picture", Json{{"name", "../sorvane-receipt-2026-01-05.png"}, {"data", png}});
  // The answer comes from a task, so the value returned by invoke() is ignored and the live one is
  // read once the queue has run.
  auto first = after_tasks();
  ASSERT_TRUE(first.result && first.result->ok()) << first.result->error();
  EXPECT_EQ(first.result->value(), "/home/u/Pictures/sorvane-receipt-2026-01-05.png");
  // 13 bytes: the eight of the PNG signature and the five of "HELLO".
  EXPECT_EQ(files.get("/home/u/Pictures/sorvane-receipt-2026-01-05.png"), std::string("\x89PNG\r\n\x1a\nHELLO", 13));
  invoke("save_picture", Json{{"name", "sorvane-receipt-2026-01-05.png"}, {"data", png}});
  EXPECT_EQ(after_tasks().result->value(), "/home/u/Pictures/sorvane-receipt-2026-01-05 (1).png");

  // Well-formed text for the argument, but the bytes in it lack the PNG signature, so the refusal
  // comes from the command's body and not from the decoder.
  invoke("save_picture", Json{{"name", "x.png"}, {"data", "SGVsbG8="}});
  EXPECT_EQ(after_tasks().result->error(), "picture is not a PNG");
  invoke("save_picture", Json{{"name", "x.png"}, {"data", 5}});
  EXPECT_EQ(after_tasks().result->error(),
            "invalid args `data` for command `save_picture`: invalid type: integer `5`, expected a string");
  // Both arguments are good again, so the call gets as far as the folder lookup and its error is
  // passed on as it stands.
  shell.failures["pictures_dir"] = "unknown path: HOME is not set";
  invoke("save_picture", Json{{"name", "x.png"}, {"data", png}});
  EXPECT_EQ(after_tasks().result->error(), "unknown path: HOME is not set");
}

// Text files follow the same numbering as pictures. The file already there holds something the
// user may need, so a second save on the same day must add a copy and never overwrite.
TEST_F(CommandsTest, SaveTextKeepsEveryCopyInDownloads) {
  shell.downloads_directory = "/home/u";
  files.put("/home/u/sorvane-cafe-2026-12-15.txt", "kept before a new café");
  invoke("save_text", Json{{"name", "sorvane-cafe-2026-12-15.txt"}, {"text", "NEW CODE"}});
  auto saved = after_tasks();
  ASSERT_TRUE(saved.result && saved.result->ok()) << saved.result->error();
  EXPECT_EQ(saved.result->value(), "/home/u/sorvane-cafe-2026-12-15 (1).txt");
  // Checks the old content as well as the new path, since the answer alone would not show an
  // overwrite.
  EXPECT_EQ(files.get("/home/u/sorvane-cafe-2026-12-15.txt"), "kept before a new café");
  EXPECT_EQ(files.get("/home/u/sorvane-cafe-2026-12-15 (1).txt"), "NEW CODE");
  shell.failures["downloads_dir"] = "unknown path: HOME is not set";
  invoke("save_text", Json{{"name", "x.txt"}, {"text", "x"}});
  EXPECT_EQ(after_tasks().result->error(), "unknown path: HOME is not set");
}

TEST_F(CommandsTest, UpdateCommandsAnswerFromTheirTask) {
  auto check = invoke("check_update", Json::object());
  EXPECT_TRUE(check.handled);
  EXPECT_FALSE(check.result);  // not before the task ran
  // The command queued exactly one task and did not do its work inside the call.
  EXPECT_EQ(shell.tasks.size(), 1u);
  // The variable check is a copy taken before the task ran and stays without a result, so the
  // finished answer is read through after_tasks().
  auto done = after_tasks();
  ASSERT_TRUE(done.result && done.result->ok());
  // Without a running updater the check answers the start status, key order kept.
  EXPECT_EQ(page_json_text(done.result->value()),
            R"({"state":"idle","current":")" + std::string(kAppVersion) + R"("})");

  // Applying is not an error when there is no update: it answers false, again from a task.
  invoke("apply_update", Json::object());
  EXPECT_EQ(after_tasks().result->value(), Json(false));  // nothing downloaded

  // Unlike the two commands before it, the status is answered at once, so its result is read
  // without running tasks. It matches the check's answer, as neither call changed the updater's
  // state.
  auto status = invoke("update_status", Json::object());
  EXPECT_EQ(page_json_text(status.result->value()),
            R"({"state":"idle","current":")" + std::string(kAppVersion) + R"("})");
}

}  // namespace
}  // namespace sorvane
