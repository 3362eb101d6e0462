#include "platform/page_calls.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/commands.h"
#include "base/app_state.h"
#include "context/context.h"
#include "platform/fake/fake_shell.h"
#include "platform/fake/memory_files.h"
#include "platform/json_limits.h"

namespace sorvane {
namespace {

constexpr char kPage[] = "sorvane://localhost/index.html";

// The core bridge over the real command table on FakeShell, plus two
// commands of the test's own: one that throws and one that drops its call.
class PageCallsTest : public ::testing::Test {
 protected:
  PageCallsTest()
      : app(shell, files),
        calls(
            "overlay",
            [this](std::string_view command, const Json& args, Resolver resolve) {
              if (command == "test_throw") throw std::runtime_error("the disk went away");
              if (command == "test_drop") return true;  // resolver dropped unanswered
              return handle_invoke(app, command, args, std::move(resolve));
            },
            shell_grant(default_capability())) {
    app.manage(std::make_unique<AppState>("/data/app.sorvane.cafe", WindowLayout{}));
  }

  // Every answer the page got for one call, parsed.
  std::vector<Json> call(std::string_view uri, std::optional<std::string> message) {
    auto answers = std::make_shared<std::vector<Json>>();
    calls.handle(uri, std::move(message),
                 [answers](const std::string& text) { answers->push_back(Json::parse(text)); });
    shell.run_tasks();
    return *answers;
  }
  static Json error(std::string_view text) { return Json{{"ok", false}, {"error", text}}; }
  static Json value(const Json& v) { return Json{{"ok", true}, {"value", v}}; }

  FakeShell shell;
  testing::MemoryFiles files;
  App app;
  PageCalls calls;
};

TEST_F(PageCallsTest, EachCallIsAnsweredOnceWithTheRightText) {
  const std::string bad_event = "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.";
  struct Row {
    const char* name;
    std::string uri;
    std::optional<std::string> message;
    Json want;
  };
  const Row rows[] = {
      {"foreign origin", "https://example.com/", R"({"command":"load_game"})",
       error("calls to the host are accepted only from the app's own pages")},
      {"blob of our own origin is no page", "blob:sorvane://localhost/x", R"({"command":"load_game"})",
       error("calls to the host are accepted only from the app's own pages")},
      {"not a string", kPage, std::nullopt, error("malformed call")},
      {"not JSON", kPage, "{command", error("malformed call")},
      {"no command", kPage, R"({"args":{}})", error("malformed call")},
      {"command not a string", kPage, R"({"command":7})", error("malformed call")},
      {"bad event name", kPage, R"({"command":"shell.event.listen","args":{"event":"a b","handler":1}})",
       error(bad_event)},
      {"event name missing", kPage, R"({"command":"shell.event.listen","args":{}})", error(bad_event)},
      {"throwing command", kPage, R"({"command":"test_throw"})", error("the disk went away")},
      {"unknown command", kPage, R"({"command":"format_disk","args":{}})", error("Command format_disk not found")},
      {"dropped answer", kPage, R"({"command":"test_drop"})", error("the command ended without an answer")},
      {"a real command", kPage, R"({"command":"load_game"})", value(nullptr)},
      {"args default to an object", kPage, R"({"command":"set_tracking"})",
       error("invalid args `enabled` for command `set_tracking`: command set_tracking missing required key enabled")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(call(row.uri, row.message), std::vector<Json>{row.want});
    ::testing::internal::GetCapturedStderr();
  }
}

TEST_F(PageCallsTest, ListenAndUnlistenCountSubscriptionsOfTheCurrentPage) {
  auto listen = [&](const char* command, const char* event) {
    return call(kPage, Json{{"command", command}, {"args", {{"event", event}, {"handler", 1}}}}.dump());
  };
  EXPECT_FALSE(calls.listening("tray://lock"));
  EXPECT_EQ(listen("shell.event.listen", "tray://lock"), std::vector<Json>{value(nullptr)});
  EXPECT_EQ(listen("shell.event.listen", "tray://lock"), std::vector<Json>{value(nullptr)});
  EXPECT_EQ(listen("shell.event.unlisten", "tray://lock"), std::vector<Json>{value(nullptr)});
  EXPECT_TRUE(calls.listening("tray://lock"));  // one subscription left
  EXPECT_EQ(listen("shell.event.unlisten", "tray://lock"), std::vector<Json>{value(nullptr)});
  EXPECT_FALSE(calls.listening("tray://lock"));

  listen("shell.event.listen", "window://scale-changed");
  calls.page_changed();  // a reload forgets the old page's subscriptions
  EXPECT_FALSE(calls.listening("window://scale-changed"));
}

TEST_F(PageCallsTest, AMessageNestedTooDeepIsRefusedBeforeAnyCopy) {
  const int levels = 80000;
  std::string deep =
      R"({"command":"save_game","args":{"save":)" + std::string(levels, '[') + std::string(levels, ']') + "}}";
  EXPECT_EQ(call(kPage, deep), std::vector<Json>{error("malformed call: " + too_deep_text())});
  EXPECT_TRUE(files.written.empty());

  // As deep as the limit allows still reaches the command.
  std::string fits = R"({"command":"save_game","args":{"save":{"a":)" + std::string(kMaxJsonDepth - 4, '[') +
                     std::string(kMaxJsonDepth - 4, ']') + "}}}";
  EXPECT_EQ(call(kPage, fits), std::vector<Json>{value(nullptr)});
}

// A call larger than any the page makes is refused before it is parsed; one
// just under the limit still parses. An argument that is refused is named,
// not echoed whole: a 100 MB text once came back in full in the error.
TEST_F(PageCallsTest, OversizedCallsAreRefusedUnreadAndHugeArgumentsAreNotEchoed) {
  std::string head = R"({"command":"set_tracking","args":{"enabled":")";
  std::string tail = R"("}})";
  std::string over(kMaxCallBytes + 1 - head.size() - tail.size(), 'x');
  auto answers = call(kPage, head + over + tail);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0], error("malformed call: at least " + std::to_string(kMaxCallBytes + 1) +
                              " bytes, more than the " + std::to_string(kMaxCallBytes) + " a call may carry"));

  std::string under(kMaxCallBytes - head.size() - tail.size(), 'x');
  answers = call(kPage, head + under + tail);
  ASSERT_EQ(answers.size(), 1u);
  std::string text = answers[0]["error"].get<std::string>();
  EXPECT_LT(text.size(), 300u);
  EXPECT_EQ(text, "invalid args `enabled` for command `set_tracking`: invalid type: string \"" + std::string(64, 'x') +
                      "\" (first 64 of " + std::to_string(under.size()) + " bytes), expected a boolean");
}

