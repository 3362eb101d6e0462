#include "updater/package_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "loopback_feed.h"

namespace sorvane {
namespace {

using ::testing::ElementsAre;
using ::testing::StartsWith;

class ProgramFolder : public ::testing::Test {
 protected:
  ProgramFolder() {
    char tmpl[] = "/tmp/sorvane-swap-XXXXXX";
    dir = mkdtemp(tmpl);
    exe = dir + "/sorvane";
    std::ofstream(exe) << "old";
    chmod(exe.c_str(), 0700);
  }
  ~ProgramFolder() override { std::filesystem::remove_all(dir); }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir)) out.push_back(e.path().filename());
    std::sort(out.begin(), out.end());
    return out;
  }
  std::string dir, exe;
};

TEST_F(ProgramFolder, TheNewProgramWaitsBesideUntilItsTrialEnds) {
  auto hold = mark_unproven(exe, "0.1.28");
  ASSERT_TRUE(hold) << hold.error();
  ASSERT_TRUE(stage_next(exe, "new"));
  EXPECT_EQ(testing::read_file(exe), "old");
  EXPECT_EQ(testing::read_file(next_path(exe)), "new");
  EXPECT_THAT(names(), ElementsAre(".sorvane.next", ".sorvane.unproven", "sorvane"));
  struct stat st {};
  stat(next_path(exe).c_str(), &st);
  EXPECT_EQ(st.st_mode & 07777, 0700u);

  drop_install(exe);  // it did not take over
  EXPECT_EQ(testing::read_file(exe), "old");
  EXPECT_THAT(names(), ElementsAre("sorvane"));

  hold = mark_unproven(exe, "0.1.28");
  ASSERT_TRUE(stage_next(exe, "newer"));
  ASSERT_TRUE(confirm_install(exe));  // it ran well
  EXPECT_EQ(testing::read_file(exe), "newer");
  EXPECT_THAT(names(), ElementsAre("sorvane"));
}

TEST(PackageFile, TheTargetOfARunningProgram) {
  EXPECT_EQ(install_target("/opt/cafe/sorvane"), "/opt/cafe/sorvane");
  EXPECT_EQ(install_target("/opt/cafe/.sorvane.next"), "/opt/cafe/sorvane");
  EXPECT_EQ(install_target(next_path("/opt/cafe/sorvane")), "/opt/cafe/sorvane");
  EXPECT_EQ(install_target("/opt/cafe/.next"), "/opt/cafe/.next");
  EXPECT_EQ(install_target("/opt/cafe/sorvane.next"), "/opt/cafe/sorvane.next");
}

// A start that finds an install nobody holds (the old program and the new
// one both gone, or the new one hung before it showed itself) drops it:
// whatever still runs the new program is stopped, and the program at the
// path stays the old one. It says so once.
TEST_F(ProgramFolder, AStartDropsAnInstallNobodyHolds) {
  // A real process running the new program, hung.
  auto start_hung = [&]() -> pid_t {
    std::filesystem::copy_file("/bin/sleep", next_path(exe), std::filesystem::copy_options::overwrite_existing);
    pid_t pid = fork();
    if (pid == 0) {
      execl(next_path(exe).c_str(), "sleep", "600", nullptr);
      _exit(127);
    }
    std::string link = "/proc/" + std::to_string(pid) + "/exe";
    while (std::filesystem::read_symlink(link) != next_path(exe)) usleep(1000);
    return pid;
  };
  struct Row {
    const char* name;
    bool hung;       // a process still runs the new program
    bool from_next;  // the start is the new program's own, started by nobody waiting
    bool run_target;
  } rows[] = {
      {"both killed before the new program showed itself", false, false, false},
      {"the old program killed while the new one hangs", true, false, false},
      {"the new program started after the old one ended", false, true, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    {
      auto installing = mark_unproven(exe, "0.1.28");
      ASSERT_TRUE(installing);
      ASSERT_TRUE(stage_next(exe, "new"));
    }  // the hold goes with the old program
    pid_t hung = row.hung ? start_hung() : 0;
    std::string running = row.from_next ? next_path(exe) : exe;
    ::testing::internal::CaptureStderr();
    InstallHold hold;
    StartCheck found = settle_install(running, false, hold);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "[sorvane] the update to 0.1.28 did not finish its trial; the program before it runs\n");
    EXPECT_EQ(found.run_target, row.run_target);
    EXPECT_EQ(found.dropped, "0.1.28");
    EXPECT_EQ(testing::read_file(exe), "old");
    EXPECT_THAT(names(), ElementsAre("sorvane"));
    if (hung) {
      int status = 0;
      ASSERT_EQ(waitpid(hung, &status, 0), hung);
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    }
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(settle_install(exe, false, hold).dropped.empty());  // said once
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  }
}

