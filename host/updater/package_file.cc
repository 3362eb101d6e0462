#include "updater/package_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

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

// A new unique hidden file ".<name>.<tag>-XXXXXX" beside target, open for
// writing; the caller closes it.
struct NewFile {
  int fd;
  std::string path;
};
Result<NewFile> create_beside(const std::string& target, std::string_view tag) {
  auto [dir, name] = split(target);
  std::string path = dir + "/." + name + "." + std::string(tag) + "-XXXXXX";
  int fd = ::mkostemp(path.data(), O_CLOEXEC);
  if (fd < 0) return os_error("cannot create a file in", dir);
  return NewFile{fd, std::move(path)};
}

// A new unique hidden file beside target holding bytes with this mode,
// synced and closed; its path. Nothing stays on failure.
Result<std::string> write_beside(const std::string& target, std::string_view bytes, mode_t mode) {
  auto file = create_beside(target, "update");
  if (!file) return fail(file.error());
  const int fd = file->fd;
  const std::string path = file->path;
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

InstallHold& InstallHold::operator=(InstallHold&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

InstallHold::~InstallHold() {
  if (fd_ >= 0) ::close(fd_);
}

std::string marker_path(const std::string& target) {
  auto [dir, name] = split(target);
  return dir + "/." + name + ".unproven";
}

Result<InstallHold> mark_unproven(const std::string& target, std::string_view version) {
  auto file = create_beside(target, "unproven");
  if (!file) return fail(file.error());
  const int fd = file->fd;
  const std::string path = file->path;
  // Locked before it has its name, so no start ever finds it unheld.
  InstallHold hold(fd);
  auto abandon = [&](Error e) {
    ::unlink(path.c_str());
    return e;
  };
  if (::flock(fd, LOCK_SH) != 0) return abandon(os_error("cannot lock", path));
  if (auto written = write_all(fd, std::string(version) + "\n", path); !written) return abandon(fail(written.error()));
  if (::fsync(fd) != 0) return abandon(os_error("cannot sync", path));
  std::string marker = marker_path(target);
  if (::rename(path.c_str(), marker.c_str()) != 0) return abandon(os_error("cannot write", marker));
  if (auto synced = sync_folder(split(target).dir); !synced) {
    ::unlink(marker.c_str());
    return fail(synced.error());
  }
  return hold;
}

void unmark(const std::string& target) { ::unlink(marker_path(target).c_str()); }

Status put_back(const std::string& target) {
  if (::rename(kept_path(target).c_str(), target.c_str()) != 0) {
    return os_error("cannot put the old program back at", target);
  }
  ::unlink(marker_path(target).c_str());
  return sync_folder(split(target).dir);
}

void finish_install(const std::string& target) {
  ::unlink(marker_path(target).c_str());
  ::unlink(kept_path(target).c_str());
  (void)sync_folder(split(target).dir);
}

StartCheck settle_install(const std::string& target, bool taking_over, InstallHold& hold) {
  const std::string marker = marker_path(target);
  int fd = ::open(marker.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return StartCheck::kRun;
  if (taking_over) {
    (void)::flock(fd, LOCK_SH | LOCK_NB);
    hold = InstallHold(fd);
    return StartCheck::kRun;
  }
  InstallHold mine(fd);
  // Held: an install or its new program is at work, and may still prove itself.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return StartCheck::kRun;
  struct stat locked {
  }, named{};
  if (::fstat(fd, &locked) != 0 || ::stat(marker.c_str(), &named) != 0 || locked.st_ino != named.st_ino ||
      locked.st_dev != named.st_dev) {
    return StartCheck::kRun;  // finished while we looked
  }
  char version[80] = {};
  ssize_t n = ::read(fd, version, sizeof(version) - 1);
  std::string_view named_version(version, n > 0 ? static_cast<size_t>(n) : 0);
  named_version = named_version.substr(0, named_version.find('\n'));

  const std::string kept = kept_path(target);
  struct stat old {
  }, now{};
  bool restart = false;
  if (::lstat(kept.c_str(), &old) == 0) {
    if (::stat(target.c_str(), &now) == 0 && now.st_ino == old.st_ino && now.st_dev == old.st_dev) {
      ::unlink(kept.c_str());  // cut short before the new program was in place
    } else if (::rename(kept.c_str(), target.c_str()) != 0) {
      std::fprintf(stderr, "[sorvane] cannot put the program before the update back at %s: %s\n", target.c_str(),
                   std::strerror(errno));
      return StartCheck::kRun;
    } else {
      restart = true;
    }
  }
  ::unlink(marker.c_str());
  (void)sync_folder(split(target).dir);
  std::fprintf(stderr, "[sorvane] the update to %.*s did not finish; the program before it is back\n",
               static_cast<int>(named_version.size()), named_version.data());
  return restart ? StartCheck::kRolledBack : StartCheck::kRun;
}

}  // namespace sorvane
