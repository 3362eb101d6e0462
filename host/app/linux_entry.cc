#include "app/linux_entry.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/files.h"
#include "platform/linux/linux_shell.h"
#include "updater/package_file.h"

namespace sorvane {

int linux_entry(int argc, char** argv, SetupStarters starters) {
  LinuxShellOptions options;
  // The one switch: end-to-end tests drive the window through WebKitWebDriver.
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--automation") options.automation = true;
  }
  LinuxShell shell(options);
  // An install cut short leaves an unproven program here with the old one
  // kept beside it: the old one goes back and runs in this process's place.
  // A program started to take over holds the install instead, until it has
  // proved itself.
  InstallHold install;
  if (auto exe = shell.executable_path();
      exe && settle_install(*exe, shell.taking_over(), install) == StartCheck::kRolledBack) {
    execv(exe->c_str(), argv);
    std::fprintf(stderr, "[sorvane] cannot start %s: %s\n", exe->c_str(), std::strerror(errno));
  }
  ShellRunner runner{
      [&shell](const AppContext& context, ShellHandlers handlers) { return shell.build(context, std::move(handlers)); },
      [&shell] { return shell.run(); },
  };
  return run_app(shell, posix_files(), runner, std::move(starters));
}

}  // namespace sorvane
