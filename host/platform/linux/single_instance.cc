#include "platform/linux/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <system_error>
#include <thread>

#include "platform/instance_knock.h"

namespace sorvane {
namespace {

constexpr char kKnock[] = "launch\n";
constexpr char kTookOver[] = "took-over ";
constexpr char kAcknowledged[] = "ok\n";

std::string take_over_socket(const std::string& dir, std::string_view identifier) {
  return dir + "/" + std::string(identifier) + ".takeover.sock";
}

// A connected socket's peer as the system saw it connect or listen.
bool peer_is(int fd, int pid) {
  ucred cred{};
  socklen_t len = sizeof(cred);
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == getuid() && cred.pid == pid;
}

void set_timeouts(int fd, long ms) {
  timeval tv{ms / 1000, (ms % 1000) * 1000};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof(tv));
}

// Whole or not at all, and never a SIGPIPE: the other side may have gone.
bool send_line(int fd, std::string_view line) {
  return send(fd, line.data(), line.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(line.size());
}

std::string os_error(const std::string& what) { return what + ": " + std::strerror(errno); }

Status make_dirs(const std::string& dir) {
  for (size_t i = 1; i <= dir.size(); ++i) {
    if (i != dir.size() && dir[i] != '/') continue;
    std::string part = dir.substr(0, i);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return fail(os_error("cannot create " + part));
  }
  return {};
}

Result<sockaddr_un> socket_address(const std::string& path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (path.size() >= sizeof(addr.sun_path)) return fail("socket path too long: " + path);
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return addr;
}

// A non-blocking socket listening at path that only this user can reach. A
// file already at path is removed first: the caller knows it to be stale.
Result<int> listen_private(const std::string& path, int backlog) {
  auto addr = socket_address(path);
  if (!addr) return fail(addr.error());
  unlink(path.c_str());
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return fail(os_error("cannot create socket"));
  mode_t old_mask = umask(0077);
  int bound = bind(fd, reinterpret_cast<sockaddr*>(&*addr), sizeof(*addr));
  umask(old_mask);
  if (bound != 0 || listen(fd, backlog) != 0) {
    std::string error = os_error("cannot listen on " + path);
    close(fd);
    return fail(error);
  }
  return fd;
}

// Tells the running instance of this launch and reads its answer. A café
// that is stopped never answers (its socket still takes the connection).
Heard knock(const std::string& path) {
  auto addr = socket_address(path);
  if (!addr) return Heard::kUnreachable;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return Heard::kUnreachable;
  // Before connecting: a holder that takes no knocks fills its queue, and a
  // connect to a full queue would wait without end.
  set_timeouts(fd, kAnswerWaitMs);
  if (connect(fd, reinterpret_cast<sockaddr*>(&*addr), sizeof(*addr)) != 0) {
    const bool busy = errno == EAGAIN;
    close(fd);
    return busy ? Heard::kSilent : Heard::kUnreachable;
  }
  char buf[16] = {};
  ssize_t n = -1;
  if (send_line(fd, kKnock)) n = read(fd, buf, sizeof(buf) - 1);
  const bool timed_out = n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  close(fd);
  // Hung up without a word: the holder is going (its socket closes a moment
  // before its lock), not stopped; only a stopped one lets the wait run out.
  if (n <= 0) return timed_out ? Heard::kSilent : Heard::kUnreachable;
  return heard_from(parse_knock_answer(std::string_view(buf, static_cast<size_t>(n))));
}

void say_given_up(Heard heard, bool stopped, const std::string& lock_path, const std::string& socket_path) {
  switch (heard) {
    case Heard::kStarting:
    case Heard::kBusy:
      std::fprintf(stderr, "[sorvane] the running instance is still starting; this start ends\n");
      return;
    case Heard::kEnding:
      std::fprintf(stderr, "[sorvane] the running instance is ending but keeps its lock; this start ends\n");
      return;
    case Heard::kUnreachable:
      std::fprintf(stderr, "[sorvane] cannot reach the running instance at %s; this start ends\n", socket_path.c_str());
      return;
    default:
      if (stopped) {
        std::fprintf(stderr, "[sorvane] the stopped instance did not let go of %s; this start ends\n",
                     lock_path.c_str());
      } else {
        std::fprintf(stderr, "[sorvane] the running instance does not answer; this start ends\n");
      }
  }
}

// The lock is held by another instance: asks it until it shows itself (true:
// this launch ends), lets go (false: the lock is ours now) or gives up
// (true). A hung or silent holder may be stopped once by on_silent_holder.
bool told_holder(int lock_fd, const std::string& lock_path, const std::string& socket_path,
                 const std::function<bool()>& on_silent_holder, Processes& os) {
  const int64_t since = os.monotonic_ms();
  bool stop_tried = false;
  bool stopped = false;
  for (;;) {
    const Heard heard = knock(socket_path);
    switch (next_launch_step(heard, os.monotonic_ms() - since, stop_tried)) {
      case LaunchStep::kEnd:
        return true;
      case LaunchStep::kGiveUp:
        say_given_up(heard, stopped, lock_path, socket_path);
        return true;
      case LaunchStep::kStop:
        stop_tried = true;
        stopped = on_silent_holder && on_silent_holder();
        break;
      case LaunchStep::kWait:
        break;
    }
    if (lock_within(os, kAskAgainMs, [lock_fd] { return flock(lock_fd, LOCK_EX | LOCK_NB) == 0; })) return false;
  }
}

}  // namespace

InstanceGuard::~InstanceGuard() {
  if (answering_.joinable()) {
    (void)!write(stop_fd_[1], "x", 1);
    answering_.join();
  }
  for (int fd : stop_fd_) {
    if (fd >= 0) close(fd);
  }
  if (listen_fd_ >= 0) {
    close(listen_fd_);
    unlink(socket_path_.c_str());
  }
  if (lock_fd_ >= 0) close(lock_fd_);
}

bool InstanceGuard::answer_one(const std::function<KnockAnswer()>& answer) {
  int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) return false;
  bool asked = false;
  ucred cred{};
  socklen_t len = sizeof(cred);
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == getuid()) {
    set_timeouts(fd, 500);
    char buf[16] = {};
    ssize_t n = read(fd, buf, sizeof(buf) - 1);
    asked = n == static_cast<ssize_t>(sizeof(kKnock) - 1) && std::strcmp(buf, kKnock) == 0;
    if (asked) {
      (void)send_line(fd, knock_answer_line(answer()));
    }
  }
  close(fd);
  return asked;
}

