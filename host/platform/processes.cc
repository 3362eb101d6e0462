/*
 * Polls through Processes in short sleeps until a lock is taken or killed processes have ended, or
 * the time is up.
 */
#include "platform/processes.h"

#include <algorithm>

#include "platform/instance_knock.h"

namespace sorvane {
namespace {

constexpr int64_t kStepMs = 10;

}  // namespace

bool lock_within(Processes& os, int64_t wait_ms, const std::function<bool()>& try_lock) {
  const int64_t since = os.monotonic_ms();
  for (;;) {
    if (try_lock()) return true;
    // Checked after a try, so a wait_ms of 0 still tries once.
    if (os.monotonic_ms() - since >= wait_ms) return false;
    os.sleep_ms(kStepMs);
  }
}

bool stop_running(Processes& os, const std::string& path) {
  // Listed once: a process started later is neither killed nor waited for.
  std::vector<int> left = os.running(path);
  for (int pid : left) os.kill(pid);
  const int64_t since = os.monotonic_ms();
  for (;;) {
    std::erase_if(left, [&os](int pid) { return os.ended(pid); });
    if (left.empty()) return true;
    if (os.monotonic_ms() - since >= kLetGoMs) return false;
    os.sleep_ms(kStepMs);
  }
}

}  // namespace sorvane
