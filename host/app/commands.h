// The host's command handler: decodes a page command's arguments and runs
// its body. Returns false for a name outside the table (the shell then
// rejects with "Command X not found"); otherwise the call has been answered,
// or will be when its asynchronous task ends.
#pragma once

#include <string_view>

#include "base/app.h"

namespace sorvane {

bool handle_invoke(App& app, std::string_view command, const Json& args, Resolver resolve);

// The save store's commands. They touch only the data folder's files, so the
// shell runs them on a worker of its own, in the order the page sent them: a
// save of several MB is parsed and written there, not on the main thread.
bool runs_off_main(std::string_view command);

}  // namespace sorvane