Status InstanceGuard::answer_knocks(std::function<KnockAnswer()> answer) {
  if (answering_.joinable()) return fail("knocks are answered already");
  if (pipe2(stop_fd_, O_CLOEXEC) != 0) return fail(os_error("cannot make the knock thread's pipe"));
  // Its own thread, not the main loop: a café still building its window, or
  // one whose main loop is held, answers all the same.
  answering_ = std::thread([this, answer = std::move(answer)] {
    pthread_setname_np(pthread_self(), "knocks");
    for (;;) {
      pollfd ready[2] = {{listen_fd_, POLLIN, 0}, {stop_fd_[0], POLLIN, 0}};
      if (poll(ready, 2, -1) < 0 && errno != EINTR) return;
      if (ready[1].revents != 0) return;
      if (ready[0].revents != 0) answer_one(answer);
    }
  });
  return {};
}

bool instance_socket_present(const std::string& dir, std::string_view identifier) {
  struct stat st {};
  std::string path = dir + "/" + std::string(identifier) + ".sock";
  return lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

Result<std::unique_ptr<InstanceGuard>> acquire_instance(const std::string& dir, std::string_view identifier,
                                                        const std::function<bool()>& on_silent_holder, Processes& os) {
  if (auto made = make_dirs(dir); !made) return fail(made.error());
  std::string base = dir + "/" + std::string(identifier);
  std::unique_ptr<InstanceGuard> guard(new InstanceGuard());
  guard->socket_path_ = base + ".sock";
  std::string lock_path = base + ".lock";
  guard->lock_fd_ = open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (guard->lock_fd_ < 0) return fail(os_error("cannot open " + lock_path));
  if (flock(guard->lock_fd_, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK) return fail(os_error("cannot lock " + lock_path));
    if (told_holder(guard->lock_fd_, lock_path, guard->socket_path_, on_silent_holder, os)) {
      return std::unique_ptr<InstanceGuard>();
    }
    guard->waited_ = true;
  }
  // We hold the lock, so a socket file left here belongs to a dead instance.
  auto fd = listen_private(guard->socket_path_, 8);
  if (!fd) return fail(fd.error());
  guard->listen_fd_ = *fd;
  return guard;
}

Result<std::unique_ptr<TakeOverChannel>> TakeOverChannel::open(const std::string& dir, std::string_view identifier) {
  std::unique_ptr<TakeOverChannel> channel(new TakeOverChannel());
  channel->path_ = take_over_socket(dir, identifier);
  // Only the holder of the instance lock opens it, so one left here is stale.
  auto fd = listen_private(channel->path_, 4);
  if (!fd) return fail(fd.error());
  channel->fd_ = *fd;
  return channel;
}

TakeOverChannel::~TakeOverChannel() {
  if (fd_ >= 0) {
    close(fd_);
    unlink(path_.c_str());
  }
}

bool TakeOverChannel::take_announcement(int pid, std::string_view token, int wait_ms) {
  pollfd waiting{fd_, POLLIN, 0};
  if (poll(&waiting, 1, wait_ms) <= 0) return false;
  int fd = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) return false;
  bool ok = false;
  if (peer_is(fd, pid)) {
    set_timeouts(fd, 500);
    std::string want = kTookOver + std::string(token) + "\n";
    std::string got(want.size() + 1, '\0');
    ssize_t n = read(fd, got.data(), got.size());
    ok = n == static_cast<ssize_t>(want.size()) && got.compare(0, want.size(), want) == 0;
    if (ok) ok = send_line(fd, kAcknowledged);
  }
  close(fd);
  return ok;
}

