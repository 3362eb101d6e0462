// The scene of the updater's flow tests: a fake shell that also logs the
// tray's check item, a built tray, AppState, and the updater managed over
// the loopback feed (no periodic thread).
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/commands.h"
#include "base/app_state.h"
#include "context/constants.h"
#include "loopback_feed.h"
#include "platform/fake/fake_shell.h"
#include "platform/page_json.h"
#include "updater/elf_check.h"
#include "updater/updater.h"
#include "updater/updater_state.h"
#include "window/tray.h"

namespace sorvane::testing {

// The running version, which every status carries as "current".
inline const std::string kCurrent{kAppVersion};

// `version` with its last part raised by `by`: the feed's newer releases are
// counted from the running one, so raising the version needs no test edit.
inline std::string later_version(int by, std::string_view version = kAppVersion) {
  const size_t dot = version.rfind('.');
  return std::string(version.substr(0, dot + 1)) + std::to_string(std::stoi(std::string(version.substr(dot + 1))) + by);
}
inline const std::string kNext = later_version(1);       // the release the feed offers
inline const std::string kAfterNext = later_version(2);  // and the one after it
// A status as the updater publishes it, with the running version.
inline std::string status_text(std::string state, std::optional<std::string> version = std::nullopt,
                               std::optional<std::string> reason = std::nullopt) {
  return write_update_status(
      UpdateStatus{std::move(state), kCurrent, std::move(version), std::nullopt, std::move(reason)});
}

class TrayLoggingShell : public FakeShell {
 public:
  std::vector<std::string> check_item;  // "text" then "enabled"/"disabled", in order
  // Runs after each sleep: a test's moment in the middle of a wait.
  std::function<void()> after_sleep;
  void sleep_ms(int64_t ms) override {
    FakeShell::sleep_ms(ms);
    if (after_sleep) after_sleep();
  }

 protected:
  Status set_tray_item_text_impl(size_t index, std::string_view text) override {
    if (tray_items[index].id == "check_update") check_item.emplace_back(text);
    return FakeShell::set_tray_item_text_impl(index, text);
  }
  Status set_tray_item_enabled_impl(size_t index, bool enabled) override {
    if (tray_items[index].id == "check_update") check_item.emplace_back(enabled ? "enabled" : "disabled");
    return FakeShell::set_tray_item_enabled_impl(index, enabled);
  }
};

// A program for this computer as small as it gets: this program's own ELF
// header, then the text.
inline std::string elf_program(std::string_view text) { return *read_own_header() + std::string(text); }

class UpdaterFixture : public ::testing::Test {
 protected:
  explicit UpdaterFixture(UpdaterConfig config = LoopbackFeed::shared().config())
      : feed(LoopbackFeed::shared()), app(shell, posix_files()) {
    feed.clear();
    // The running program, in a folder of its own that the updater may write.
    char tmpl[] = "/tmp/sorvane-exe-XXXXXX";
    exe_dir = mkdtemp(tmpl);
    shell.exe_path = exe_dir + "/sorvane";
    std::ofstream(shell.exe_path) << kOldProgram;
    chmod(shell.exe_path.c_str(), 0751);
    app.manage(std::make_unique<AppState>("/data/app.sorvane.cafe", WindowLayout{}));
    EXPECT_TRUE(build_tray(app));
    shell.calls.clear();
    up = &manage_updater(app, std::move(config));
  }
  ~UpdaterFixture() override { std::filesystem::remove_all(exe_dir); }

  static constexpr char kOldProgram[] = "old program";

  // The names in the program's folder, sorted.
  std::vector<std::string> files_in_exe_dir() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(exe_dir)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  // The texts of every "updater://status" so far.
  std::vector<std::string> statuses() const {
    std::vector<std::string> texts;
    for (const auto& e : shell.emitted) {
      if (e.event == "updater://status") texts.push_back(e.text);
    }
    return texts;
  }

  // Publishes `version` with this package, signed by our test key.
  void offer(const std::string& version, const std::string& package, Json package_route = Json::object()) {
    std::string path = feed.write_file("package-" + version, package);
    package_route["body_file"] = path;
    feed.route("/pkg", package_route);
    feed.route("/feed", Json{{"body", feed.release(version, feed.sign(path, version)).dump()}});
  }

  // Runs a command as the page would; the answer as the page's text.
  std::string invoke(std::string_view command, const Json& args = Json::object()) {
    std::optional<Result<Json>> answer;
    handle_invoke(app, command, args, [&](Result<Json> r) { answer = std::move(r); });
    if (!answer) shell.run_tasks();
    if (!answer) return "<no answer>";
    return answer->ok() ? page_json_text(answer->value()) : "!" + answer->error();
  }

  // Offers the next release and runs the check and its download to the end.
  void download_next(const std::string& package = elf_program(kNext)) {
    offer(kNext, package);
    check_for_update(app);
    shell.run_tasks();
  }

  LoopbackFeed& feed;
  std::string exe_dir;
  TrayLoggingShell shell;
  App app;
  UpdaterState* up = nullptr;
};

}  // namespace sorvane::testing
