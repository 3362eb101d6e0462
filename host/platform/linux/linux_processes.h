// Processes over /proc, with the steady clock and real sleeps.
#pragma once

#include <optional>

#include "platform/processes.h"

namespace sorvane {

// The fields of /proc/<pid>/stat the host reads: "pid (name) state ppid
// ...", where the name may hold anything but ends at the last ')'.
struct ProcStat {
  char state = 0;
  int ppid = 0;
};
std::optional<ProcStat> read_proc_stat(int pid);

Processes& linux_processes();

}  // namespace sorvane
