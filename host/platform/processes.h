// The other processes as the system shows them, and a clock to wait on
// them: the one seam for finding, stopping and waiting for a program's
// processes. Linux reads /proc (platform/linux); tests use a fake, whose
// clock moves only when something sleeps.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sorvane {

class Processes {
 public:
  virtual ~Processes() = default;
  // The processes whose program is the file at path, this one aside.
  virtual std::vector<int> running(const std::string& path) = 0;
  // Whether process pid runs the file at path.
  virtual bool runs_file(int pid, const std::string& path) = 0;
  // The parent of process pid, 0 when unknown.
  virtual int parent_of(int pid) = 0;
  // Whether process pid has ended: gone, or a zombie with no thread left
  // (its files, its locks among them, go with its last thread).
  virtual bool ended(int pid) = 0;
  // Kills process pid at once (no chance to clean up).
  virtual void kill(int pid) = 0;
  virtual int64_t monotonic_ms() = 0;
  virtual void sleep_ms(int64_t ms) = 0;
};

// Tries try_lock every few ms until it holds (true) or wait_ms have passed.
bool lock_within(Processes& os, int64_t wait_ms, const std::function<bool()>& try_lock);

// Kills whatever runs the file at path and waits, up to kLetGoMs, until
// each has ended. False when one still had not.
bool stop_running(Processes& os, const std::string& path);

}  // namespace sorvane
