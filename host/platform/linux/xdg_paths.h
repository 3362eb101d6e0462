// Per-user folders after the XDG base directory rules, from the environment
// only (HOME included), so a test can point them anywhere.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/result.h"

namespace sorvane {

// $XDG_DATA_HOME, else $HOME/.local/share, joined with the identifier.
Result<std::string> xdg_data_dir(std::string_view identifier);
// Creates path with its missing ancestors, each new folder 0700, and takes
// group and other access away from path itself when it already existed
// wider (a folder an older build, or the web view, made 0755). A link or
// something not ours at path is left as it is.
Status make_private_dir(const std::string& path);
// $XDG_CONFIG_HOME, else $HOME/.config, joined with "autostart".
Result<std::string> xdg_autostart_dir();
// The pictures folder: XDG_PICTURES_DIR of $XDG_CONFIG_HOME/user-dirs.dirs
// (else $HOME/.config/user-dirs.dirs), read through files; $HOME/Pictures
// when the file or the entry is missing or unusable.
Result<std::string> xdg_pictures_dir(Files& files);
// The downloads folder: XDG_DOWNLOAD_DIR the same way; the home folder when
// it is missing (where the web view's own downloads used to land).
Result<std::string> xdg_download_dir(Files& files);
// One entry of a user-dirs.dirs text: KEY="$HOME/sub" or KEY="/abs";
// none when absent, malformed or the home folder itself.
std::optional<std::string> user_dirs_entry(std::string_view text, std::string_view key, const std::string& home);
// $XDG_RUNTIME_DIR when set to an absolute path, else empty.
std::string xdg_runtime_dir();

}  // namespace sorvane
