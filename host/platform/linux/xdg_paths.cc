/*
 * Builds per-user folder paths from environment variables, with HOME as the fallback base. An
 * empty string from the environment reader means unusable, and the callers turn that into a
 * fallback or an error. The pictures and downloads lookups also search a config text for an entry
 * before settling on a default under the home folder. Only the private folder call changes
 * anything on disk.
 */
#include "platform/linux/xdg_paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace sorvane {
namespace {

// XDG variables count only when they hold an absolute path.
std::string absolute_env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return {};
  std::string path(value);
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  // Without trailing slashes callers can append "/name" directly; a lone "/" stays, since an empty
  // result would read as unset.
  return path;
}

Result<std::string> base_dir(const char* variable, const char* under_home) {
  std::string dir = absolute_env(variable);
  if (!dir.empty()) return dir;
  std::string home = absolute_env("HOME");
  if (home.empty()) return fail(std::string("unknown path: neither ") + variable + " nor HOME is set");
  // Both suffixes start with a slash, so a home of "/" must become empty to give "/.config" and
  // not "//.config".
  if (home == "/") home.clear();
  return home + under_home;
}

}  // namespace

Result<std::string> xdg_data_dir(std::string_view identifier) {
  auto base = base_dir("XDG_DATA_HOME", "/.local/share");
  if (!base) return base;
  return *base + "/" + std::string(identifier);
}

Status make_private_dir(const std::string& path) {
  if (auto made = posix_files().create_dirs(path); !made) return made;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return fail("cannot inspect " + path + ": " + std::strerror(errno));
  // lstat does not follow a link at path, so a link fails the directory test here and its target
  // keeps its mode.
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) == 0) return {};
  if (::chmod(path.c_str(), st.st_mode & 0700) != 0)
    return fail("cannot protect " + path + ": " + std::strerror(errno));
  return {};
}

Result<std::string> xdg_autostart_dir() {
  auto base = base_dir("XDG_CONFIG_HOME", "/.config");
  if (!base) return base;
  return *base + "/autostart";
}

std::optional<std::string> user_dirs_entry(std::string_view text, std::string_view key, const std::string& home) {
  std::optional<std::string> found;
  while (!text.empty()) {
    auto eol = text.find('\n');
    std::string_view line = text.substr(0, eol);
    text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    // The key must be followed at once by =" so a longer key with the same beginning, a commented
    // line or a space before the equals sign does not match.
    if (!line.starts_with(key) || line.substr(key.size()).find("=\"") != 0) continue;
    std::string_view value = line.substr(key.size() + 2);
    auto close = value.find('"');
    if (close == std::string_view::npos) continue;
    value = value.substr(0, close);
    std::string path;
    if (value.starts_with("$HOME")) {
      std::string_view rest = value.substr(5);
      // "$HOME" alone or "$HOME/sub" passes, while "$HOMEwork" is skipped.
      if (!rest.empty() && rest.front() != '/') continue;
      path = home + std::string(rest);
    } else if (value.starts_with("/")) {
      path = std::string(value);
    } else {
      continue;
    }
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    if (path.find("/../") != std::string::npos || path.ends_with("/..")) continue;
    // The last usable line wins, and one naming the home folder clears an earlier find: with home
    // "/home/u", "$HOME/" is trimmed to "/home/u" and gives none.
    found = path == home || path.empty() ? std::nullopt : std::optional<std::string>(path);
  }
  return found;
}

namespace {

// A folder of user-dirs.dirs (key), else home + fallback.
Result<std::string> xdg_user_dir(Files& files, std::string_view key, std::string_view fallback) {
  std::string home = absolute_env("HOME");
  if (home.empty()) return fail("unknown path: HOME is not set");
  if (home == "/") home.clear();
  auto config = base_dir("XDG_CONFIG_HOME", "/.config");
  if (config) {
    std::string dirs = *config + "/user-dirs.dirs";
    if (files.exists(dirs)) {
      if (auto text = files.read_through_links(dirs); text) {
        if (auto entry = user_dirs_entry(*text, key, home)) return *entry;
      }
    }
  }
  std::string dir = home + std::string(fallback);
  // Only a home of "/" with the empty downloads fallback leaves dir empty.
  return dir.empty() ? std::string("/") : dir;
}

}  // namespace

Result<std::string> xdg_pictures_dir(Files& files) { return xdg_user_dir(files, "XDG_PICTURES_DIR", "/Pictures"); }

Result<std::string> xdg_download_dir(Files& files) { return xdg_user_dir(files, "XDG_DOWNLOAD_DIR", ""); }

std::string xdg_runtime_dir() { return absolute_env("XDG_RUNTIME_DIR"); }

}  // namespace sorvane
