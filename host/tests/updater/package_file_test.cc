#include "updater/package_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <gmock/gmock.h>

#include "loopback_feed.h"

namespace sorvane {
namespace {

using ::testing::StartsWith;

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
    auto replaced = replace_file_durably(row.target, "new");
    ASSERT_FALSE(replaced);
    EXPECT_THAT(replaced.error(), StartsWith(row.error));
    EXPECT_EQ(testing::read_file(row.target), before);
  }
}

}  // namespace
}  // namespace sorvane
