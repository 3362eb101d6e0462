// An annotated mutex so clang's -Wthread-safety can check guards and lock
// order. A lock whose holder threw while holding it is poisoned: every later
// attempt to take it throws, ending the thread that tries (host threads catch
// at their top and print one diagnostic line).
#pragma once

#include <mutex>
#include <stdexcept>

#include "platform/thread_annotations.h"

namespace sorvane {

class CAPABILITY("mutex") Mutex {
 public:
  void lock() ACQUIRE() {
    mu_.lock();
    if (poisoned_) {
      mu_.unlock();
      throw std::runtime_error("poisoned lock");
    }
  }
  void unlock() RELEASE() { mu_.unlock(); }
  void poison() { poisoned_ = true; }

 private:
  std::mutex mu_;
  bool poisoned_ = false;
};

class SCOPED_CAPABILITY MutexLock {
 public:
  explicit MutexLock(Mutex& mu) ACQUIRE(mu) : mu_(mu), exceptions_(std::uncaught_exceptions()) { mu_.lock(); }
  ~MutexLock() RELEASE() {
    if (std::uncaught_exceptions() > exceptions_) mu_.poison();
    mu_.unlock();
  }
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

 private:
  Mutex& mu_;
  int exceptions_;
};

}  // namespace sorvane
