#include "app/linux_entry.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/linux/linux_processes.h"
#include "platform/linux/linux_shell.h"
#include "updater/package_file.h"
#include "updater/updater_flow.h"

namespace sorvane {
namespace {

// Carries a dropped install's version into the program that runs in place
// of the dropped one, which says so through its status.
constexpr char kDroppedVariable[] = "SORVANE_DROPPED_UPDATE";

std::string take_dropped_note() {
  const char* value = std::getenv(kDroppedVariable);
  std::string version = value ? value : "";
  unsetenv(kDroppedVariable);
  return version;
}

}  // namespace

int linux_entry(int argc, char** argv, SetupStarters starters) {
  LinuxShellOptions options;
  // The one switch: end-to-end tests drive the window through WebKitWebDriver.
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--automation") options.automation = true;
  }
  // An install whose trial was cut short leaves the untried program beside
  // this one: it is stopped and dropped, and said once (here and through the
  // update status). The untried program itself, started by nobody waiting
  // for it, runs the program at the install's target in its place. A trial
  // that a clean end paused goes on: its new program runs again.
  InstallHold install;
  std::string dropped = take_dropped_note();
  std::optional<PausedTrial> resumed;
  std::optional<std::string> exe;
  Processes& os = linux_processes();
  // Settles the install on disk; execs the program that must run in this
  // one's place, if another must.
  auto settle = [&](bool taking_over) {
    StartCheck found = settle_install(os, *exe, taking_over, install);
    if (!found.dropped.empty()) dropped = found.dropped;
    resumed = found.resumed;
    if (!found.run_target && !found.run_next) return;
    std::string program = found.run_next ? next_path(*exe) : install_target(*exe);
    if (!dropped.empty()) setenv(kDroppedVariable, dropped.c_str(), 1);
    execv(program.c_str(), argv);
    std::fprintf(stderr, "[sorvane] cannot start %s: %s\n", program.c_str(), std::strerror(errno));
  };
  // The café holding the lock is hung (it says so, or answers nothing):
  // when it is a new program on trial, it is stopped, and the program
  // before it runs here.
  options.on_silent_instance = [&exe, &dropped, &os] {
    if (!exe) return false;
    std::string stopped = stop_hung_trial(os, *exe);
    if (!stopped.empty()) dropped = stopped;
    return !stopped.empty();
  };
  // A café that ended while this launch waited may have paused a trial
  // (its new program runs again, here) or left one cut short: settled
  // again, now that nobody holds it.
  bool taking_over = false;
  options.on_holder_gone = [&exe, &settle, &taking_over] {
    if (exe && !taking_over) settle(false);
  };
  LinuxShell shell(options);
  taking_over = shell.taking_over();
  if (auto path = shell.executable_path(); path) {
    exe = *path;
    settle(taking_over);
  }
  // A resumed trial is paused again by any clean end from here on, a quit
  // signal while the window is being built included.
  std::shared_ptr<TrialEnd> trial;
  starters.at_start = [&trial, &exe, resumed](App& app) {
    if (resumed && exe) trial = keep_trial_to_clean_exit(app, install_target(*exe), *resumed);
  };
  // Read once set-up starts the updater, after the shell's build has taken
  // the lock (and perhaps stopped a hung trial for it).
  starters.updater = [start = std::move(starters.updater), &dropped, &trial](App& app) {
    start(app);
    if (trial) watch_resumed_trial(app, trial);
    if (!dropped.empty()) report_dropped_update(app, dropped);
  };
  ShellRunner runner{
      [&shell](const AppContext& context, ShellHandlers handlers) { return shell.build(context, std::move(handlers)); },
      [&shell] { return shell.run(); },
  };
  return run_app(shell, posix_files(), runner, std::move(starters));
}

}  // namespace sorvane
