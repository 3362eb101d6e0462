#include "app/startup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pthread.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

#include "base/app_state.h"
#include "base/quit.h"
#include "platform/fake/fake_shell.h"
#include "updater/updater_state.h"

namespace sorvane {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A real temporary data folder: set-up reads window.json through Files.
class TempDir {
 public:
  TempDir() {
    path_ = std::filesystem::temp_directory_path() /
            ("sorvane-startup-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  std::string str() const { return path_.string(); }
  void write(const std::string& name, const std::string& text) const { std::ofstream(path_ / name) << text; }

 private:
  static inline int counter_ = 0;
  std::filesystem::path path_;
};

// Set-up with the thread starters recorded instead of run.
struct SetupScene {
  TempDir dir;
  FakeShell shell;
  App app{shell, posix_files()};
  std::vector<std::string> started;

  SetupScene() { shell.data_directory = dir.str(); }

  SetupStarters starters() {
    auto record = [this](const char* name) { return [this, name](App&) { started.emplace_back(name); }; };
    return SetupStarters{nullptr, record("clickthrough"), record("fullscreen"), record("activity"), record("updater")};
  }
  Status run() { return setup_app(app, starters()); }
};

TEST(SetupApp, WithoutWindowFileRegistersDefaultsAndStartsInOrder) {
  SetupScene s;
  ASSERT_TRUE(s.run());
  ASSERT_NE(s.app.try_state(), nullptr);
  AppState& st = s.app.state();
  EXPECT_EQ(st.data_dir, s.dir.str());
  {
    MutexLock lock(st.layout_mu);
    EXPECT_EQ(st.layout, WindowLayout{});
  }
  EXPECT_FALSE(s.shell.on_top);
  EXPECT_TRUE(s.shell.ignore_cursor);
  EXPECT_TRUE(s.shell.tray_created);
  EXPECT_THAT(s.started, ElementsAre("clickthrough", "fullscreen", "activity", "updater"));
  // The window flags are set before the tray is built.
  auto pos = [&](const std::string& name) {
    return std::find(s.shell.calls.begin(), s.shell.calls.end(), name) - s.shell.calls.begin();
  };
  EXPECT_LT(pos("set_always_on_top"), pos("set_ignore_cursor_events"));
  EXPECT_FALSE(s.shell.visible);  // nothing shows before the first fit
}

TEST(SetupApp, StoredOnTopHoldsFromSetUp) {
  SetupScene s;
  s.dir.write("window.json",
              R"({"monitorId": "screen", "edge": "top", "x": 5, "y": 6, "scale": 3, "locked": true, "onTop": true})");
  ASSERT_TRUE(s.run());
  EXPECT_TRUE(s.shell.on_top);
  MutexLock lock(s.app.state().layout_mu);
  EXPECT_TRUE(s.app.state().layout.on_top);
  EXPECT_TRUE(s.app.state().layout.locked);
}

TEST(SetupApp, DataFolderFailureIsTheHookErrorAndCreatesNothing) {
  SetupScene s;
  s.shell.failures["data_dir"] = "unknown path: neither XDG_DATA_HOME nor HOME is set";
  auto result = s.run();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "unknown path: neither XDG_DATA_HOME nor HOME is set");
  EXPECT_EQ(s.app.try_state(), nullptr);
  EXPECT_FALSE(s.shell.tray_created);
  EXPECT_TRUE(s.started.empty());
}

TEST(SetupApp, TrayFailureKeepsStateButStartsNoThreadAndNoUpdater) {
  SetupScene s;
  s.shell.failures["create_tray"] = "no tray";
  auto result = s.run();
  ASSERT_FALSE(result);
  EXPECT_THAT(result.error(), HasSubstr("no tray"));
  EXPECT_NE(s.app.try_state(), nullptr);
  EXPECT_TRUE(s.started.empty());
}

TEST(SetupApp, MissingWindowSkipsTheFlags) {
  SetupScene s;
  s.shell.window_exists = false;
  ASSERT_TRUE(s.run());
  EXPECT_FALSE(s.shell.ignore_cursor);
  EXPECT_EQ(std::count(s.shell.calls.begin(), s.shell.calls.end(), "set_always_on_top"), 0);
}

TEST(SecondInstance, ShowsAFittedCafeHiddenFromTheTray) {
  SetupScene s;
  ASSERT_TRUE(s.run());
  s.app.state().fitted.exchange(true);
  s.app.state().hidden_by_user.exchange(true);
  on_second_instance(s.app, {"--whatever"}, "/");
  EXPECT_FALSE(s.app.state().hidden_by_user.load());
  EXPECT_TRUE(s.shell.visible);
  EXPECT_TRUE(s.shell.focused);
  EXPECT_EQ(s.shell.tray_item("toggle")->text, "Hide café");
}

// A launch while the café quits is not told the café showed itself: it
// waits for this one to go and starts in its place.
TEST(SecondInstance, AQuittingCafeLeavesTheLaunchToStart) {
  SetupScene s;
  ASSERT_TRUE(s.run());
  s.app.state().fitted.exchange(true);
  s.app.state().hidden_by_user.exchange(true);
  s.app.quit_watch().quitting.store(true);  // asked to quit, the page's last save pending
  EXPECT_FALSE(make_shell_handlers(s.app).second_instance());
  EXPECT_FALSE(s.shell.visible);
  s.app.quit_watch().quitting.store(false);
  EXPECT_TRUE(make_shell_handlers(s.app).second_instance());
  EXPECT_TRUE(s.shell.visible);
}

TEST(SecondInstance, LeavesAnUnfittedWindowInvisible) {
  SetupScene s;
  ASSERT_TRUE(s.run());
  make_shell_handlers(s.app).second_instance();
  EXPECT_FALSE(s.shell.visible);
}

// A second launch in the first seconds of a start knocks before set-up has
// registered the state; it once threw there and was lost. It is held and
// shown once set-up is done.
TEST(SecondInstance, AKnockBeforeSetUpIsShownWhenSetUpIsDone) {
  SetupScene s;
  auto handlers = make_shell_handlers(s.app);
  EXPECT_NO_THROW(handlers.second_instance());
  EXPECT_FALSE(s.shell.focused);
  ASSERT_TRUE(s.run());
  EXPECT_TRUE(s.shell.focused);
  EXPECT_EQ(s.shell.tray_item("toggle")->text, "Hide café");
  // Shown once the page fits it: nothing hides it.
  EXPECT_FALSE(s.app.state().hidden_by_user.load());

  SetupScene quiet;
  ASSERT_TRUE(quiet.run());
  EXPECT_FALSE(quiet.shell.focused);
}

TEST(BuildContext, RunsOnItsOwnThreadWithAnEightMebibyteStack) {
  std::thread::id caller = std::this_thread::get_id();
  std::thread::id builder;
  size_t stack = 0;
  auto context = build_context_on_thread([&] {
    builder = std::this_thread::get_id();
    pthread_attr_t attr;
    pthread_getattr_np(pthread_self(), &attr);
    pthread_attr_getstacksize(&attr, &stack);
    pthread_attr_destroy(&attr);
    AppContext c;
    c.identifier = "app.sorvane.cafe";
    return c;
  });
  ASSERT_TRUE(context);
  EXPECT_EQ(context->identifier, "app.sorvane.cafe");
  EXPECT_NE(builder, caller);
  EXPECT_GE(stack, kContextStackBytes);
}

TEST(BuildContext, AFailureWhileBuildingIsOneLine) {
  auto context = build_context_on_thread([]() -> AppContext { throw std::runtime_error("asset table damaged"); });
  ASSERT_FALSE(context);
  EXPECT_EQ(context.error(), "[sorvane] the compiled-in context failed while it was being built: asset table damaged");
}

TEST(RunApp, BuildFailureIsFatalWithItsText) {
  FakeShell shell;
  bool ran = false;
  ShellRunner runner{[](const AppContext&, const ShellHandlers&) -> Status { return fail("no display"); },
                     [&] {
                       ran = true;
                       return 0;
                     }};
  ::testing::internal::CaptureStderr();
  int code = run_app(shell, posix_files(), runner);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, kFatalExitCode);
  EXPECT_EQ(shell.exit_code, kFatalExitCode);
  EXPECT_EQ(err, "error while running Sorvane: no display\n");
  EXPECT_FALSE(ran);
}

TEST(RunApp, HandsTheShellTheContextAndTheCommandHandler) {
  FakeShell shell;
  AppContext seen;
  ShellHandlers handlers;
  ShellRunner runner{[&](const AppContext& context, ShellHandlers h) -> Status {
                       seen = context;
                       handlers = std::move(h);
                       return {};
                     },
                     [&] {
                       // Commands work from the loop on; names outside the table are not taken.
                       Json answer;
                       EXPECT_TRUE(handlers.invoke("steam_available", Json::object(),
                                                   [&](Result<Json> r) { answer = r.ok() ? *r : Json("error"); }));
                       EXPECT_EQ(answer, Json(false));
                       EXPECT_FALSE(handlers.invoke("no_such_command", Json::object(), [](const Result<Json>&) {}));
                       return 7;
                     }};
  EXPECT_EQ(run_app(shell, posix_files(), runner), 7);
  EXPECT_EQ(seen.identifier, "app.sorvane.cafe");
  EXPECT_EQ(seen.window.label, "overlay");
  EXPECT_TRUE(handlers.setup && handlers.window_event && handlers.tray_event && handlers.second_instance &&
              handlers.quit_requested);
}

// The quit path: the page is asked to hide, and the exit waits for its save.
struct QuitScene : SetupScene {
  ShellHandlers handlers = make_shell_handlers(app);
  QuitScene() { EXPECT_TRUE(run()); }

