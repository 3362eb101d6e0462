#include "updater/package_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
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

TEST_F(ProgramFolder, TheOldProgramStaysBesideUntilDroppedAndCanGoBack) {
  ASSERT_TRUE(put_in_place(exe, "new"));
  EXPECT_EQ(testing::read_file(exe), "new");
  EXPECT_EQ(testing::read_file(kept_path(exe)), "old");
  EXPECT_THAT(names(), ElementsAre(".sorvane.previous", "sorvane"));
  struct stat st {};
  stat(exe.c_str(), &st);
  EXPECT_EQ(st.st_mode & 07777, 0700u);

  ASSERT_TRUE(put_back(exe));
  EXPECT_EQ(testing::read_file(exe), "old");
  EXPECT_THAT(names(), ElementsAre("sorvane"));

  ASSERT_TRUE(put_in_place(exe, "newer"));
  finish_install(exe);
  EXPECT_EQ(testing::read_file(exe), "newer");
  EXPECT_THAT(names(), ElementsAre("sorvane"));
}

// What a start finds of an install, and what it leaves. An install nobody
// holds any more (the old program and the new one were both killed) is
// undone: the old program goes back, and a start of the unproven one runs
// the old one in its place. While the old program installs, or the new one
// proves itself, nothing is undone (a second launch in that window).
TEST_F(ProgramFolder, AStartUndoesAnInstallNobodyHolds) {
  auto killed_after = [&](bool placed) {
    auto hold = mark_unproven(exe, "0.1.28");
    ASSERT_TRUE(hold) << hold.error();
    if (placed) ASSERT_TRUE(put_in_place(exe, "new"));
    if (!placed) ASSERT_EQ(::link(exe.c_str(), kept_path(exe).c_str()), 0);  // kept, not yet replaced
  };                                                                         // the hold goes with the process
  ::testing::internal::CaptureStderr();
  {
    SCOPED_TRACE("killed once the new program was in place");
    killed_after(true);
    InstallHold hold;
    EXPECT_EQ(settle_install(exe, false, hold), StartCheck::kRolledBack);
    EXPECT_EQ(testing::read_file(exe), "old");
    EXPECT_THAT(names(), ElementsAre("sorvane"));
  }
  {
    SCOPED_TRACE("killed before the new program was in place");
    killed_after(false);
    InstallHold hold;
    EXPECT_EQ(settle_install(exe, false, hold), StartCheck::kRun);
    EXPECT_EQ(testing::read_file(exe), "old");
    EXPECT_THAT(names(), ElementsAre("sorvane"));
  }
  {
    SCOPED_TRACE("killed after putting the old program back");
    std::ofstream(marker_path(exe)) << "0.1.28\n";
    InstallHold hold;
    EXPECT_EQ(settle_install(exe, false, hold), StartCheck::kRun);
    EXPECT_THAT(names(), ElementsAre("sorvane"));
  }
  EXPECT_THAT(::testing::internal::GetCapturedStderr(),
              ::testing::HasSubstr("[sorvane] the update to 0.1.28 did not finish; the program before it is back\n"));
}

TEST_F(ProgramFolder, AHeldInstallIsLeftAlone) {
  auto installing = mark_unproven(exe, "0.1.28");
  ASSERT_TRUE(installing);
  ASSERT_TRUE(put_in_place(exe, "new"));
  const std::vector<std::string> during = {".sorvane.previous", ".sorvane.unproven", "sorvane"};
  InstallHold second;
  EXPECT_EQ(settle_install(exe, false, second), StartCheck::kRun);  // the old program installs
  EXPECT_THAT(names(), ::testing::ElementsAreArray(during));

  InstallHold proving;
  EXPECT_EQ(settle_install(exe, true, proving), StartCheck::kRun);  // the new program starts
  EXPECT_TRUE(proving.held());
  *installing = InstallHold();  // the old program is killed
  EXPECT_EQ(settle_install(exe, false, second), StartCheck::kRun);
  EXPECT_THAT(names(), ::testing::ElementsAreArray(during));
  EXPECT_EQ(testing::read_file(exe), "new");

  finish_install(exe);  // it proved itself
  EXPECT_THAT(names(), ElementsAre("sorvane"));
  EXPECT_EQ(testing::read_file(exe), "new");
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
    auto replaced = put_in_place(row.target, "new");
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
