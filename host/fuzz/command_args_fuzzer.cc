// Page calls and command argument decoding: any message text is answered
// exactly once, through the core bridge and the real command table on the
// fake shell.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/commands.h"
#include "base/app_state.h"
#include "context/context.h"
#include "platform/fake/fake_shell.h"
#include "platform/fake/memory_files.h"
#include "platform/page_calls.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace sorvane;
  FakeShell shell;
  testing::MemoryFiles files;
  App app(shell, files);
  app.manage(std::make_unique<AppState>("/data/app.sorvane.cafe", WindowLayout{}));
  PageCalls calls(
      "overlay",
      [&app](std::string_view command, const Json& args, Resolver resolve) {
        return handle_invoke(app, command, args, std::move(resolve));
      },
      shell_grant(default_capability()));
  int answers = 0;
  std::string message(reinterpret_cast<const char*>(data), size);
  calls.handle("sorvane://localhost/index.html", message, [&answers](const std::string& text) {
    ++answers;
    if (!Json::accept(text)) std::abort();
  });
  shell.run_tasks();
  if (answers != 1) std::abort();
  return 0;
}
