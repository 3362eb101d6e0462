// A count another thread can sleep on: the window's changes are counted on
// the main thread, and the click-through poll's rest ends when one comes.
#pragma once

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace sorvane {

class ChangeSignal {
 public:
  ChangeSignal() : fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
  ~ChangeSignal() {
    if (fd_ >= 0) close(fd_);
  }
  ChangeSignal(const ChangeSignal&) = delete;
  ChangeSignal& operator=(const ChangeSignal&) = delete;

  // Readable once something was raised, until the sleeper reads the count
  // off; -1 when the system gave no descriptor (sleepers then wait out
  // their time).
  int fd() const { return fd_; }
  void raise() {
    uint64_t one = 1;
    if (fd_ >= 0) (void)!write(fd_, &one, sizeof one);
  }

 private:
  int fd_;
};

}  // namespace sorvane
