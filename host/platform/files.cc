#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace sorvane {
namespace {

Error errno_error(const std::string& what, const std::string& path) {
  return fail(what + " " + path + ": " + std::strerror(errno));
}

// Writes everything, flushes and closes fd.
Status fill_and_close(int fd, const std::string& path, std::string_view content) {
  size_t done = 0;
  while (done < content.size()) {
    ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      auto e = errno_error("cannot write", path);
      ::close(fd);
      return e;
    }
    done += static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0) {
    auto e = errno_error("cannot sync", path);
    ::close(fd);
    return e;
  }
  if (::close(fd) != 0) return errno_error("cannot close", path);
  return {};
}

// Opens a regular file of at most kMaxFileBytes for reading (flags: more
// open flags); -1 with errno set otherwise (EFBIG for a longer file).
int open_regular(const std::string& path, int flags) {
  // Opened without waiting: a FIFO would otherwise block here until some
  // writer came along, which may be never.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | flags);
  if (fd < 0) return -1;
  struct stat st {};
  int cause = 0;
  if (::fstat(fd, &st) != 0) {
    cause = errno;
  } else if (!S_ISREG(st.st_mode)) {
    cause = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
  } else if (static_cast<uint64_t>(st.st_size) > kMaxFileBytes) {
    cause = EFBIG;
  }
  if (cause == 0) return fd;
  ::close(fd);
  errno = cause;
  return -1;
}

Result<std::string> read_file(const std::string& path, int flags) {
  int fd = open_regular(path, flags);
  if (fd < 0) {
    if (errno == EFBIG) return fail(too_large_text(path));
    if (errno == EISDIR) return fail("cannot read " + path + ": " + std::strerror(EISDIR));
    if (errno == EINVAL) return fail("cannot read " + path + ": not a regular file");
    if (errno == ELOOP) return fail("cannot read " + path + ": a link, not a regular file");
    return errno_error("cannot open", path);
  }
  // The size is checked again while reading: a file that grows meanwhile,
  // or one that reports no size, is never taken in past the limit.
  std::string out;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof(buf));
    if (n < 0) {
      if (errno == EINTR) continue;
      auto e = errno_error("cannot read", path);
      ::close(fd);
      return e;
    }
    if (n == 0) break;
    if (out.size() + static_cast<size_t>(n) > kMaxFileBytes) {
      ::close(fd);
      return fail(too_large_text(path));
    }
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return out;
}

class PosixFiles : public Files {
 public:
  Result<std::string> read(const std::string& path) override { return read_file(path, O_NOFOLLOW); }

  Result<std::string> read_through_links(const std::string& path) override { return read_file(path, 0); }

  bool readable(const std::string& path) override {
    int fd = open_regular(path, O_NOFOLLOW);
    if (fd < 0) return false;
    ::close(fd);
    return true;
  }

  bool exists(const std::string& path) override {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
  }

  bool is_special(const std::string& path) override {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
  }

  Status make_private(const std::string& path) override {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return errno_error("cannot protect", path);
    if (::fchmod(fd, 0600) != 0) {
      auto e = errno_error("cannot protect", path);
      ::close(fd);
      return e;
    }
    ::close(fd);
    return {};
  }

  bool is_directory(const std::string& path) override {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }

  // Each folder it makes is private to the user (0700): the data folder holds
  // the player's hourly activity. Folders that already exist keep their mode.
  Status create_dirs(const std::string& path) override {
    std::filesystem::path partial;
    for (const auto& part : std::filesystem::path(path)) {
      partial /= part;
      if (::mkdir(partial.c_str(), 0700) == 0 || errno == EEXIST) continue;
      return errno_error("cannot create", path);
    }
    std::error_code ec;
    if (!std::filesystem::is_directory(path, ec)) return fail("cannot create " + path + ": File exists");
    return {};
  }

  Status write_synced(const std::string& path, std::string_view content) override {
    // A leftover from an interrupted write, or a link someone put there, goes
    // first; the new file is then created exclusively and never through a
    // link. Private to the user (0600): saves and the layout hold the
    // player's activity.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return errno_error("cannot replace", path);
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return errno_error("cannot create", path);
    if (::fchmod(fd, 0600) != 0) {
      auto e = errno_error("cannot protect", path);
      ::close(fd);
      return e;
    }
    return fill_and_close(fd, path, content);
  }

  Result<bool> write_new(const std::string& path, std::string_view content) override {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
      if (errno == EEXIST) return false;
      return errno_error("cannot create", path);
    }
    if (auto written = fill_and_close(fd, path, content); !written) {
      ::unlink(path.c_str());  // no half picture left behind
      return fail(written.error());
    }
    return true;
  }

  Status rename(const std::string& from, const std::string& to) override {
    if (::rename(from.c_str(), to.c_str()) != 0) return errno_error("cannot rename", from);
    return {};
  }

  Status sync_dir(const std::string& path) override {
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno_error("cannot open", path);
    int rc = ::fsync(fd);
    auto e = rc != 0 ? Status(errno_error("cannot sync", path)) : Status();
    ::close(fd);
    return e;
  }

  Status remove(const std::string& path) override {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return errno_error("cannot remove", path);
    return {};
  }
};

}  // namespace

std::string too_large_text(const std::string& path) {
  return "cannot read " + path + ": larger than the " + std::to_string(kMaxFileBytes) + " bytes a stored file may hold";
}

Files& posix_files() {
  static PosixFiles files;
  return files;
}

}  // namespace sorvane