TEST(PageNavigationTest, OnlyOwnPagesTheirBlobsAndInlineFrames) {
  struct Row {
    const char* uri;
    bool allowed;
  };
  const Row rows[] = {
      {"sorvane://localhost/index.html", true},
      {"blob:sorvane://localhost/1234", true},
      {"about:srcdoc", true},
      {"about:blank", false},
      {"https://example.com/", false},
      {"file:///etc/passwd", false},
      {"data:text/html,hi", false},
      {"sorvane://localhost.evil/", false},
      {"blob:https://example.com/1", false},
      {"", false},
  };
  for (const Row& row : rows) EXPECT_EQ(navigation_allowed(row.uri), row.allowed) << row.uri;
}

}  // namespace
}  // namespace sorvane

namespace sorvane {
namespace {

// Calls with lanes the test runs by hand: the worker's tasks and the main
// thread's later tasks queue up until the test runs them.
class PageCallLanesTest : public ::testing::Test {
 protected:
  PageCallLanesTest()
      : app(shell, files),
        calls(
            "overlay",
            [this](std::string_view command, const Json& args, Resolver resolve) {
              ran.push_back(std::string(command) + (running_worker ? " on the worker" : " on main"));
              return handle_invoke(app, command, args, std::move(resolve));
            },
            shell_grant(default_capability()),
            CallLanes{[this](std::function<void()> task) { worker.push_back(std::move(task)); },
                      [this](std::function<void()> task) { later.push_back(std::move(task)); }, runs_off_main}) {
    app.manage(std::make_unique<AppState>("/data/app.sorvane.cafe", WindowLayout{}));
  }

  // Written as the page writes it: the command's name first.
  void send(const Json& call) {
    std::string text = "{\"command\":" + call["command"].dump();
    if (call.contains("args")) text += ",\"args\":" + call["args"].dump();
    calls.handle(kPage, text + "}", [this](const std::string& text) { answers.push_back(Json::parse(text)); });
  }
  static void drain(std::vector<std::function<void()>>& queue) {
    while (!queue.empty()) {
      auto task = std::move(queue.front());
      queue.erase(queue.begin());
      task();
    }
  }
  void run_worker() {
    running_worker = true;
    drain(worker);
    running_worker = false;
  }

