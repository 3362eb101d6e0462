// A stand-in for a new release in the end-to-end update test: a real
// program for this computer that takes over the way the café does (the
// single-instance lock in the runtime folder), without a window. It first
// reports what it was started with to $SORVANE_TEST_REPORT: its process id,
// then the descriptors it inherited. Ends after 60 s or on SIGTERM.
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "context/constants.h"
#include "platform/linux/single_instance.h"
#include "platform/linux/xdg_paths.h"

int main() {
  std::string fds;
  if (DIR* d = opendir("/proc/self/fd")) {
    int own = dirfd(d);
    while (dirent* e = readdir(d)) {
      if (e->d_name[0] != '.' && std::atoi(e->d_name) != own) fds += std::string(" ") + e->d_name;
    }
    closedir(d);
  }
  auto guard = sorvane::acquire_instance(sorvane::xdg_runtime_dir(), sorvane::kIdentifier);
  if (!guard || !*guard) return 3;  // another café runs: as the real program, end
  if (const char* report = std::getenv("SORVANE_TEST_REPORT")) {
    std::string temp = std::string(report) + ".tmp";
    if (FILE* f = std::fopen(temp.c_str(), "w")) {
      std::fprintf(f, "%d\n%s\n", static_cast<int>(getpid()), fds.c_str());
      std::fclose(f);
      std::rename(temp.c_str(), report);
    }
  }
  sleep(60);
  return 0;
}
