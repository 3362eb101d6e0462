// Kills a process that saves in a loop, at random points, many times over the
// same data directory, and checks after every kill that the store still holds
// the last acknowledged save (or the one after it) and whole backups.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <random>

#include "app/save_store.h"

namespace sorvane {
namespace {

// Must match the driver: the pad is derived from n.
std::string pad_for(long n) { return std::string(16 * 1024, static_cast<char>('a' + n % 26)); }

struct DriverRun {
  std::vector<long> acknowledged;
  bool killed = false;
};

// Runs the driver; kills it after `kill_after_lines` acknowledgements plus a
// short random delay, unless it kills itself first (die_after >= 0).
DriverRun run_driver(const std::string& dir, long die_after, int kill_after_lines, int delay_us) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  std::string die = std::to_string(die_after);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[1], STDOUT_FILENO);
    ::execl(SORVANE_SAVE_CRASH_DRIVER, SORVANE_SAVE_CRASH_DRIVER, dir.c_str(), die.c_str(), nullptr);
    ::_exit(127);
  }
  ::close(fds[1]);
  DriverRun run;
  std::string pending;
  char buf[256];
  bool sent = false;
  for (;;) {
    ssize_t got = ::read(fds[0], buf, sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    pending.append(buf, static_cast<size_t>(got));
    for (size_t nl; (nl = pending.find('\n')) != std::string::npos; pending.erase(0, nl + 1)) {
      run.acknowledged.push_back(std::stol(pending.substr(0, nl)));
    }
    if (!sent && kill_after_lines >= 0 && static_cast<int>(run.acknowledged.size()) >= kill_after_lines) {
      // Land somewhere inside the next save rather than always at its start.
      auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(delay_us);
      while (std::chrono::steady_clock::now() < until) {
      }
      ::kill(pid, SIGKILL);
      sent = true;
    }
  }
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  run.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  return run;
}

TEST(SaveCrashTest, SurvivesKillsAtRandomPointsOfASaveStream) {
  // A kill loses no flushed or unflushed bytes (the kernel keeps them), so a
  // memory-backed folder tests the same thing without waiting for the disk.
  char tmpl[] = "/dev/shm/sorvane-crash-XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  struct Cleanup {
    const char* path;
    ~Cleanup() { std::filesystem::remove_all(path); }
  } cleanup{tmpl};
  const std::string dir = std::string(tmpl) + "/data";
  Files& disk = posix_files();

  std::mt19937 rng(20261214);
  long last_acknowledged = 0;
  long on_disk = 0;  // n of save.json after the last kill
  int survived = 0;
  const int kKills = 200;
  for (int round = 0; round < kKills; ++round) {
    // Half the kills land on an exact step (the driver kills itself before
    // its k-th file change); half come from outside at a random moment.
    bool exact = round % 2 == 0;
    long die_after = exact ? std::uniform_int_distribution<long>(0, 30)(rng) : -1;
    int lines = exact ? -1 : std::uniform_int_distribution<int>(1, 3)(rng);
    int delay_us = std::uniform_int_distribution<int>(0, 1500)(rng);
    DriverRun run = run_driver(dir, die_after, lines, delay_us);
    SCOPED_TRACE("round " + std::to_string(round) +
                 (exact ? ", self-kill before change " + std::to_string(die_after)
                        : ", killed after " + std::to_string(lines) + " saves"));
    ASSERT_TRUE(run.killed) << "the driver ended on its own";
    // The newest save the driver saw complete (or found on start).
    long base = on_disk;
    if (!run.acknowledged.empty()) {
      ASSERT_EQ(run.acknowledged.front(), on_disk + 1) << "resumed from the wrong save";
      last_acknowledged = base = run.acknowledged.back();
    }

    auto current = read_json_object(disk, dir + "/save.json");
    if (base == 0 && !current) continue;  // killed before the very first save
    ASSERT_TRUE(current) << "save.json does not read as an object";
    long n = (*current)["n"].get<long>();
    on_disk = n;
    EXPECT_TRUE(n == base || n == base + 1) << n << " on disk after save " << base;
    EXPECT_EQ((*current)["pad"], pad_for(n));
    EXPECT_FALSE(disk.exists(dir + "/save.corrupt.json"));

    // Backups: whole saves, never newer than the one before them, and the
    // newest of them at most one save behind.
    long newer = n;
    std::optional<long> newest_backup;
    for (int g = 1; g <= 3; ++g) {
      std::string path = dir + "/" + backup_name(g);
      if (!disk.exists(path)) continue;
      auto bak = read_json_object(disk, path);
      ASSERT_TRUE(bak) << backup_name(g) << " is torn";
      long b = (*bak)["n"].get<long>();
      EXPECT_EQ((*bak)["pad"], pad_for(b)) << backup_name(g);
      EXPECT_LE(b, newer) << backup_name(g);
      newer = b;
      if (!newest_backup) newest_backup = b;
    }
    if (n >= 2) {
      ASSERT_TRUE(newest_backup) << "every backup is gone";
      EXPECT_GE(*newest_backup, n - 1);
    }
    if (::testing::Test::HasFailure()) break;
    ++survived;
  }
  std::cout << "[ crash    ] survived " << survived << " of " << kKills << " kills; " << last_acknowledged
            << " saves acknowledged\n";
  EXPECT_EQ(survived, kKills);
}

}  // namespace
}  // namespace sorvane