Result<int> take_over_ticket_pipe(std::string_view token) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return fail(os_error("cannot make the take-over pipe"));
  std::string ticket = std::string(token) + " " + std::to_string(getpid()) + "\n";
  // Far below the pipe's buffer: written whole before the program starts.
  bool written = write(fds[1], ticket.data(), ticket.size()) == static_cast<ssize_t>(ticket.size());
  close(fds[1]);
  if (!written) {
    close(fds[0]);
    return fail(os_error("cannot write the take-over pipe"));
  }
  return fds[0];
}

std::optional<TakeOverTicket> read_take_over_ticket() {
  std::optional<TakeOverTicket> ticket;
  if (const char* token = std::getenv(kEarlierTakeOverVariable); token && *token) {
    ticket = TakeOverTicket{token, static_cast<int>(getppid())};
  }
  const char* fd_text = std::getenv(kTakeOverFdVariable);
  // Only our own pipe on our own descriptor: anything else is not read, so
  // a stray variable cannot make a plain start wait.
  struct stat st {};
  if (fd_text && std::string_view(fd_text) == std::to_string(kTakeOverFd) && fstat(kTakeOverFd, &st) == 0 &&
      S_ISFIFO(st.st_mode)) {
    char buf[128] = {};
    pollfd ready{kTakeOverFd, POLLIN, 0};
    ssize_t n = poll(&ready, 1, 1000) == 1 ? read(kTakeOverFd, buf, sizeof(buf) - 1) : -1;
    close(kTakeOverFd);
    char token[65] = {};
    int pid = 0;
    if (n > 0 && std::sscanf(buf, "%64s %d", token, &pid) == 2 && pid > 0) ticket = TakeOverTicket{token, pid};
  }
  unsetenv(kEarlierTakeOverVariable);
  unsetenv(kTakeOverFdVariable);
  return ticket;
}

Announcement announce_take_over(const std::string& dir, std::string_view identifier, std::string_view token,
                                int parent_pid) {
  // The program that started us waits on the channel for as long as it
  // lives and has not stopped us; once it ended, nobody waits.
  auto gone_or_refused = [&] { return getppid() == parent_pid ? Announcement::kRefused : Announcement::kGone; };
  auto addr = socket_address(take_over_socket(dir, identifier));
  if (!addr) return gone_or_refused();
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return gone_or_refused();
  if (connect(fd, reinterpret_cast<sockaddr*>(&*addr), sizeof(*addr)) != 0 || !peer_is(fd, parent_pid)) {
    close(fd);
    return gone_or_refused();
  }
  set_timeouts(fd, 5000);
  std::string message = kTookOver + std::string(token) + "\n";
  char answer[8] = {};
  bool acknowledged = send_line(fd, message) && read(fd, answer, sizeof(answer) - 1) == sizeof(kAcknowledged) - 1 &&
                      std::strcmp(answer, kAcknowledged) == 0;
  close(fd);
  return acknowledged ? Announcement::kAcknowledged : gone_or_refused();
}

}  // namespace sorvane
