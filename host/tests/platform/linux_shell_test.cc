// The Linux shell's process calls that need no display.
#include "platform/linux/linux_shell.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace sorvane {
namespace {

std::string testing_error_of(const Status& s) { return s ? "ok" : s.error(); }

TEST(LinuxShell, RunOnMainMarshalsToTheConstructingThreadAndWaits) {
  LinuxShell shell(LinuxShellOptions{});
  std::thread::id main_id = std::this_thread::get_id();
  std::thread::id ran_on;
  std::atomic<bool> returned{false};
  int value = 0;
  std::thread worker([&] {
    shell.run_on_main([&] {
      ran_on = std::this_thread::get_id();
      value = 42;
    });
    returned = true;
  });
  for (int i = 0; i < 500 && !returned; ++i) {
    g_main_context_iteration(nullptr, FALSE);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  worker.join();
  EXPECT_EQ(ran_on, main_id);
  EXPECT_EQ(value, 42);

  // On the main thread itself it runs at once.
  bool inline_ran = false;
  shell.run_on_main([&] { inline_ran = true; });
  EXPECT_TRUE(inline_ran);
}

// Standard error into a pipe for the life of the object, so a test can wait
// for a line a thread writes instead of sleeping and hoping it came.
class StderrPipe {
 public:
  StderrPipe() {
    EXPECT_EQ(pipe(fds_), 0);
    std::fflush(stderr);
    saved_ = dup(2);
    dup2(fds_[1], 2);
    close(fds_[1]);
  }
  ~StderrPipe() {
    std::fflush(stderr);
    dup2(saved_, 2);
    close(saved_);
    close(fds_[0]);
  }
  // Everything up to and including the next newline; what came when `limit` runs out.
  std::string next_line(std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    std::string line;
    while (line.empty() || line.back() != '\n') {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      pollfd ready{fds_[0], POLLIN, 0};
      char c = 0;
      if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0 || read(fds_[0], &c, 1) != 1) break;
      line.push_back(c);
    }
    return line;
  }

 private:
  int fds_[2] = {-1, -1};
  int saved_ = -1;
};

TEST(LinuxShell, ATaskThatThrowsEndsWithOneLine) {
  LinuxShell shell(LinuxShellOptions{});
  std::atomic<bool> after{false};
  StderrPipe err;
  shell.spawn_task([] { throw std::runtime_error("download broke"); });
  shell.spawn_task([&] { after = true; });
  EXPECT_EQ(err.next_line(std::chrono::seconds(10)), "[sorvane] task failed: download broke\n");
  for (int i = 0; i < 500 && !after; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_TRUE(after);
}

TEST(LinuxShell, ClocksAndExecutable) {
  LinuxShell shell(LinuxShellOptions{});
  int64_t mono = shell.monotonic_ms();
  EXPECT_GE(shell.boottime_ms(), mono);
  EXPECT_NEAR(static_cast<double>(shell.wall_ms()), static_cast<double>(std::time(nullptr)) * 1000, 2000);
  EXPECT_GE(shell.monotonic_ms(), mono);
  auto exe = shell.executable_path();
  ASSERT_TRUE(exe);
  EXPECT_THAT(*exe, ::testing::EndsWith("/linux_tests"));
}

TEST(LinuxShell, ALinkNothingCanOpenIsAnError) {
  LinuxShell shell(LinuxShellOptions{});
  auto opened = shell.open_url("sorvane-nothing-opens-this:x");
  ASSERT_FALSE(opened);
  EXPECT_FALSE(opened.error().empty());
}

std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The started program reports on itself: its session, its blocked signals,
// its standard input and whether a descriptor of ours (opened without
// close-on-exec) reached it. The shell reads its own status with a builtin:
// while it forks a command it blocks every signal for a moment, and a command
// reading the shell's status then could see that moment.
TEST(LinuxShell, StartDetachedGivesTheProgramNothingOfOurs) {
  LinuxShell shell(LinuxShellOptions{});  // blocks the quit signals, as at start
  auto dir = std::filesystem::temp_directory_path() / ("sorvane-detached-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);  // a report left by an earlier run under the same pid is not this one's
  std::filesystem::create_directories(dir);
  int ours = open("/dev/null", O_RDONLY);
  ASSERT_GE(ours, 3);
  auto probe = dir / "probe";
  std::ofstream(probe) << "#!/bin/sh\n"
                       << "p=/proc/$$\n"
                       << "{ echo \"session $(cut -d' ' -f6 $p/stat) of $$\"\n"
                       << "  while read -r key value; do [ \"$key\" = SigBlk: ] && printf 'SigBlk:\\t%s\\n' "
                          "\"$value\"; done < $p/status\n"
                       << "  echo \"stdin $(readlink $p/fd/0)\"\n"
                       << "  if [ -e $p/fd/" << ours << " ]; then echo ours open; else echo ours closed; fi\n"
                       << "} > " << (dir / "report.tmp") << "\n"
                       << "mv " << (dir / "report.tmp") << " " << (dir / "report") << "\n";
  chmod(probe.c_str(), 0755);

  ASSERT_TRUE(shell.start_detached(probe));
  close(ours);
  // The program runs on its own; its report appears once it has written it.
  for (int i = 0; i < 1000 && !std::filesystem::exists(dir / "report"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::string report = read_text(dir / "report");
  std::istringstream first(report);
  std::string word, session, of, pid;
  first >> word >> session >> of >> pid;
  EXPECT_EQ(word, "session") << report;
  EXPECT_EQ(session, pid) << report;
  EXPECT_THAT(report, ::testing::HasSubstr("SigBlk:\t0000000000000000\n"));
  EXPECT_THAT(report, ::testing::HasSubstr("stdin /dev/null\n"));
  EXPECT_THAT(report, ::testing::HasSubstr("ours closed\n"));

  // What the system refuses comes back with the path and the cause.
  auto plain = dir / "plain";
  std::ofstream(plain) << "not a program";
  chmod(plain.c_str(), 0644);
  const std::pair<std::filesystem::path, std::string> refusals[] = {
      {dir / "missing", "No such file or directory"},
      {plain, "Permission denied"},
  };
  for (const auto& [path, cause] : refusals) {
    auto started = shell.start_detached(path);
    ASSERT_FALSE(started) << path;
    EXPECT_EQ(started.error(), "cannot start " + path.string() + ": " + cause);
  }
  std::filesystem::remove_all(dir);
}

// Without a lock folder (no build here) there is no take-over channel: a new
// program has taken over once it has kept running a moment; one that ends
// first is reported with its end.
TEST(LinuxShell, ASuccessorThatEndsAtOnceIsReported) {
  LinuxShell shell(LinuxShellOptions{});
  auto dir = std::filesystem::temp_directory_path() / ("sorvane-successor-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto script = [&](const char* name, const std::string& body) {
    auto path = dir / name;
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    chmod(path.c_str(), 0755);
    return path.string();
  };
  const std::pair<std::string, std::string> rows[] = {
      {"/bin/false", "it ended at once with exit code 1"},
      {script("killed", "kill -9 $$"), "it ended at once, killed by signal 9"},
      {script("stays", "exec sleep 30"), "ok"},
  };
  for (const auto& [program, want] : rows) {
    SCOPED_TRACE(program);
    auto pid = shell.start_detached(program);
    ASSERT_TRUE(pid) << pid.error();
    EXPECT_EQ(testing_error_of(shell.await_successor(*pid, "token", 20'000)), want);
    if (want == "ok") kill(*pid, SIGKILL);
  }
  std::filesystem::remove_all(dir);
}

// The updater asks GIO's resolver, which follows the desktop's settings; with
// none, as here, libproxy's reading of the environment.
TEST(LinuxShell, ProxiesComeFromGiosResolver) {
  setenv("https_proxy", "http://127.0.0.1:3128", 1);
  LinuxShell shell(LinuxShellOptions{});
  auto proxies = shell.proxies_for("https://sorvane.app/updates/linux/latest.json");
  unsetenv("https_proxy");
  EXPECT_THAT(proxies, ::testing::ElementsAre("http://127.0.0.1:3128"));
}

}  // namespace
}  // namespace sorvane
