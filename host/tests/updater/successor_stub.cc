// A stand-in for a new release in the end-to-end update test: a real
// program for this computer that starts and takes over the way the café does
// (the start check; the ticket on its inherited pipe; the single-instance
// lock in the runtime folder; the hold on the install and the announcement
// to the program that started it; then its trial, and the program on disk
// replaced), without a window or a page. It reports what it was started
// with to $SORVANE_TEST_REPORT: its process id, the descriptors it
// inherited beyond its ticket, then the file it was started from. $SORVANE_TEST_STUB picks a faulty release
// instead: "die" ends with code 1 two seconds after taking the lock; "mute"
// never announces; "hang" stops for good right after taking the lock (and
// answers no knock). Otherwise it answers a later launch's knock.
// $SORVANE_TEST_STUB_DIE_MS ends it with code 1 that long after its start
// (the page's load, for a stub), announced or not.
// $SORVANE_TEST_STUB_PROOF_MS is how long it takes to show itself (1000 by
// default), $SORVANE_TEST_STUB_TRIAL_MS how long its trial runs from its
// start (2000), $SORVANE_TEST_STUB_LOCK_MS how long it waits before it
// takes the lock (0). Ends after 60 s or on SIGTERM.
#include <dirent.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "context/constants.h"
#include "platform/linux/linux_processes.h"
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

void sleep_ms(long ms) { usleep(static_cast<useconds_t>(ms * 1000)); }

long env_ms(const char* name, long fallback) {
  std::string value = env(name);
  return value.empty() ? fallback : std::atol(value.c_str());
}

}  // namespace

int main(int, char** argv) {
  auto ticket = sorvane::read_take_over_ticket();
  bool taking_over = ticket && ticket->starter_pid == static_cast<int>(getppid());
  std::string fds;
  if (DIR* d = opendir("/proc/self/fd")) {
    int own = dirfd(d);
    while (dirent* e = readdir(d)) {
      if (e->d_name[0] != '.' && std::atoi(e->d_name) != own) fds += std::string(" ") + e->d_name;
    }
    closedir(d);
  }
  std::string exe = own_path();
  std::string target = sorvane::install_target(exe);
  sorvane::InstallHold install;
  if (sorvane::settle_install(sorvane::linux_processes(), exe, taking_over, install).run_target) {
    execv(target.c_str(), argv);
    return 4;
  }
  if (long die_ms = env_ms("SORVANE_TEST_STUB_DIE_MS", 0); die_ms > 0) {
    std::thread([die_ms] {
      sleep_ms(die_ms);
      _exit(1);
    }).detach();
  }
  std::string dir = sorvane::xdg_runtime_dir();
  sleep_ms(env_ms("SORVANE_TEST_STUB_LOCK_MS", 0));
  auto guard = sorvane::acquire_instance(dir, sorvane::kIdentifier);
  if (!guard || !*guard) return 3;  // another café runs: as the real program, end
  if (std::string report = env("SORVANE_TEST_REPORT"); !report.empty()) {
    std::string temp = report + ".tmp";
    if (FILE* f = std::fopen(temp.c_str(), "w")) {
      std::fprintf(f, "%d\n%s\n%s\n", static_cast<int>(getpid()), fds.c_str(), exe.c_str());
      std::fclose(f);
      std::rename(temp.c_str(), report.c_str());
    }
  }
  std::string mode = env("SORVANE_TEST_STUB");
  if (mode == "hang") {
    for (;;) pause();
  }
  // A later launch knocks: answered as a café that shows itself, from a
  // thread of its own, so one that goes unanswered means this program is
  // stopped. The guard lives as long as the process.
  sorvane::InstanceGuard* held = guard->release();
  if (!held->answer_knocks([] { return sorvane::KnockAnswer::kShown; })) return 7;
  if (mode == "die") {
    sleep(2);
    return 1;
  }
  if (taking_over && mode != "mute") {
    sleep_ms(env_ms("SORVANE_TEST_STUB_PROOF_MS", 1000));
    bool on_trial = target != exe;
    if (on_trial) {
      auto held = sorvane::hold_install(target);
      if (!held) return 5;
      install = std::move(*held);
    }
    auto answer = sorvane::announce_take_over(dir, sorvane::kIdentifier, ticket->token, ticket->starter_pid);
    if (answer != sorvane::Announcement::kRefused) {
      if (!on_trial) {
        sorvane::finish_install(exe);
      } else {
        sleep_ms(env_ms("SORVANE_TEST_STUB_TRIAL_MS", 2000));
        if (!sorvane::confirm_install(target)) return 6;
      }
    }
  }
  sleep(60);
  return 0;
}
