// A stand-in for a new release in the end-to-end update test: a real
// program for this computer that starts and takes over the way the café does
// (an install cut short is undone first; the single-instance lock in the
// runtime folder; the announcement to the program that started it, then the
// install finished on disk), without a window. It reports what it was
// started with to $SORVANE_TEST_REPORT: its process id, then the descriptors
// it inherited. $SORVANE_TEST_STUB picks a faulty release instead:
// "die" ends with code 1 two seconds after taking the lock; "mute" never
// announces. $SORVANE_TEST_STUB_PROOF_MS is how long it takes to prove
// itself (1000 by default), $SORVANE_TEST_STUB_LOCK_MS how long it waits
// before it takes the lock (0). Ends after 60 s or on SIGTERM.
#include <dirent.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "context/constants.h"
#include "platform/linux/single_instance.h"
#include "platform/linux/xdg_paths.h"
#include "updater/package_file.h"

namespace {

std::string env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string own_path() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

}  // namespace

int main(int, char** argv) {
  std::string fds;
  if (DIR* d = opendir("/proc/self/fd")) {
    int own = dirfd(d);
    while (dirent* e = readdir(d)) {
      if (e->d_name[0] != '.' && std::atoi(e->d_name) != own) fds += std::string(" ") + e->d_name;
    }
    closedir(d);
  }
  std::string token = env(sorvane::kTakeOverVariable);
  unsetenv(sorvane::kTakeOverVariable);
  int parent = static_cast<int>(getppid());
  std::string exe = own_path();
  sorvane::InstallHold install;
  if (sorvane::settle_install(exe, !token.empty(), install) == sorvane::StartCheck::kRolledBack) {
    execv(exe.c_str(), argv);
    return 4;
  }
  std::string dir = sorvane::xdg_runtime_dir();
  usleep(static_cast<useconds_t>(std::atoi(env("SORVANE_TEST_STUB_LOCK_MS").c_str()) * 1000));
  auto guard = sorvane::acquire_instance(dir, sorvane::kIdentifier);
  if (!guard || !*guard) return 3;  // another café runs: as the real program, end
  if (std::string report = env("SORVANE_TEST_REPORT"); !report.empty()) {
    std::string temp = report + ".tmp";
    if (FILE* f = std::fopen(temp.c_str(), "w")) {
      std::fprintf(f, "%d\n%s\n", static_cast<int>(getpid()), fds.c_str());
      std::fclose(f);
      std::rename(temp.c_str(), report.c_str());
    }
  }
  std::string mode = env("SORVANE_TEST_STUB");
  if (mode == "die") {
    sleep(2);
    return 1;
  }
  if (!token.empty() && mode != "mute") {
    std::string proof = env("SORVANE_TEST_STUB_PROOF_MS");
    usleep(static_cast<useconds_t>((proof.empty() ? 1000 : std::atoi(proof.c_str())) * 1000));
    if (sorvane::announce_take_over(dir, sorvane::kIdentifier, token, parent) != sorvane::Announcement::kRefused) {
      sorvane::finish_install(exe);
    }
  }
  sleep(60);
  return 0;
}
