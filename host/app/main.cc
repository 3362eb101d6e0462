// The sorvane executable: the host's main function over the Linux shell.
#include <string_view>

#include "app/startup.h"
#include "platform/files.h"
#include "platform/linux/linux_shell.h"

int main(int argc, char** argv) {
  sorvane::LinuxShellOptions options;
  // The one switch: end-to-end tests drive the window through WebKitWebDriver.
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--automation") options.automation = true;
  }
  sorvane::LinuxShell shell(options);
  sorvane::ShellRunner runner{
      [&shell](const sorvane::AppContext& context, sorvane::ShellHandlers handlers) {
        return shell.build(context, std::move(handlers));
      },
      [&shell] { return shell.run(); },
  };
  return sorvane::run_app(shell, sorvane::posix_files(), runner);
}
