/*
 * Queues tasks under mu_ and runs them on one thread, which the first post starts. The thread
 * takes each task through next() and runs it without the lock, so a running task may itself post.
 */
#include "platform/serial_worker.h"

#include <pthread.h>

#include <cstdio>
#include <exception>

namespace sorvane {

void SerialWorker::post(std::function<void()> task) {
  MutexLock lock(mu_);
  tasks_.push_back(std::move(task));
  if (!thread_.joinable()) {
    thread_ = std::thread([this] { run(); });
  }
  wake_.notify_one();
}

// A lock or join that fails here leaves nothing sound to go on with: the
// exception ends the program.
SerialWorker::~SerialWorker() {  // NOLINT(bugprone-exception-escape)
  std::thread thread;
  {
    MutexLock lock(mu_);
    stopping_ = true;
    // Moved out so that the join happens without mu_, which next() needs to see stopping_; joining
    // under the lock would deadlock.
    thread = std::move(thread_);
  }
  wake_.notify_one();
  if (thread.joinable()) thread.join();
}

std::function<void()> SerialWorker::next() {
  MutexLock lock(mu_);
  while (tasks_.empty() && !stopping_) wake_.wait(mu_);
  // Stopping alone does not end the loop: queued tasks still run, and only an empty queue yields
  // the empty function that ends run().
  if (tasks_.empty()) return nullptr;
  std::function<void()> task = std::move(tasks_.front());
  tasks_.pop_front();
  return task;
}

void SerialWorker::run() {
  pthread_setname_np(pthread_self(), name_);
  while (std::function<void()> task = next()) {
    try {
      task();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "[sorvane] %s task failed: %s\n", name_, e.what());
    } catch (...) {
      std::fprintf(stderr, "[sorvane] %s task failed\n", name_);
    }
  }
}

}  // namespace sorvane
