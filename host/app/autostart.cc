#include "app/autostart.h"

#include <cstdio>

#include "context/constants.h"
#include "context/icons.h"
#include "platform/atomic_file.h"
#include "updater/package_file.h"

namespace sorvane {

Result<std::string> autostart_entry_path(Shell& shell) {
  auto dir = shell.autostart_dir();
  if (!dir) return fail(dir.error());
  std::string path = *dir;
  if (path.empty() || path.back() != '/') path += '/';
  return path + std::string(kIdentifier) + ".desktop";
}

std::string desktop_string_value(std::string_view text) {
  std::string value;
  for (char c : text) {
    switch (c) {
      case '\\':
        value += "\\\\";
        break;
      case '\n':
        value += "\\n";
        break;
      case '\t':
        value += "\\t";
        break;
      case '\r':
        value += "\\r";
        break;
      default:
        value += c;
    }
  }
  return value;
}

std::string desktop_exec_value(std::string_view executable) {
  // Three layers, innermost first: the quoting rule of Exec arguments
  // (backslash before " ` $ \ inside double quotes), the field-code rule
  // (a literal % is written %%), then the escapes of a string value, which
  // readers undo before anything else (so each backslash is doubled again).
  std::string quoted = "\"";
  for (char c : executable) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%';
    quoted += c;
  }
  quoted += '"';
  return desktop_string_value(quoted);
}

namespace {

// Writes the program's picture to the data folder; answers its path, or
// empty when there is none to write or it cannot be written (said once on
// standard error: the entry goes without it).
std::string write_entry_icon(Shell& shell, Files& files) {
  const IconImage* icon = closest_icon(app_icons(), kEntryIconSize);
  auto dir = shell.data_dir();
  if (!icon || !dir) return "";
  std::string path = *dir + "/" + std::string(kEntryIconFile);
  std::string_view bytes(reinterpret_cast<const char*>(icon->png.data()), icon->png.size());
  if (auto written = write_file_atomic(files, path, bytes); !written) {
    std::fprintf(stderr, "[sorvane] the start-up entry goes without its picture: %s\n", written.error().c_str());
    return "";
  }
  return path;
}

}  // namespace

std::string installed_executable(std::string_view reported) {
  constexpr std::string_view kDeleted = " (deleted)";
  if (reported.size() > kDeleted.size() && reported.ends_with(kDeleted)) reported.remove_suffix(kDeleted.size());
  // An update on trial runs from beside the program it will replace.
  return install_target(std::string(reported));
}

std::string autostart_entry(std::string_view executable, std::string_view icon) {
  std::string text = "[Desktop Entry]\n";
  text += "Type=Application\n";
  text += "Name=" + std::string(kProductName) + "\n";
  text += "Comment=" + std::string(kEntryComment) + "\n";
  if (!icon.empty()) text += "Icon=" + desktop_string_value(icon) + "\n";
  text += "Exec=" + desktop_exec_value(executable) + "\n";
  text += "Terminal=false\n";
  text += "X-GNOME-Autostart-enabled=true\n";
  return text;
}

Status set_start_with_os(Shell& shell, Files& files, bool enabled) {
  auto exe = shell.executable_path();
  if (!exe) return fail(exe.error());
  auto path = autostart_entry_path(shell);
  if (!path) return fail(path.error());
  if (enabled) {
    std::string target = installed_executable(*exe);
    if (!files.exists(target)) return fail("cannot start with the session: " + target + " does not exist");
    return write_file_atomic(files, *path, autostart_entry(target, write_entry_icon(shell, files)));
  }
  // Files::remove treats a missing file as removed.
  return files.remove(*path);
}

}  // namespace sorvane
