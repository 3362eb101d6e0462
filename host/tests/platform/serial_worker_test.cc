#include "platform/serial_worker.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <vector>

namespace sorvane {
namespace {

// The save files' calls rely on it: tasks run one at a time, in the order
// posted, off the poster's thread, and one that throws (anything) does not
// stop the next.
TEST(SerialWorkerTest, RunsTasksInOrderOffTheCallersThread) {
  SerialWorker worker("test-worker");
  std::mutex mu;
  std::condition_variable done;
  std::vector<int> order;
  bool off_caller = true;
  const auto caller = std::this_thread::get_id();
  testing::internal::CaptureStderr();
  for (int i = 0; i < 50; ++i) {
    worker.post([&, i] {
      std::lock_guard lock(mu);
      off_caller = off_caller && std::this_thread::get_id() != caller;
      order.push_back(i);
      done.notify_all();
      if (i == 10) throw std::runtime_error("one bad task");
      if (i == 20) throw 20;  // not a std::exception: it once ended the process
    });
  }
  std::unique_lock lock(mu);
  done.wait(lock, [&] { return order.size() == 50; });
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("test-worker task failed: one bad task\n"), std::string::npos) << said;
  EXPECT_NE(said.find("test-worker task failed\n"), std::string::npos) << said;
  for (int i = 0; i < 50; ++i) EXPECT_EQ(order[i], i);
  EXPECT_TRUE(off_caller);
}

}  // namespace
}  // namespace sorvane
