// Kills a process that saves in a loop, at random points, many times over the
// same data directory, and checks after every kill that the store still holds
// the last acknowledged save (or the one after it) and whole backups.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <random>

#include "app/save_store.h"

namespace sorvane {
namespace {

// Must match the driver: the pad is derived from n.
std::string pad_for(long n) { return std::string(size_t{16} * 1024, static_cast<char>('a' + n % 26)); }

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

// The generations on disk, newest first: save.json, then save.bak1.json to
// save.bak3.json, each a whole save (a missing one is skipped: a save cut
// short between its renames leaves one name empty). They must be
// consecutive saves: one save under two names, or a save skipped, means a
// generation went early.
std::vector<long> checked_chain(Files& disk, const std::string& dir) {
  std::vector<long> chain;
  for (const std::string name : {"save.json", "save.bak1.json", "save.bak2.json", "save.bak3.json"}) {
    if (!disk.exists(dir + "/" + name)) continue;
    auto value = read_json_object(disk, dir + "/" + name);
    EXPECT_TRUE(value) << name << " is torn";
    if (!value) continue;
    long n = (*value)["n"].get<long>();
    EXPECT_EQ((*value)["pad"], pad_for(n)) << name;
    if (!chain.empty()) EXPECT_EQ(n, chain.back() - 1) << name << " after " << chain.back();
    chain.push_back(n);
  }
  return chain;
}

// A save as the driver writes it.
Json save_for(long n) { return Json{{"n", n}, {"pad", pad_for(n)}}; }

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

    std::vector<long> chain = checked_chain(disk, dir);
    if (base == 0 && chain.empty()) continue;  // killed before the very first save
    ASSERT_FALSE(chain.empty()) << "no save on disk";
    long n = chain.front();
    on_disk = n;
    EXPECT_TRUE(n == base || n == base + 1) << n << " on disk after save " << base;
    EXPECT_FALSE(disk.exists(dir + "/save.corrupt.json"));
    // Mid-save, one generation may be between names; never more.
    EXPECT_GE(chain.size() + 1, static_cast<size_t>(std::min(n, 4L)));
    if (::testing::Test::HasFailure()) break;
    ++survived;
  }
  std::cout << "[ crash    ] survived " << survived << " of " << kKills << " kills; " << last_acknowledged
            << " saves acknowledged\n";
  EXPECT_EQ(survived, kKills);
}

// The driver kills itself at each step of a save in turn (each file change,
// and halfway through each write), over a store that holds four saves. After
// every kill the saves on disk are consecutive, none under two names, at most
// one between names; the next save that completes leaves the last four in order.
TEST(SaveCrashTest, AKillAtEveryStepLeavesNoDuplicateAndLosesNoGeneration) {
  char tmpl[] = "/dev/shm/sorvane-steps-XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  struct Cleanup {
    const char* path;
    ~Cleanup() { std::filesystem::remove_all(path); }
  } cleanup{tmpl};
  Files& disk = posix_files();
  for (long step = 0; step < 30; ++step) {
    SCOPED_TRACE("killed at step " + std::to_string(step));
    const std::string dir = std::string(tmpl) + "/run" + std::to_string(step);
    ASSERT_TRUE(disk.create_dirs(dir).ok());
    for (long n = 5; n >= 2; --n) {
      std::string name = n == 5 ? "save.json" : backup_name(static_cast<int>(5 - n));
      ASSERT_TRUE(disk.write_synced(dir + "/" + name, save_for(n).dump()).ok());
    }
    DriverRun run = run_driver(dir, step, -1, 0);
    ASSERT_TRUE(run.killed);
    long acknowledged = run.acknowledged.empty() ? 5 : run.acknowledged.back();

    std::vector<long> chain = checked_chain(disk, dir);
    ASSERT_FALSE(chain.empty());
    EXPECT_TRUE(chain.front() == acknowledged || chain.front() == acknowledged + 1) << chain.front();
    EXPECT_GE(chain.size(), 3u);

    auto loaded = load_game(disk, dir);
    ASSERT_TRUE(loaded && loaded->save);
    long next = (*loaded->save)["n"].get<long>() + 1;
    ASSERT_TRUE(save_game(disk, dir, save_for(next)).ok());
    EXPECT_EQ(checked_chain(disk, dir), (std::vector<long>{next, next - 1, next - 2, next - 3}));
    if (::testing::Test::HasFailure()) break;
  }
}

}  // namespace
}  // namespace sorvane
