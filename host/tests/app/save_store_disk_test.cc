// The save store on the real disk: file modes, links and fifos at its names,
// and files too large to read.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "app/save_store.h"
#include "window/layout.h"

namespace sorvane {
namespace {

struct TempDir {
  std::string path;
  TempDir() {
    char tmpl[] = "/tmp/sorvane-store-XXXXXX";
    if (::mkdtemp(tmpl)) path = tmpl;
  }
  ~TempDir() { std::filesystem::remove_all(path); }
};

mode_t mode_of(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return 07777;
  return st.st_mode & 07777;
}

// The save, its backups, the corrupt copies and the data folder are private
// to the user, also where an older file of a wider mode is replaced.
TEST(SaveStoreDiskTest, FilesAreCreatedPrivate) {
  TempDir tmp;
  ASSERT_FALSE(tmp.path.empty());
  std::string dir = tmp.path + "/data/app.sorvane.cafe";
  ASSERT_TRUE(save_game(posix_files(), dir, Json{{"n", 1}}).ok());
  ::chmod((dir + "/save.json").c_str(), 0644);
  ASSERT_TRUE(posix_files().write_synced(dir + "/save.bak1.json.tmp", "old").ok());
  ::chmod((dir + "/save.bak1.json.tmp").c_str(), 0644);  // a leftover from an older build
  ASSERT_TRUE(save_game(posix_files(), dir, Json{{"n", 2}}).ok());
  ASSERT_TRUE(posix_files().write_synced(dir + "/save.json", "garbage").ok());
  ASSERT_TRUE(load_game(posix_files(), dir));

  EXPECT_EQ(mode_of(tmp.path + "/data"), 0700u);
  EXPECT_EQ(mode_of(dir), 0700u);
  for (const char* name : {"save.json", "save.bak1.json", "save.corrupt.json"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(mode_of(dir + "/" + name), 0600u);
  }
}

// A link planted at save.json.tmp once aimed the save's write at its target,
// anywhere the user can write; now the link is removed and the temporary
// made anew, and a stale temporary is simply replaced.
TEST(SaveStoreDiskTest, ALinkAtTheTemporaryIsNeverFollowed) {
  TempDir tmp;
  ASSERT_FALSE(tmp.path.empty());
  std::string dir = tmp.path + "/data";
  std::string outside = tmp.path + "/elsewhere.txt";
  ASSERT_TRUE(posix_files().write_synced(outside, "keep me").ok());
  ASSERT_TRUE(posix_files().create_dirs(dir).ok());
  ASSERT_EQ(::symlink(outside.c_str(), (dir + "/save.json.tmp").c_str()), 0);
  ASSERT_EQ(::symlink(outside.c_str(), (dir + "/save.bak1.json.tmp").c_str()), 0);
  ASSERT_TRUE(save_game(posix_files(), dir, Json{{"n", 1}}).ok());
  ASSERT_TRUE(save_game(posix_files(), dir, Json{{"n", 2}}).ok());
  EXPECT_EQ(posix_files().read(outside).value(), "keep me");
  EXPECT_EQ(posix_files().read(dir + "/save.json").value(), "{\"n\":2}");
  EXPECT_EQ(posix_files().read(dir + "/save.bak1.json").value(), "{\"n\":1}");
  struct stat st {};
  EXPECT_NE(::lstat((dir + "/save.json.tmp").c_str(), &st), 0) << "temporary left behind";

  ASSERT_TRUE(posix_files().write_synced(dir + "/save.json.tmp", "stale").ok());
  ASSERT_TRUE(save_game(posix_files(), dir, Json{{"n", 3}}).ok());
  EXPECT_EQ(posix_files().read(dir + "/save.json").value(), "{\"n\":3}");
}

// A link at save.json once had its target made private and rotated into the
// backups, where every later save moved it on. Now a link is never read
// through nor changed: at save.json it is set aside like any file that does
// not read, and under a backup's name it leaves the rotation the same way.
TEST(SaveStoreDiskTest, ALinkAtTheSaveOrABackupIsSetAsideAndItsTargetLeftAlone) {
  TempDir tmp;
  ASSERT_FALSE(tmp.path.empty());
  const std::string dir = tmp.path + "/data";
  const std::string outside = tmp.path + "/shared.json";
  ASSERT_TRUE(posix_files().create_dirs(dir).ok());
  ASSERT_TRUE(posix_files().write_synced(outside, "{\"theirs\":1}").ok());
  ::chmod(outside.c_str(), 0644);
  ASSERT_EQ(::symlink(outside.c_str(), (dir + "/save.json").c_str()), 0);
  ASSERT_EQ(::symlink(outside.c_str(), (dir + "/save.bak2.json").c_str()), 0);
  EXPECT_FALSE(posix_files().read(dir + "/save.json"));
  EXPECT_FALSE(posix_files().make_private(dir + "/save.json"));

  ASSERT_TRUE(save_game(posix_files(), dir, Json{{"n", 1}}).ok());
  ASSERT_TRUE(save_game(posix_files(), dir, Json{{"n", 2}}).ok());
  EXPECT_EQ(mode_of(outside), 0644u);
  EXPECT_EQ(posix_files().read(outside).value(), "{\"theirs\":1}");
  EXPECT_EQ(posix_files().read(dir + "/save.json").value(), "{\"n\":2}");
  EXPECT_EQ(posix_files().read(dir + "/save.bak1.json").value(), "{\"n\":1}");
  int links = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (!entry.is_symlink()) continue;
    ++links;
    EXPECT_TRUE(entry.path().filename().string().starts_with("save.corrupt")) << entry.path();
  }
  EXPECT_EQ(links, 2);
}

// A backup that cannot be read kept its generation's place and moved down
// the chain with every save, pushing out the oldest good backup. Now it is
// set aside, and the rotation fills its place instead.
TEST(SaveStoreDiskTest, AnUnreadableBackupLeavesTheRotation) {
  TempDir tmp;
  ASSERT_FALSE(tmp.path.empty());
  const std::string dir = tmp.path;
  for (int n = 1; n <= 4; ++n) ASSERT_TRUE(save_game(posix_files(), dir, Json{{"n", n}}).ok());
  ASSERT_TRUE(posix_files().remove(dir + "/save.bak2.json").ok());
  ASSERT_EQ(::mkfifo((dir + "/save.bak2.json").c_str(), 0600), 0);
  ASSERT_TRUE(save_game(posix_files(), dir, Json{{"n", 5}}).ok());
  auto backups = load_backups(posix_files(), dir);
  EXPECT_EQ(backups, (std::vector<std::optional<std::string>>{"{\"n\":4}", "{\"n\":3}", "{\"n\":1}"}));
  struct stat st {};
  ASSERT_EQ(::lstat((dir + "/save.corrupt.json").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// A FIFO at save.json once blocked the load on the main thread for good (the
// strip never drew). Now it is refused at once, without waiting for a
// writer, and moved aside like a damaged save: the café starts from the
// backup, or fresh, and saves again.
TEST(SaveStoreDiskTest, AFifoAtTheSaveIsMovedAsideAtOnce) {
  for (bool with_backup : {true, false}) {
    SCOPED_TRACE(with_backup ? "with a backup" : "alone");
    TempDir tmp;
    ASSERT_FALSE(tmp.path.empty());
    const std::string dir = tmp.path;
    ASSERT_EQ(::mkfifo((dir + "/save.json").c_str(), 0600), 0);
    if (with_backup) ASSERT_TRUE(posix_files().write_synced(dir + "/save.bak1.json", "{\"n\":1}").ok());
    auto read = posix_files().read(dir + "/save.json");
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error(), "cannot read " + dir + "/save.json: not a regular file");

    auto loaded = load_game(posix_files(), dir);
    ASSERT_TRUE(loaded) << loaded.error();
    EXPECT_EQ(loaded->save, with_backup ? std::optional<Json>(Json{{"n", 1}}) : std::nullopt);
    EXPECT_EQ(loaded->kept_as, std::optional<std::string>("save.corrupt.json"));
    struct stat st {};
    ASSERT_EQ(::lstat((dir + "/save.corrupt.json").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    ASSERT_TRUE(save_game(posix_files(), dir, Json{{"n", 2}}).ok());
    EXPECT_EQ(posix_files().read(dir + "/save.json").value(), "{\"n\":2}");
    // A FIFO under a backup's name reads as no backup, at once too.
    ASSERT_EQ(::mkfifo((dir + "/save.bak3.json").c_str(), 0600), 0);
    EXPECT_EQ(load_backups(posix_files(), dir)[2], std::nullopt);
  }
}

// A save.json that exists but cannot be read on the real disk (a folder in
// its place: as root a 000 mode file still reads) fails the load and keeps
// what is there; a later save moves it aside instead of replacing it.
TEST(SaveStoreDiskTest, UnreadableSaveOnDiskIsKept) {
  TempDir tmp;
  ASSERT_FALSE(tmp.path.empty());
  std::string dir = tmp.path;
  std::filesystem::create_directory(dir + "/save.json");
  ASSERT_TRUE(posix_files().write_synced(dir + "/save.json/inside", "the café").ok());
  auto loaded = load_game(posix_files(), dir);
  ASSERT_FALSE(loaded);
  EXPECT_NE(loaded.error().find("Is a directory"), std::string::npos) << loaded.error();
  ASSERT_TRUE(save_game(posix_files(), dir, Json{{"n", 1}}).ok());
  EXPECT_EQ(posix_files().read(dir + "/save.corrupt.json/inside").value(), "the café");
  EXPECT_EQ(posix_files().read(dir + "/save.json").value(), "{\"n\":1}");
}

// A 1 GB file (sparse, so the test costs no disk) under a stored name once
// held the café's start for minutes while it was read whole. Now each is
// refused from its size alone: a huge save.json is kept aside like a damaged
// one and the newest backup that reads stands in (a huge backup is skipped),
// and a huge window.json gives the default place.
TEST(SaveStoreDiskTest, AHugeFileIsRefusedUnread) {
  struct Row {
    const char* name;
    std::vector<std::string> huge;
    std::optional<Json> loaded;  // none: the load fails
  };
  const Row rows[] = {
      {"save.json with a backup", {"save.json"}, Json{{"n", 1}}},
      {"save.json and the newest backup", {"save.json", "save.bak1.json"}, Json{{"n", 2}}},
      {"save.json alone", {"save.json"}, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir tmp;
    ASSERT_FALSE(tmp.path.empty());
    const std::string dir = tmp.path;
    if (row.loaded) {
      ASSERT_TRUE(posix_files().write_synced(dir + "/save.bak1.json", "{\"n\":1}").ok());
      ASSERT_TRUE(posix_files().write_synced(dir + "/save.bak2.json", "{\"n\":2}").ok());
    }
    for (const auto& name : row.huge) {
      ASSERT_TRUE(posix_files().write_synced(dir + "/" + name, "{}").ok());
      std::filesystem::resize_file(dir + "/" + name, uint64_t{1} << 30);
      auto read = posix_files().read(dir + "/" + name);
      ASSERT_FALSE(read);
      EXPECT_EQ(read.error(), too_large_text(dir + "/" + name));
    }
    auto loaded = load_game(posix_files(), dir);
    if (!row.loaded) {
      ASSERT_FALSE(loaded);
      EXPECT_EQ(loaded.error(), too_large_text(dir + "/save.json"));
      continue;
    }
    ASSERT_TRUE(loaded) << loaded.error();
    EXPECT_EQ(loaded->save, row.loaded);
    EXPECT_EQ(loaded->kept_as, std::optional<std::string>("save.corrupt.json"));
    EXPECT_EQ(std::filesystem::file_size(dir + "/save.corrupt.json"), uint64_t{1} << 30);
  }

  TempDir tmp;
  ASSERT_FALSE(tmp.path.empty());
  const std::string layout = tmp.path + "/window.json";
  ASSERT_TRUE(posix_files().write_synced(layout, R"({"locked":true})").ok());
  ASSERT_TRUE(read_layout_file(posix_files(), tmp.path));
  std::filesystem::resize_file(layout, uint64_t{1} << 30);
  EXPECT_EQ(read_layout_file(posix_files(), tmp.path), std::nullopt);
}

}  // namespace
}  // namespace sorvane
