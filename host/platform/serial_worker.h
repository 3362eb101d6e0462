// One worker thread that runs the tasks handed to it one after the other, in
// the order given: work that must keep its order (the save files) but has no
// business on the main thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <thread>

#include "platform/mutex.h"

namespace sorvane {

class SerialWorker {
 public:
  // name: the thread's name, at most 15 characters.
  explicit SerialWorker(const char* name) : name_(name) {}
  SerialWorker(const SerialWorker&) = delete;
  SerialWorker& operator=(const SerialWorker&) = delete;
  // Runs what is queued, then ends the thread. (The café's process ends
  // through _exit and never gets here.)
  ~SerialWorker();  // NOLINT(bugprone-exception-escape): see its definition

  // Queues task; the thread starts with the first one. A task that throws,
  // whatever it throws, is reported on standard error and the next one runs.
  void post(std::function<void()> task) EXCLUDES(mu_);

 private:
  void run() EXCLUDES(mu_);
  // The next task, once there is one; none when stopping with nothing left.
  std::function<void()> next() EXCLUDES(mu_);

  const char* name_;
  Mutex mu_;
  std::condition_variable_any wake_;
  std::deque<std::function<void()>> tasks_ GUARDED_BY(mu_);
  bool stopping_ GUARDED_BY(mu_) = false;
  std::thread thread_ GUARDED_BY(mu_);
};

}  // namespace sorvane
