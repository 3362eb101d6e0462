#include "updater/package_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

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
  drop_kept(exe);
  EXPECT_EQ(testing::read_file(exe), "newer");
  EXPECT_THAT(names(), ElementsAre("sorvane"));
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
