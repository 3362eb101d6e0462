#include "app/linux_entry.h"

#include <string_view>

#include "platform/files.h"
#include "platform/linux/linux_shell.h"

namespace sorvane {

int linux_entry(int argc, char** argv, SetupStarters starters) {
  LinuxShellOptions options;
  // The one switch: end-to-end tests drive the window through WebKitWebDriver.
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--automation") options.automation = true;
  }
  LinuxShell shell(options);
  ShellRunner runner{
      [&shell](const AppContext& context, ShellHandlers handlers) { return shell.build(context, std::move(handlers)); },
      [&shell] { return shell.run(); },
  };
  return run_app(shell, posix_files(), runner, std::move(starters));
}

}  // namespace sorvane