TEST_F(ProgramFolder, AStartUndoesAnEarlierReleasesInstall) {
  // It put its unproven program at the path and kept the old one.
  { auto hold = mark_unproven(exe, "0.1.28"); }
  ASSERT_EQ(::link(exe.c_str(), kept_path(exe).c_str()), 0);
  ASSERT_EQ(::unlink(exe.c_str()), 0);
  std::ofstream(exe) << "new";
  ::testing::internal::CaptureStderr();
  InstallHold hold;
  StartCheck found = settle_install(exe, false, hold);
  ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(found.run_target);
  EXPECT_EQ(testing::read_file(exe), "old");
  EXPECT_THAT(names(), ElementsAre("sorvane"));

  std::ofstream(next_path(exe)) << "left over";  // a finished install's, without a marker
  EXPECT_TRUE(settle_install(exe, false, hold).dropped.empty());
  EXPECT_THAT(names(), ElementsAre("sorvane"));
}

// While the old program installs, or the new one is on trial and has shown
// itself, a start (a second launch) drops nothing. The new program holds the
// install only once it has shown itself, and not once it was dropped.
TEST_F(ProgramFolder, AHeldInstallIsLeftAlone) {
  auto installing = mark_unproven(exe, "0.1.28");
  ASSERT_TRUE(installing);
  ASSERT_TRUE(stage_next(exe, "new"));
  const std::vector<std::string> during = {".sorvane.next", ".sorvane.unproven", "sorvane"};
  InstallHold second;
  EXPECT_FALSE(settle_install(exe, false, second).run_target);  // the old program installs
  EXPECT_THAT(names(), ::testing::ElementsAreArray(during));

  InstallHold starting;
  EXPECT_FALSE(settle_install(next_path(exe), true, starting).run_target);  // the new program starts
  EXPECT_FALSE(starting.held());
  auto trial = hold_install(exe);  // and shows itself
  ASSERT_TRUE(trial) << trial.error();
  *installing = InstallHold();  // the old program ends
  EXPECT_TRUE(settle_install(exe, false, second).dropped.empty());
  EXPECT_THAT(names(), ::testing::ElementsAreArray(during));

  ASSERT_TRUE(confirm_install(exe));  // its trial went well
  EXPECT_THAT(names(), ElementsAre("sorvane"));
  EXPECT_EQ(testing::read_file(exe), "new");
  EXPECT_FALSE(hold_install(exe));  // nothing left to hold
}

TEST(PackageFile, FailuresLeaveTheTargetAndNoTemporaryFile) {
  struct Row {
    const char* target;
    const char* error;
  } rows[] = {
      {"/nonexistent-sorvane/sorvane", "cannot read the mode of /nonexistent-sorvane/sorvane: "},
      // A folder no file can be made in, even as root.
      {"/proc/version", "cannot create a file in /proc: "},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.target);
    std::string before = testing::read_file(row.target);
    auto replaced = stage_next(row.target, "new");
    ASSERT_FALSE(replaced);
    EXPECT_THAT(replaced.error(), StartsWith(row.error));
    EXPECT_EQ(testing::read_file(row.target), before);
  }
}

TEST_F(ProgramFolder, WhoMayReplaceTheProgram) {
  struct Row {
    std::string target;
    std::string error;  // empty: replaceable
  } rows[] = {
      {exe, ""},
      {"/usr/bin/sorvane", "/usr/bin/sorvane belongs to the system's package manager; it updates this copy"},
      {"/snap/sorvane/12/sorvane",
       "/snap/sorvane/12/sorvane belongs to the system's package manager; it updates this copy"},
      {"/proc/sorvane", "cannot create a file in /proc: "},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.target);
    auto ok = check_replaceable(row.target);
    if (row.error.empty()) {
      EXPECT_TRUE(ok) << ok.error();
    } else {
      ASSERT_FALSE(ok);
      EXPECT_THAT(ok.error(), StartsWith(row.error));
    }
  }
  EXPECT_THAT(names(), ElementsAre("sorvane"));  // the probe left nothing
}

}  // namespace
}  // namespace sorvane
