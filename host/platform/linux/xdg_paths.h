// Per-user folders after the XDG base directory rules, from the environment
// only (HOME included), so a test can point them anywhere.
#pragma once

#include <string>
#include <string_view>

#include "platform/result.h"

namespace sorvane {

// $XDG_DATA_HOME, else $HOME/.local/share, joined with the identifier.
Result<std::string> xdg_data_dir(std::string_view identifier);
// $XDG_CONFIG_HOME, else $HOME/.config, joined with "autostart".
Result<std::string> xdg_autostart_dir();
// $XDG_RUNTIME_DIR when set to an absolute path, else empty.
std::string xdg_runtime_dir();

}  // namespace sorvane
