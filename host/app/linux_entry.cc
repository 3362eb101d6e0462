#include "app/linux_entry.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/files.h"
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
  LinuxShell shell(options);
  // An install whose trial was cut short leaves the untried program beside
  // this one: it is stopped and dropped, and said once (here and through the
  // update status). The untried program itself, started by nobody waiting
  // for it, runs the program at the install's target in its place.
  InstallHold install;
  std::string dropped = take_dropped_note();
  if (auto exe = shell.executable_path(); exe) {
    StartCheck found = settle_install(*exe, shell.taking_over(), install);
    if (!found.dropped.empty()) dropped = found.dropped;
    if (found.run_target) {
      std::string target = install_target(*exe);
      if (!dropped.empty()) setenv(kDroppedVariable, dropped.c_str(), 1);
      execv(target.c_str(), argv);
      std::fprintf(stderr, "[sorvane] cannot start %s: %s\n", target.c_str(), std::strerror(errno));
    }
  }
  if (!dropped.empty()) {
    starters.updater = [start = std::move(starters.updater), dropped](App& app) {
      start(app);
      report_dropped_update(app, dropped);
    };
  }
  ShellRunner runner{
      [&shell](const AppContext& context, ShellHandlers handlers) { return shell.build(context, std::move(handlers)); },
      [&shell] { return shell.run(); },
  };
  return run_app(shell, posix_files(), runner, std::move(starters));
}

}  // namespace sorvane
