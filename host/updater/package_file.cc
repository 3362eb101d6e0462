#include "updater/package_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>

#include "platform/instance_knock.h"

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

// Takes the marker's lock, then checks it still names the marker (not one
// dropped while we waited).
bool lock_named(int fd, const std::string& marker, int how) {
  if (::flock(fd, how | LOCK_NB) != 0) return false;
  struct stat locked {
  }, named{};
  return ::fstat(fd, &locked) == 0 && ::stat(marker.c_str(), &named) == 0 && locked.st_ino == named.st_ino &&
         locked.st_dev == named.st_dev;
}

// What a marker says: the version, then, for a trial that a clean end
// paused, "paused <ms>" with the time its trial had run, and " saved" when
// the page's last save had been written.
struct MarkerText {
  std::string version;
  std::optional<PausedTrial> paused;
};

MarkerText read_marker(int fd) {
  char buf[160] = {};
  ssize_t n = ::pread(fd, buf, sizeof(buf) - 1, 0);
  std::string_view text(buf, n > 0 ? static_cast<size_t>(n) : 0);
  size_t end = text.find('\n');
  MarkerText marker{std::string(text.substr(0, end)), std::nullopt};
  if (end == std::string_view::npos) return marker;
  std::string_view rest = text.substr(end + 1);
  constexpr std::string_view kPaused = "paused ";
  if (!rest.starts_with(kPaused)) return marker;
  rest.remove_prefix(kPaused.size());
  int64_t ms = 0;
  auto [at, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), ms);
  if (ec != std::errc() || at == rest.data() || ms < 0) return marker;
  std::string_view after(at, static_cast<size_t>(rest.data() + rest.size() - at));
  marker.paused = PausedTrial{ms, after.starts_with(" saved")};
  return marker;
}

std::string marker_text(std::string_view version, std::optional<PausedTrial> paused) {
  std::string text = std::string(version) + "\n";
  if (paused) text += "paused " + std::to_string(paused->ran_ms) + (paused->saved ? " saved" : "") + "\n";
  return text;
}

// Writes the marker (synced, by rename) and holds it: a hold taken before
// it has its name, so no start ever finds it unheld.
Result<InstallHold> write_marker(const std::string& target, const std::string& text) {
  auto file = create_beside(target, "unproven");
  if (!file) return fail(file.error());
  const int fd = file->fd;
  const std::string path = file->path;
  InstallHold hold(fd);
  auto abandon = [&](Error e) {
    ::unlink(path.c_str());
    return e;
  };
  if (::flock(fd, LOCK_SH) != 0) return abandon(os_error("cannot lock", path));
  if (auto written = write_all(fd, text, path); !written) return abandon(fail(written.error()));
  if (::fsync(fd) != 0) return abandon(os_error("cannot sync", path));
  std::string marker = marker_path(target);
  if (::rename(path.c_str(), marker.c_str()) != 0) return abandon(os_error("cannot write", marker));
  if (auto synced = sync_folder(split(target).dir); !synced) {
    ::unlink(marker.c_str());
    return fail(synced.error());
  }
  return hold;
}

