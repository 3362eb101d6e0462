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

// The Exec value for an absolute path: one double-quoted argument with the
// characters the Desktop Entry format reserves escaped.
std::string desktop_exec_value(std::string_view executable);

// The executable's own path as the kernel reports it, without the
// " (deleted)" it gains once an upgrade replaced the running file.
std::string installed_executable(std::string_view reported);

// The whole entry file for the executable.
std::string autostart_entry(std::string_view executable);

// Writes the entry (creating the folder) or removes it; removing an entry
// that is not there succeeds. An entry is only written for an executable that
// is there to start. Errors are the failing step's text.
Status set_start_with_os(Shell& shell, Files& files, bool enabled);

}  // namespace sorvane