  FakeShell shell;
  testing::MemoryFiles files;
  App app;
  std::vector<std::function<void()>> worker, later;
  bool running_worker = false;
  std::vector<std::string> ran;
  std::vector<Json> answers;
  PageCalls calls;
};

// A save of several MB once held the main loop while it was parsed and
// written. The save store's calls run on the worker in the order sent, so a
// load after a save reads it; the other calls are answered on the main
// thread meanwhile, and a long one of them is only decoded on the worker.
TEST_F(PageCallLanesTest, TheSaveStoreRunsOnTheWorkerInOrderWhileMainAnswers) {
  const Json big_save = Json{{"save", {{"notes", std::string(2 * kDecodeOffMainBytes, 'n')}}}};
  send(Json{{"command", "save_game"}, {"args", big_save}});
  send(Json{{"command", "load_game"}});
  send(Json{{"command", "set_tracking"}, {"args", {{"enabled", true}}}});
  EXPECT_EQ(answers, std::vector<Json>{Json({{"ok", true}, {"value", nullptr}})});  // tracking, at once
  EXPECT_TRUE(files.written.empty());
  EXPECT_EQ(worker.size(), 2u);

  run_worker();
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(answers[1], Json({{"ok", true}, {"value", nullptr}}));
  EXPECT_EQ(answers[2], Json({{"ok", true}, {"value", big_save["save"]}}));
  EXPECT_EQ(ran,
            (std::vector<std::string>{"set_tracking on main", "save_game on the worker", "load_game on the worker"}));

  // Long, but not the save store's: decoded on the worker, run on main.
  answers.clear();
  ran.clear();
  send(Json{{"command", "set_tracking"}, {"args", {{"enabled", std::string(kDecodeOffMainBytes, 'x')}}}});
  run_worker();
  EXPECT_TRUE(answers.empty());
  drain(later);
  EXPECT_EQ(ran, std::vector<std::string>{"set_tracking on main"});
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_FALSE(answers[0]["ok"].get<bool>());
}

// A long call bound for the main thread is decoded on the worker; a shorter
// one sent after it still runs after it, so the newer hit mask (here the
// newer tracking flag) is the one that holds.
TEST_F(PageCallLanesTest, MainThreadCallsRunInTheOrderSentWhateverTheirLength) {
  Json padded = {{"enabled", true}, {"pad", std::string(kDecodeOffMainBytes, 'p')}};
  send(Json{{"command", "set_tracking"}, {"args", padded}});
  send(Json{{"command", "set_tracking"}, {"args", {{"enabled", false}}}});
  send(Json{{"command", "update_pending"}});
  EXPECT_TRUE(ran.empty()) << "nothing overtakes the long call";
  run_worker();
  drain(later);
  send(Json{{"command", "set_tracking"}, {"args", {{"enabled", true}}}});  // nothing ahead: at once
  EXPECT_EQ(ran, (std::vector<std::string>{"set_tracking on main", "set_tracking on main", "update_pending on main",
                                           "set_tracking on main"}));
  EXPECT_EQ(answers.size(), 4u);

  // Two long ones around a short one, the second decoded first.
  ran.clear();
  Json off = {{"enabled", false}, {"pad", std::string(kDecodeOffMainBytes, 'p')}};
  send(Json{{"command", "set_tracking"}, {"args", padded}});
  send(Json{{"command", "set_tracking"}, {"args", {{"enabled", false}}}});
  send(Json{{"command", "set_tracking"}, {"args", off}});
  run_worker();
  std::reverse(later.begin(), later.end());
  drain(later);
  EXPECT_EQ(ran.size(), 3u);
  EXPECT_FALSE(app.state().tracking.load()) << "the last call sent holds";
  EXPECT_EQ(answers.size(), 7u);

  // A long call's lane comes from the name at its head; a second name after
  // its arguments cannot move it to the other lane.
  answers.clear();
  ran.clear();
  std::string pad(kDecodeOffMainBytes, 'p');
  calls.handle(kPage, R"({"command":"save_game","args":{"save":{"pad":")" + pad + R"("}},"command":"set_tracking"})",
               [this](const std::string& text) { answers.push_back(Json::parse(text)); });
  send(Json{{"command", "update_pending"}});
  EXPECT_EQ(ran, std::vector<std::string>{"update_pending on main"}) << "a save's lane holds nothing back";
  run_worker();
  drain(later);
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[1], Json({{"ok", false}, {"error", "malformed call"}}));
  EXPECT_EQ(ran.size(), 1u);
}

// Each command's lane is in its row of the command table: the save store's
// run on the worker, everything else (and any unknown name) on main.
TEST(CommandLanesTest, TheSaveStoreAloneRunsOffMain) {
  for (const char* name :
       {"save_game", "load_game", "take_save_notice", "set_aside_save", "load_backups", "keep_saves_aside"}) {
    EXPECT_TRUE(runs_off_main(name)) << name;
  }
  for (const char* name : {"set_hit_mask", "save_window_layout", "save_picture", "apply_update", "Save_game", ""}) {
    EXPECT_FALSE(runs_off_main(name)) << name;
  }
}

// An unknown command is named in part: a name of 100 KB once came back whole.
TEST_F(PageCallLanesTest, AnUnknownCommandsNameIsCut) {
  send(Json{{"command", std::string(size_t{100} * 1024, 'q')}});
  run_worker();
  drain(later);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0]["error"], "Command " + std::string(64, 'q') + "\u2026 (first 64 of 102400 bytes) not found");
}

}  // namespace
}  // namespace sorvane
