/*
 * Runs write_file_atomic over in-memory files that can crash or fail at a chosen step. Both step
 * loops raise the step number until a write gets through, so they follow the function if it gains
 * or loses steps. The last test pins the exact sequence of calls.
 */
#include "platform/atomic_file.h"

#include <gtest/gtest.h>

#include "platform/fake/memory_files.h"

namespace sorvane {
namespace {

using testing::MemoryFiles;

TEST(AtomicFileTest, CrashAtAnyPointLeavesOldOrNew) {
  for (int n = 0;; ++n) {
    // This first run only finds out whether step n is reached and how many changes are still
    // unflushed there. Each possible number of surviving changes is then tried on fresh files,
    // because a reboot alters them.
    MemoryFiles probe;
    probe.put("d/save.json", "old");
    probe.crash_at(n);
    (void)write_file_atomic(probe, "d/save.json", "new");
    bool finished = !probe.crashed();
    size_t changes = probe.unflushed_changes();
    for (size_t keep = 0; keep <= changes; ++keep) {
      SCOPED_TRACE("crash before step " + std::to_string(n) + ", keep " + std::to_string(keep));
      MemoryFiles fs;
      fs.put("d/save.json", "old");
      fs.crash_at(n);
      (void)write_file_atomic(fs, "d/save.json", "new");
      fs.reboot(keep);
      auto got = fs.get("d/save.json");
      ASSERT_TRUE(got);
      EXPECT_TRUE(*got == "old" || *got == "new") << *got;
    }
    if (finished) {
      // Once the call returned, the new text is durable.
      MemoryFiles fs;
      fs.put("d/save.json", "old");
      ASSERT_TRUE(write_file_atomic(fs, "d/save.json", "new").ok());
      fs.reboot();
      EXPECT_EQ(fs.get("d/save.json"), "new");
      break;
    }
  }
}

TEST(AtomicFileTest, EachFailingStepReturnsItsErrorAndLeavesTheTarget) {
  for (int n = 0;; ++n) {
    SCOPED_TRACE("failing step " + std::to_string(n));
    MemoryFiles fs;
    fs.put("d/window.json", "old");
    fs.fail_step(n, "step failed");
    auto s = write_file_atomic(fs, "d/window.json", "new");
    if (s.ok()) break;  // past the last step
    EXPECT_EQ(s.error(), "step failed");
    auto target = fs.get("d/window.json");
    // Only the folder flush comes after the rename.
    bool renamed = fs.calls.back().rfind("sync_dir", 0) == 0;
    EXPECT_EQ(target, renamed ? "new" : "old");
    if (fs.calls.back().rfind("rename", 0) == 0) {
      EXPECT_TRUE(fs.get("d/window.json.tmp"));  // left for the next write to overwrite
    }
  }
}

TEST(AtomicFileTest, CreatesTheFolderAndNamesTheTemporaryAfterTheWholeName) {
  MemoryFiles fs;
  ASSERT_TRUE(write_file_atomic(fs, "/a/b/window.json", "{}").ok());
  // The temporary sits in the target's own folder, since a rename replaces a file in one step only
  // within a file system. It is synced before the rename, so the final name never points at
  // unwritten data.
  EXPECT_EQ(fs.calls, (std::vector<std::string>{"create_dirs /a/b", "write_synced /a/b/window.json.tmp",
                                                "rename /a/b/window.json.tmp -> /a/b/window.json", "sync_dir /a/b"}));
  EXPECT_EQ(fs.list(), std::vector<std::string>{"/a/b/window.json"});
}

}  // namespace
}  // namespace sorvane