  void page_saves(int beans = 3) {
    handlers.invoke("save_game", Json{{"save", Json{{"beans", beans}}}}, [](const Result<Json>&) {});
  }
  int saved_beans() const {
    std::ifstream in(dir.str() + "/save.json");
    return Json::parse(in).at("beans").get<int>();
  }
  // Runs each step once the quit's wait has lasted its time.
  void meanwhile(std::vector<std::pair<int64_t, std::function<void()>>> steps) {
    shell.after_sleep = [steps = std::move(steps), next = size_t{0}](int64_t now) mutable {
      while (next < steps.size() && steps[next].first <= now) steps[next++].second();
    };
  }
  int64_t slept() const {
    int64_t total = 0;
    for (int64_t ms : shell.sleeps) total += ms;
    return total;
  }
};

// A page that says nothing when it hides (the fake's default, as an older
// page): the quit waits for a save after the hide, or some quiet.
TEST(QuitAfterPageSave, WaitsAtMostEightHundredMillisecondsForASave) {
  QuitScene q;
  q.handlers.quit_requested();
  EXPECT_THAT(q.shell.calls, ::testing::Contains("hide_page"));
  EXPECT_FALSE(q.shell.exit_code);  // the wait runs on a task
  q.shell.run_tasks();
  EXPECT_EQ(q.shell.exit_code, 0);
  EXPECT_EQ(q.slept(), kPageSaveWaitMs);
  EXPECT_TRUE(q.app.state().quitting.load());
}

TEST(QuitAfterPageSave, ExitsAsSoonAsThePageSaved) {
  QuitScene q;
  WindowEvent close{WindowEvent::Kind::kCloseRequested, {}, 1.0};
  q.handlers.window_event("overlay", close);
  q.page_saves();
  q.shell.run_tasks();
  EXPECT_EQ(q.shell.exit_code, 0);
  EXPECT_EQ(q.slept(), 0);
  EXPECT_TRUE(std::filesystem::exists(q.dir.str() + "/save.json"));
}

TEST(QuitAfterPageSave, SavesBeforeTheQuitDoNotCount) {
  QuitScene q;
  q.page_saves();
  q.handlers.quit_requested();
  q.shell.run_tasks();
  EXPECT_EQ(q.slept(), kPageSaveWaitMs);
}

// The page writes one save at a time: a save already on its way when the
// quit begins is answered first, and only then does the page send the café
// as it was when it hid. The wait lasts until that one is written.
TEST(QuitAfterPageSave, WaitsPastASaveSentBeforeTheHideForTheOneSentAfter) {
  QuitScene q;
  q.shell.hide_held = true;
  q.meanwhile({
      {50, [&] { q.page_saves(1); }},                       // on its way before the quit
      {60, [&] { q.shell.held_hide(PageHide::kNoWord); }},  // the page has hidden, saying nothing
      {300, [&] { q.page_saves(2); }},                      // its last café, sent after that
      {5000, [&] { q.page_saves(3); }},                     // never reached
  });
  q.handlers.quit_requested();
  q.shell.run_tasks();
  EXPECT_EQ(q.shell.exit_code, 0);
  EXPECT_EQ(q.saved_beans(), 2);
  EXPECT_EQ(q.slept(), 300);
}

// A save of several MB takes its time: the wait holds while one is written,
// however long past the quiet time, and ends when it is done.
TEST(QuitAfterPageSave, HoldsWhileASaveIsBeingWrittenWithinTheLimit) {
  QuitScene q;
  std::optional<SaveInProgress> long_save;
  q.meanwhile({
      {700, [&] { long_save.emplace(q.app); }},
      {3000, [&] { long_save.reset(); }},
  });
  q.handlers.quit_requested();
  q.shell.run_tasks();
  EXPECT_EQ(q.slept(), 3000);

  QuitScene stuck;
  std::optional<SaveInProgress> endless;
  stuck.meanwhile({{100, [&] { endless.emplace(stuck.app); }}});
  stuck.handlers.quit_requested();
  stuck.shell.run_tasks();
  EXPECT_EQ(stuck.shell.exit_code, 0);
  EXPECT_EQ(stuck.slept(), kQuitWaitLimitMs);
}

// A page that answers its hide is taken at its word: at once when it had
// nothing to save, and however late its last save lands within the limit
// (a busy page, a café of several MB), never on a guess of quiet.
TEST(QuitAfterPageSave, EndsWhenThePageSaysItsLastSaveIsWritten) {
  QuitScene nothing;
  nothing.shell.hide_answer = PageHide::kLastSaveWritten;
  nothing.handlers.quit_requested();
  nothing.shell.run_tasks();
  EXPECT_EQ(nothing.shell.exit_code, 0);
  EXPECT_EQ(nothing.slept(), 0);

  QuitScene late;
  late.page_saves(1);
  late.shell.hide_held = true;
  late.meanwhile({
      {3000, [&] { late.page_saves(2); }},  // the café as it was at the hide, 3 s on
      {3000, [&] { late.shell.held_hide(PageHide::kLastSaveWritten); }},
      {5000, [&] { late.page_saves(3); }},  // never reached
  });
  late.handlers.quit_requested();
  late.shell.run_tasks();
  EXPECT_EQ(late.shell.exit_code, 0);
  EXPECT_EQ(late.saved_beans(), 2);
  EXPECT_EQ(late.slept(), 3000);
}

// A save still being written when the page answers (one sent straight to
// the host, not by the page's own scheduler) still holds the exit.
TEST(QuitAfterPageSave, AnAnswerWaitsForASaveStillBeingWritten) {
  QuitScene q;
  std::optional<SaveInProgress> long_save;
  q.shell.hide_held = true;
  q.meanwhile({
      {100, [&] { long_save.emplace(q.app); }},
      {200, [&] { q.shell.held_hide(PageHide::kLastSaveWritten); }},
      {2500, [&] { long_save.reset(); }},
  });
  q.handlers.quit_requested();
  q.shell.run_tasks();
  EXPECT_EQ(q.slept(), 2500);
}

// A page that never runs its hide path (hung, or gone) does not hold the quit for good.
TEST(QuitAfterPageSave, APageThatNeverHidesEndsAtTheLimit) {
  QuitScene q;
  q.shell.hide_held = true;
  q.handlers.quit_requested();
  q.shell.run_tasks();
  EXPECT_EQ(q.shell.exit_code, 0);
  EXPECT_EQ(q.slept(), kQuitWaitLimitMs);
}

TEST(QuitAfterPageSave, ASecondRequestWhileQuittingDoesNothing) {
  QuitScene q;
  q.handlers.quit_requested();
  quit_after_page_save(q.app);
  EXPECT_EQ(std::count(q.shell.calls.begin(), q.shell.calls.end(), "hide_page"), 1);
  EXPECT_EQ(q.shell.tasks.size(), 1u);
}

}  // namespace
}  // namespace sorvane
