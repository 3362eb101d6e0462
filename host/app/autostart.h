// Starting with the desktop session: an XDG autostart entry named after the
// application identifier, whose Exec line runs this executable.
#pragma once

#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/shell.h"

namespace sorvane {

// "<autostart dir>/app.sorvane.cafe.desktop".
Result<std::string> autostart_entry_path(Shell& shell);

// A string value of a desktop entry: backslashes, line breaks, tabs and
// carriage returns escaped as the format asks, so a reader gets text back.
std::string desktop_string_value(std::string_view text);

// The Exec value for an absolute path: one double-quoted argument with the
// characters the Desktop Entry format reserves escaped.
std::string desktop_exec_value(std::string_view executable);

// The executable's own path as the kernel reports it, without the
// " (deleted)" it gains once an upgrade replaced the running file.
std::string installed_executable(std::string_view reported);

// What the session's settings say of the entry beside its name.
inline constexpr std::string_view kEntryComment = "A tiny pixel cat caf\u00e9 that grows while you focus";
// The program's picture for the entry, in the data folder ("sorvane.png").
inline constexpr std::string_view kEntryIconFile = "sorvane.png";
inline constexpr int kEntryIconSize = 128;

// The whole entry file for the executable; icon is the absolute path of its
// picture, or empty for none.
std::string autostart_entry(std::string_view executable, std::string_view icon);

// Writes the entry (creating the folder) or removes it; removing an entry
// that is not there succeeds. An entry is only written for an executable that
// is there to start. Its picture is written to the data folder first; without
// one (it cannot be written) the entry is written all the same. Errors are
// the failing step's text.
Status set_start_with_os(Shell& shell, Files& files, bool enabled);

}  // namespace sorvane
