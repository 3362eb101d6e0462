// A count another thread can sleep on: the window's changes are counted on
// the main thread, and the click-through poll's rest ends when one comes.
#pragma once

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>

namespace sorvane {

class ChangeSignal {
 public:
  using Clock = std::chrono::steady_clock;
  enum class Woken { kTimeUp, kOther, kSignal };

  ChangeSignal() : fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
  ~ChangeSignal() {
    if (fd_ >= 0) close(fd_);
  }
  ChangeSignal(const ChangeSignal&) = delete;
  ChangeSignal& operator=(const ChangeSignal&) = delete;

  void raise() {
    uint64_t one = 1;
    if (fd_ >= 0) (void)!write(fd_, &one, sizeof one);
  }

  // Sleeps until the signal is raised (its count is then read off), other_fd
  // turns readable, or the deadline passes. It looks once even when the time
  // is up, so a signal raised before is read off. Without a descriptor from
  // the system it only waits out its time.
  Woken wait(Clock::time_point deadline, int other_fd = -1) const {
    Sleeper sleeper(sleepers_);
    for (;;) {
      auto left = std::max<int64_t>(0, std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count());
      pollfd fds[2] = {{other_fd, POLLIN, 0}, {fd_, POLLIN, 0}};
      int n = poll(fds, 2, static_cast<int>(left));
      if (n < 0 && errno == EINTR && left > 0) continue;
      if (n <= 0) return Woken::kTimeUp;
      if (fds[1].revents != 0) {
        uint64_t count = 0;
        (void)!read(fd_, &count, sizeof count);
        return Woken::kSignal;
      }
      if (fds[0].revents != 0) return Woken::kOther;
    }
  }

  // How many threads are inside wait() now, for tests that raise a change
  // once a rest has begun rather than after a guessed delay.
  int sleepers() const { return sleepers_.load(); }

 private:
  struct Sleeper {
    explicit Sleeper(std::atomic<int>& n) : n(n) { n.fetch_add(1); }
    ~Sleeper() { n.fetch_sub(1); }
    std::atomic<int>& n;
  };

  int fd_;
  mutable std::atomic<int> sleepers_{0};
};

}  // namespace sorvane