// An earlier release's install cut short: it put its unproven program at
// the target and kept the old one. True when the old one went back over it.
bool restore_kept(const std::string& target) {
  const std::string kept = kept_path(target);
  struct stat old {
  }, now{};
  if (::lstat(kept.c_str(), &old) != 0) return false;
  if (::stat(target.c_str(), &now) == 0 && now.st_ino == old.st_ino && now.st_dev == old.st_dev) {
    ::unlink(kept.c_str());  // cut short before the new program was in place
    return false;
  }
  if (::rename(kept.c_str(), target.c_str()) != 0) {
    std::fprintf(stderr, "[sorvane] cannot put the program before the update back at %s: %s\n", target.c_str(),
                 std::strerror(errno));
    return false;
  }
  return true;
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

std::string next_path(const std::string& target) {
  auto [dir, name] = split(target);
  return dir + "/." + name + ".next";
}

std::string install_target(const std::string& running) {
  auto [dir, name] = split(running);
  constexpr std::string_view kNext = ".next";
  if (name.size() <= 1 + kNext.size() || name[0] != '.' || !name.ends_with(kNext)) return running;
  return dir + "/" + name.substr(1, name.size() - 1 - kNext.size());
}

Status stage_next(const std::string& target, std::string_view bytes) {
  struct stat old {};
  if (::stat(target.c_str(), &old) != 0) return os_error("cannot read the mode of", target);
  auto staged = write_beside(target, bytes, old.st_mode);
  if (!staged) return fail(staged.error());
  const std::string next = next_path(target);
  if (::rename(staged->c_str(), next.c_str()) != 0) {
    Error e = os_error("cannot write", next);
    ::unlink(staged->c_str());
    return e;
  }
  if (auto synced = sync_folder(split(target).dir); !synced) {
    ::unlink(next.c_str());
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
  return write_marker(target, marker_text(version, std::nullopt));
}

Result<InstallHold> pause_trial(const std::string& target, PausedTrial paused) {
  const std::string marker = marker_path(target);
  int fd = ::open(marker.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return os_error("cannot open", marker);
  InstallHold held(fd);
  if (::access(next_path(target).c_str(), F_OK) != 0) return fail("the update is no longer beside " + target);
  return write_marker(target, marker_text(read_marker(fd).version, paused));
}

Result<InstallHold> hold_install(const std::string& target) {
  const std::string marker = marker_path(target);
  int fd = ::open(marker.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return os_error("cannot open", marker);
  InstallHold hold(fd);
  if (!lock_named(fd, marker, LOCK_SH)) return fail("the install was dropped by a start meanwhile");
  return hold;
}

void drop_install(const std::string& target) {
  ::unlink(next_path(target).c_str());
  ::unlink(marker_path(target).c_str());
  (void)sync_folder(split(target).dir);
}

Status confirm_install(const std::string& target) {
  const std::string next = next_path(target);
  if (::rename(next.c_str(), target.c_str()) != 0) return os_error("cannot put the update in place at", target);
  // Durable before the marker goes: a marker without a new program only
  // means a finished install to the next start.
  if (auto synced = sync_folder(split(target).dir); !synced) return synced;
  ::unlink(marker_path(target).c_str());
  return sync_folder(split(target).dir);
}

void finish_install(const std::string& target) {
  ::unlink(marker_path(target).c_str());
  ::unlink(kept_path(target).c_str());
  (void)sync_folder(split(target).dir);
}

namespace {

StartCheck plain(bool run_target, std::string dropped = "") {
  StartCheck check;
  check.run_target = run_target;
  check.dropped = std::move(dropped);
  return check;
}

void say_dropped(const std::string& version) {
  std::fprintf(stderr, "[sorvane] the update to %s did not finish its trial; the program before it runs\n",
               version.c_str());
}

// This start is the new program of a trial a clean end paused: it takes the
// trial on, holding the marker (now without the pause, so a crash from
// here on is a trial cut short) for as long as it runs.
StartCheck resume_trial(const std::string& target, const MarkerText& found, InstallHold& hold) {
  auto resumed = write_marker(target, marker_text(found.version, std::nullopt));
  if (!resumed) {
    std::fprintf(stderr, "[sorvane] cannot go on with the update's trial: %s\n", resumed.error().c_str());
    return {};
  }
  hold = std::move(*resumed);
  StartCheck check;
  check.resumed = found.paused;
  return check;
}

}  // namespace

StartCheck settle_install(Processes& os, const std::string& running, bool taking_over, InstallHold& hold) {
  const std::string target = install_target(running);
  const bool on_trial = target != running;
  const std::string marker = marker_path(target);
  const std::string next = next_path(target);
  int fd = ::open(marker.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    // Nothing on trial: a program beside the target is left over from an
    // install that was cut short while it dropped or finished.
    if (!on_trial) {
      ::unlink(next.c_str());
      ::unlink(kept_path(target).c_str());
    }
    return plain(on_trial);
  }
  InstallHold mine(fd);
  if (taking_over) {
    if (!on_trial) {
      (void)::flock(fd, LOCK_SH | LOCK_NB);
      hold = std::move(mine);
    }
    return {};
  }
  // Held: an install runs, or a new program is on trial and has shown itself.
  if (!lock_named(fd, marker, LOCK_EX)) return plain(on_trial);
  const MarkerText found = read_marker(fd);
  const bool next_there = ::access(next.c_str(), F_OK) == 0;
  if (found.paused && next_there) {
    // A clean end paused the trial: the new program runs again and goes on.
    if (on_trial) return resume_trial(target, found, hold);
    StartCheck check;
    check.run_next = true;
    return check;
  }
  bool restored = false;
  bool cut_short = next_there;
  if (next_there) {
    stop_running(os, next);
    ::unlink(next.c_str());
  } else {
    // No new program beside the target: it was put in place (a finished
    // install whose marker outlived it), or an earlier release's install.
    cut_short = ::access(kept_path(target).c_str(), F_OK) == 0;
    restored = restore_kept(target);
  }
  ::unlink(marker.c_str());
  (void)sync_folder(split(target).dir);
  if (!cut_short) return plain(on_trial);
  say_dropped(found.version);
  return plain(on_trial || restored, found.version);
}

std::string stop_hung_trial(Processes& os, const std::string& running) {
  const std::string target = install_target(running);
  const std::string next = next_path(target);
  const std::string marker = marker_path(target);
  // Only a new program on its own: one whose old program still waits for
  // it (its parent) is within its take-over time, which that one limits.
  auto found = os.running(next);
  if (found.empty()) return "";
  for (int pid : found) {
    if (os.runs_file(os.parent_of(pid), target)) return "";
  }
  int fd = ::open(marker.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return "";
  InstallHold mine(fd);
  const MarkerText said = read_marker(fd);
  // A clean end paused the trial: its café does not hang, it is in its
  // last instant (the pause is its last step) and lets go by itself.
  if (said.paused) return "";
  const std::string& version = said.version;
  stop_running(os, next);
  // Its hold goes once its last thread has ended; anyone else holding the
  // marker by then still installs.
  if (!lock_within(os, kLetGoMs, [&] { return lock_named(fd, marker, LOCK_EX); })) return "";
  ::unlink(next.c_str());
  ::unlink(marker.c_str());
  (void)sync_folder(split(target).dir);
  say_dropped(version);
  return version;
}

}  // namespace sorvane
