#include "platform/linux/linux_processes.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

namespace sorvane {
namespace {

// A real program under a name that looks like the end of /proc/<pid>/stat's
// name field: its state and parent are read past the last ')' all the same.
// Stopping it kills it and waits until it has ended (a zombie, unreaped).
TEST(LinuxProcesses, FindsStopsAndWaitsForARealProgram) {
  char tmpl[] = "/tmp/sorvane-procs-XXXXXX";
  const std::filesystem::path dir = mkdtemp(tmpl);
  const std::string program = (dir / "nap) Z 1 (x").string();
  std::filesystem::copy_file("/bin/sleep", program);
  Processes& os = linux_processes();
  EXPECT_TRUE(os.running(program).empty());
  pid_t pid = fork();
  if (pid == 0) {
    execl(program.c_str(), "nap", "600", nullptr);
    _exit(127);
  }
  // Until the child has replaced itself with the program.
  const int64_t since = os.monotonic_ms();
  while (os.running(program).empty() && os.monotonic_ms() - since < 30'000) os.sleep_ms(1);
  EXPECT_EQ(os.running(program), std::vector<int>{pid});
  EXPECT_TRUE(os.runs_file(pid, program));
  EXPECT_FALSE(os.runs_file(pid, "/bin/sh"));
  EXPECT_EQ(os.parent_of(pid), getpid());
  auto stat = read_proc_stat(pid);
  ASSERT_TRUE(stat);
  EXPECT_NE(stat->state, 'Z');
  EXPECT_EQ(stat->ppid, getpid());
  EXPECT_FALSE(os.ended(pid));

  EXPECT_TRUE(stop_running(os, program));
  EXPECT_TRUE(os.ended(pid));  // a zombie now, not yet reaped
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  EXPECT_TRUE(os.ended(pid));  // gone
  EXPECT_EQ(os.parent_of(pid), 0);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace sorvane
