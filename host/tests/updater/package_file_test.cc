#include "updater/package_file.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "loopback_feed.h"
#include "platform/fake/fake_processes.h"

namespace sorvane {
namespace {

// Nothing else runs: a start finds no program of ours to stop.
FakeProcesses& no_processes() {
  static FakeProcesses none;
  return none;
}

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
    FakeProcesses os;
    if (row.hung) os.start(41, {next_path(exe), 1, 30, nullptr});
    std::string running = row.from_next ? next_path(exe) : exe;
    ::testing::internal::CaptureStderr();
    InstallHold hold;
    StartCheck found = settle_install(os, running, false, hold);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "[sorvane] the update to 0.1.28 did not finish its trial; the program before it runs\n");
    EXPECT_EQ(found.run_target, row.run_target);
    EXPECT_EQ(found.dropped, "0.1.28");
    EXPECT_EQ(testing::read_file(exe), "old");
    EXPECT_THAT(names(), ElementsAre("sorvane"));
    EXPECT_EQ(os.kills, row.hung ? std::vector<int>{41} : std::vector<int>{});
    EXPECT_TRUE(os.running(next_path(exe)).empty());
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(settle_install(os, exe, false, hold).dropped.empty());  // said once
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  }
}

// Killed after its final rename, before the marker went: the new program
// is in place and runs. The next start says nothing and drops the marker.
TEST_F(ProgramFolder, AMarkerWithNoNewProgramBesideItIsAFinishedInstall) {
  for (const char* running : {"the program at the path", "a trial that a quit paused"}) {
    SCOPED_TRACE(running);
    {
      auto hold = mark_unproven(exe, "0.1.28");
      ASSERT_TRUE(hold);
      if (std::string_view(running) != "the program at the path") {
        ASSERT_TRUE(stage_next(exe, "new"));
        ASSERT_TRUE(pause_trial(exe, PausedTrial{1'000, true}));
        ASSERT_EQ(::rename(next_path(exe).c_str(), exe.c_str()), 0);
      }
    }
    ::testing::internal::CaptureStderr();
    InstallHold hold;
    StartCheck found = settle_install(no_processes(), exe, false, hold);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(found.dropped.empty());
    EXPECT_FALSE(found.run_target || found.run_next || found.resumed);
    EXPECT_THAT(names(), ElementsAre("sorvane"));
  }
}

// A quit, a logout or a shutdown of the new program during its trial: the
// marker notes how long it ran, and the next start runs the new program
// again (nothing is said), which holds the install from its start and
// goes on with its trial. Dying after that is a trial cut short again.
TEST_F(ProgramFolder, APausedTrialGoesOnAtTheNextStart) {
  {
    auto installing = mark_unproven(exe, "0.1.28");
    ASSERT_TRUE(installing);
    ASSERT_TRUE(stage_next(exe, "new"));
    auto paused = pause_trial(exe, PausedTrial{20'000, true});
    ASSERT_TRUE(paused) << paused.error();
    EXPECT_THAT(names(), ElementsAre(".sorvane.next", ".sorvane.unproven", "sorvane"));
    InstallHold second;
    EXPECT_FALSE(settle_install(no_processes(), exe, false, second).run_next);  // held until the process ends
  }
  ::testing::internal::CaptureStderr();
  InstallHold hold;
  StartCheck at_path = settle_install(no_processes(), exe, false, hold);
  EXPECT_TRUE(at_path.run_next);
  EXPECT_FALSE(at_path.run_target);
  EXPECT_TRUE(at_path.dropped.empty());
  EXPECT_FALSE(hold.held());
  StartCheck again = settle_install(no_processes(), next_path(exe), false, hold);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(again.resumed, (PausedTrial{20'000, true}));
  EXPECT_TRUE(hold.held());
  EXPECT_EQ(testing::read_file(marker_path(exe)), "0.1.28\n");
  EXPECT_EQ(testing::read_file(exe), "old");

  InstallHold second;
  EXPECT_FALSE(settle_install(no_processes(), exe, false, second).run_next);  // a launch while it runs
  EXPECT_THAT(names(), ElementsAre(".sorvane.next", ".sorvane.unproven", "sorvane"));

  hold = InstallHold();  // it dies
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(settle_install(no_processes(), exe, false, second).dropped, "0.1.28");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "[sorvane] the update to 0.1.28 did not finish its trial; the program before it runs\n");
  EXPECT_THAT(names(), ElementsAre("sorvane"));
}

// The new program on trial holds the lock and the marker, and is stopped
// (SIGSTOP) or deadlocked: a launch's knock goes unanswered. That launch
// stops it and drops the install, said once, once its hold on the marker
// has gone with its last thread; a program nobody runs from beside the
// target, or one its old program still waits for, is left alone.
TEST_F(ProgramFolder, AStartStopsANewProgramThatHangsOnTrial) {
  FakeProcesses os;
  EXPECT_EQ(stop_hung_trial(os, exe), "");  // nothing installed
  auto installing = mark_unproven(exe, "0.1.28");
  ASSERT_TRUE(installing);
  ASSERT_TRUE(stage_next(exe, "new"));
  EXPECT_EQ(stop_hung_trial(os, exe), "");  // nothing runs the new program
  // It holds the marker as the new program on trial does; its hold goes
  // with its last thread, a while after its kill.
  auto trial = hold_install(exe);
  ASSERT_TRUE(trial) << trial.error();
  os.start(7, {exe, 1, 0, nullptr});
  os.start(8, {next_path(exe), 7, 0, nullptr});
  EXPECT_EQ(stop_hung_trial(os, exe), "");  // its old program still waits for it
  EXPECT_TRUE(os.kills.empty());
  EXPECT_THAT(names(), ElementsAre(".sorvane.next", ".sorvane.unproven", "sorvane"));

  installing = InstallHold();  // the old program has ended
  os.kill(7);
  os.start(8, {next_path(exe), 1, 1'200, [&] { *trial = InstallHold(); }});
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(stop_hung_trial(os, exe), "0.1.28");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "[sorvane] the update to 0.1.28 did not finish its trial; the program before it runs\n");
  EXPECT_EQ(os.kills, (std::vector<int>{7, 8}));
  EXPECT_GE(os.monotonic_ms(), 1'200);  // waited for its end, not a fixed time
  EXPECT_THAT(names(), ElementsAre("sorvane"));
  EXPECT_EQ(testing::read_file(exe), "old");
  InstallHold hold;
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(settle_install(os, exe, false, hold).dropped.empty());  // said once
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// One whose hold outlives the wait: something else holds the install (an
// old program installing again), and nothing is dropped.
TEST_F(ProgramFolder, AHungTrialWhoseHoldStaysIsNotDropped) {
  FakeProcesses os;
  ASSERT_TRUE(mark_unproven(exe, "0.1.28"));
  ASSERT_TRUE(stage_next(exe, "new"));
  auto other = hold_install(exe);
  ASSERT_TRUE(other);
  os.start(8, {next_path(exe), 1, 0, nullptr});
  EXPECT_EQ(stop_hung_trial(os, exe), "");
  EXPECT_EQ(os.kills, (std::vector<int>{8}));
  EXPECT_THAT(names(), ElementsAre(".sorvane.next", ".sorvane.unproven", "sorvane"));
}

// A launch that knocks while the new program on trial quits hears nothing
// from it in its last instant (its socket goes a moment before its locks).
// Its clean end has paused the trial by then: nothing is stopped or
// dropped, and once it has gone the start runs the new program again.
TEST_F(ProgramFolder, ATrialThatAQuitPausedIsNeverTakenForAHang) {
  FakeProcesses os;
  ASSERT_TRUE(mark_unproven(exe, "0.1.28"));
  ASSERT_TRUE(stage_next(exe, "new"));
  auto paused = pause_trial(exe, PausedTrial{15'000, true});
  ASSERT_TRUE(paused) << paused.error();
  os.start(8, {next_path(exe), 1, 300, [&] { *paused = InstallHold(); }});
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(stop_hung_trial(os, exe), "");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(os.kills.empty());
  EXPECT_THAT(names(), ElementsAre(".sorvane.next", ".sorvane.unproven", "sorvane"));

  *paused = InstallHold();  // it has ended
  InstallHold hold;
  EXPECT_TRUE(settle_install(os, exe, false, hold).run_next);
  EXPECT_EQ(settle_install(os, next_path(exe), false, hold).resumed, (PausedTrial{15'000, true}));
}

TEST_F(ProgramFolder, AStartUndoesAnEarlierReleasesInstall) {
  // It put its unproven program at the path and kept the old one.
  { auto hold = mark_unproven(exe, "0.1.28"); }
  ASSERT_EQ(::link(exe.c_str(), kept_path(exe).c_str()), 0);
  ASSERT_EQ(::unlink(exe.c_str()), 0);
  std::ofstream(exe) << "new";
  ::testing::internal::CaptureStderr();
  InstallHold hold;
  StartCheck found = settle_install(no_processes(), exe, false, hold);
  ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(found.run_target);
  EXPECT_EQ(testing::read_file(exe), "old");
  EXPECT_THAT(names(), ElementsAre("sorvane"));

  std::ofstream(next_path(exe)) << "left over";  // a finished install's, without a marker
  EXPECT_TRUE(settle_install(no_processes(), exe, false, hold).dropped.empty());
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
  EXPECT_FALSE(settle_install(no_processes(), exe, false, second).run_target);  // the old program installs
  EXPECT_THAT(names(), ::testing::ElementsAreArray(during));

  InstallHold starting;
  EXPECT_FALSE(settle_install(no_processes(), next_path(exe), true, starting).run_target);  // the new program starts
  EXPECT_FALSE(starting.held());
  auto trial = hold_install(exe);  // and shows itself
  ASSERT_TRUE(trial) << trial.error();
  *installing = InstallHold();  // the old program ends
  EXPECT_TRUE(settle_install(no_processes(), exe, false, second).dropped.empty());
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
