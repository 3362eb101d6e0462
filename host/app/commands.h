// The host's command handler: decodes a page command's arguments and runs
// its body. Returns false for a name outside the table (the shell then
// rejects with "Command X not found"); otherwise the call has been answered,
// or will be when its asynchronous task ends.
#pragma once

#include <string_view>

#include "base/app.h"

namespace sorvane {

bool handle_invoke(App& app, std::string_view command, const Json& args, Resolver resolve);

}  // namespace sorvane
