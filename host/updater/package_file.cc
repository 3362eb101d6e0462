#include "updater/package_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace sorvane {
namespace {

Error os_error(const std::string& what, const std::string& path) {
  return fail(what + " " + path + ": " + std::strerror(errno));
}

struct SplitPath {
  std::string dir, name;
};

SplitPath split(const std::string& target) {
  size_t slash = target.rfind('/');
  if (slash == std::string::npos) return {".", target};
  return {slash == 0 ? "/" : target.substr(0, slash), target.substr(slash + 1)};
}

// Installs that a package manager keeps: updating them behind its back
// would leave its records wrong and be undone by its next upgrade.
bool managed_by_system(const std::string& path) {
  for (std::string_view prefix :
       {"/usr/", "/bin/", "/sbin/", "/lib/", "/lib64/", "/snap/", "/nix/store/", "/gnu/store/", "/app/"}) {
    if (path.starts_with(prefix)) return !path.starts_with("/usr/local/");
  }
  return false;
}

Status write_all(int fd, std::string_view bytes, const std::string& path) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return os_error("cannot write", path);
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return {};
}

Status sync_folder(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return os_error("cannot open", dir);
  int rc = ::fsync(fd);
  ::close(fd);
  if (rc != 0) return os_error("cannot sync", dir);
  return {};
}

// A new unique hidden file beside target holding bytes with this mode,
// synced and closed; its path. Nothing stays on failure.
Result<std::string> write_beside(const std::string& target, std::string_view bytes, mode_t mode) {
  auto [dir, name] = split(target);
  std::string pattern = dir + "/." + name + ".update-XXXXXX";
  std::vector<char> temp(pattern.begin(), pattern.end());
  temp.push_back('\0');
  int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return os_error("cannot create a file in", dir);
  std::string path(temp.data());
  auto abandon = [&](Error e) {
    ::close(fd);
    ::unlink(path.c_str());
    return e;
  };
  if (::fchmod(fd, mode & 07777) != 0) return abandon(os_error("cannot set the mode of", path));
  if (auto written = write_all(fd, bytes, path); !written) return abandon(fail(written.error()));
  if (::fsync(fd) != 0) return abandon(os_error("cannot sync", path));
  if (::close(fd) != 0) {
    ::unlink(path.c_str());
    return os_error("cannot close", path);
  }
  return path;
}

// The old program under kept_path: a second name for the same file, or a copy.
Status keep_old(const std::string& target, mode_t mode) {
  std::string kept = kept_path(target);
  ::unlink(kept.c_str());  // left by an update that was cut short
  if (::link(target.c_str(), kept.c_str()) == 0) return {};
  std::ifstream in(target, std::ios::binary);
  std::stringstream old;
  old << in.rdbuf();
  if (!in) return os_error("cannot read", target);
  auto copy = write_beside(target, old.str(), mode);
  if (!copy) return fail(copy.error());
  if (::rename(copy->c_str(), kept.c_str()) != 0) {
    Error e = os_error("cannot keep the old program as", kept);
    ::unlink(copy->c_str());
    return e;
  }
  return {};
}

}  // namespace

Status check_replaceable(const std::string& target) {
  if (managed_by_system(target)) {
    return fail(target + " belongs to the system's package manager; it updates this copy");
  }
  // Trying is the only sure test: permissions, read-only mounts and
  // privileges all count.
  auto probe = write_beside(target, "", 0600);
  if (!probe) return fail(probe.error());
  ::unlink(probe->c_str());
  return {};
}

std::string kept_path(const std::string& target) {
  auto [dir, name] = split(target);
  return dir + "/." + name + ".previous";
}

Status put_in_place(const std::string& target, std::string_view bytes) {
  struct stat old {};
  if (::stat(target.c_str(), &old) != 0) return os_error("cannot read the mode of", target);
  auto staged = write_beside(target, bytes, old.st_mode);
  if (!staged) return fail(staged.error());
  auto abandon = [&](Error e) {
    ::unlink(staged->c_str());
    ::unlink(kept_path(target).c_str());
    return e;
  };
  if (auto kept = keep_old(target, old.st_mode); !kept) return abandon(fail(kept.error()));
  if (::rename(staged->c_str(), target.c_str()) != 0) return abandon(os_error("cannot replace", target));
  if (auto synced = sync_folder(split(target).dir); !synced) {
    (void)put_back(target);
    return synced;
  }
  return {};
}

Status put_back(const std::string& target) {
  if (::rename(kept_path(target).c_str(), target.c_str()) != 0) {
    return os_error("cannot put the old program back at", target);
  }
  return sync_folder(split(target).dir);
}

void drop_kept(const std::string& target) { ::unlink(kept_path(target).c_str()); }

}  // namespace sorvane
