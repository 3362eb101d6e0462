// The host's entry: configuring the window shell, building the compiled-in
// context, the set-up hook that starts everything else, the second-instance
// callback and the quit path that lets the page write its last save.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/app.h"
#include "base/quit.h"
#include "context/context.h"

namespace sorvane {

// The two steps of the window shell that run_app drives once it has
// configured it: building the application from the compiled-in context (the
// single-instance guard, the web view, the "overlay" window) and running its
// event loop on the calling thread.
struct ShellRunner {
  std::function<Status(const AppContext& context, ShellHandlers handlers)> build;
  std::function<int()> run;
};

inline constexpr int kFatalExitCode = 101;
inline constexpr size_t kContextStackBytes = size_t{8} * 1024 * 1024;

// Runs build on a thread of its own with an 8 MiB stack and waits for it.
// The error is the one line the process writes before it exits with 101.
Result<AppContext> build_context_on_thread(const std::function<AppContext()>& build);

// What set-up starts once the tray stands, in this order; tests record them.
struct SetupStarters {
  // Not set-up's: runs first, as soon as the app exists and before the
  // window shell is built (what must hold from the process's start).
  std::function<void(App&)> at_start;
  std::function<void(App&)> clickthrough;  // spawn_clickthrough_poller
  std::function<void(App&)> fullscreen;    // spawn_fullscreen_detector
  std::function<void(App&)> activity;      // spawn_activity_sampler
  std::function<void(App&)> updater;       // start_updater
};
SetupStarters default_starters();

// The host's main function, on the process main thread. Returns only when
// the shell's loop returns or a fatal start-up error asked the shell to exit.
// Only the test build passes other starters (its updater's feed).
int run_app(Shell& shell, Files& files, const ShellRunner& runner, SetupStarters starters = default_starters());

// The handlers run_app hands the shell; they close over app.
ShellHandlers make_shell_handlers(App& app, SetupStarters starters = default_starters());

// The set-up hook: data directory, stored layout, AppState, window flags,
// tray, the three host threads and the updater.
Status setup_app(App& app, const SetupStarters& starters = default_starters());
// A second launch was refused: show the café again. False while the café
// quits: the launch is left to start once this one has gone.
bool on_second_instance(App& app, const std::vector<std::string>& args, const std::string& cwd);

}  // namespace sorvane
