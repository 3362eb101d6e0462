// Puts a downloaded package in place of the running executable.
#pragma once

#include <string>
#include <string_view>

#include "platform/result.h"

namespace sorvane {

// Writes bytes to a new unique file beside `target` with the target's mode,
// syncs it, renames it over the target and syncs the folder, so the target
// is always either the old program or the whole new one. On failure the
// target is untouched and no temporary file stays.
Status replace_file_durably(const std::string& target, std::string_view bytes);

}  // namespace sorvane
