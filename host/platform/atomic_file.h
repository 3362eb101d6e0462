// Crash-safe replacement of a whole file: after a crash at any point the
// target holds all of the old content or all of the new.
#pragma once

#include <string>
#include <string_view>

#include "platform/files.h"

namespace sorvane {

// Creates the parent folder, writes `<path>.tmp` in full, flushes and closes
// it, renames it over `path`, then flushes the folder so the rename itself
// survives a power cut. The first failing step's error is returned unchanged;
// the temporary file then stays and the target is untouched.
Status write_file_atomic(Files& files, const std::string& path, std::string_view content);

}  // namespace sorvane
