/*
 * Checks how the XDG folders are worked out from the environment and from user-dirs.dirs, and how
 * the data folder gets its mode. The lookups read process-wide variables, so each test sets them
 * through ScopedEnv, whose destructor restores them before the next case. The file-based tests
 * work in a temporary folder named after the process id and remove it at the end.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/linux/xdg_paths.h"

namespace sorvane {
namespace {

// Sets or clears a variable for one test and puts the old value back.
class ScopedEnv {
 public:
  // Only the pointer to the name is kept, so it must outlive the object; the callers pass
  // literals.
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    // The old value is copied before setenv or unsetenv, which may invalidate the pointer getenv
    // returned.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    // A variable that was unset is unset again rather than left empty, so the two states stay
    // distinct.
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

struct PathCase {
  const char* name;
  std::optional<std::string> xdg;
  std::optional<std::string> home;
  std::optional<std::string> want;  // none: an error
};

TEST(LinuxPaths, DataFolderFollowsXdgThenHome) {
  const PathCase cases[] = {
      {"xdg wins", "/x/data", "/home/u", "/x/data/app.sorvane.cafe"},
      {"trailing slash", "/x/data/", "/home/u", "/x/data/app.sorvane.cafe"},
      {"home fallback", std::nullopt, "/home/u", "/home/u/.local/share/app.sorvane.cafe"},
      {"relative xdg ignored", "rel/data", "/home/u", "/home/u/.local/share/app.sorvane.cafe"},
      {"empty xdg ignored", "", "/home/u", "/home/u/.local/share/app.sorvane.cafe"},
      {"neither", std::nullopt, std::nullopt, std::nullopt},
      {"relative home", std::nullopt, "home", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both guards end with each pass, so no row sees the variables of the row before it.
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    auto dir = xdg_data_dir("app.sorvane.cafe");
    // Stops the test on a mismatch, because the branches below read a value or an error that would
    // not be there.
    ASSERT_EQ(dir.ok(), c.want.has_value());
    if (c.want) {
      EXPECT_EQ(*dir, *c.want);
    } else {
      // A relative HOME gives this same message as a missing one.
      EXPECT_EQ(dir.error(), "unknown path: neither XDG_DATA_HOME nor HOME is set");
    }
  }
}

TEST(LinuxPaths, AutostartFolderFollowsXdgConfigThenHome) {
  {
    ScopedEnv xdg("XDG_CONFIG_HOME", "/x/config");
    EXPECT_EQ(*xdg_autostart_dir(), "/x/config/autostart");
  }
  {
    ScopedEnv xdg("XDG_CONFIG_HOME", std::nullopt);
    ScopedEnv home("HOME", "/home/u");
    EXPECT_EQ(*xdg_autostart_dir(), "/home/u/.config/autostart");
  }
  {
    ScopedEnv xdg("XDG_CONFIG_HOME", std::nullopt);
    ScopedEnv home("HOME", std::nullopt);
    EXPECT_FALSE(xdg_autostart_dir().ok());
  }
}

TEST(LinuxPaths, UserDirsEntriesAreReadSafely) {
  const std::string home = "/home/u";
  struct Case {
    const char* text;
    std::optional<std::string> want;
  };
  // A value counts only in quotes and as an absolute path or one starting with "$HOME/".
  // "$HOMEX/p" fails as the slash must follow HOME directly, ".." is refused, and
  // XDG_PICTURES_DIRS shows that the key must match whole. Comments, other keys and leading blanks
  // are passed over, and a trailing slash is dropped: "/srv/pics/" gives "/srv/pics".
  const Case cases[] = {
      {"XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "/home/u/Bilder"},
      {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n  XDG_PICTURES_DIR=\"/srv/pics/\"\n", "/srv/pics"},
      {"XDG_PICTURES_DIR=\"$HOME/\"\n", std::nullopt},  // the home folder itself: disabled
      {"XDG_PICTURES_DIR=\"$HOMEX/p\"\n", std::nullopt},
      {"XDG_PICTURES_DIR=\"relative/p\"\n", std::nullopt},
      {"XDG_PICTURES_DIR=\"$HOME/../etc\"\n", std::nullopt},
      {"XDG_PICTURES_DIR=$HOME/p\n", std::nullopt},
      {"XDG_PICTURES_DIRS=\"$HOME/p\"\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(user_dirs_entry(c.text, "XDG_PICTURES_DIR", home), c.want);
  }
}

TEST(LinuxPaths, PicturesFolderComesFromUserDirsElseHome) {
  auto root = std::filesystem::temp_directory_path() / ("sorvane-paths-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "config");
  ScopedEnv home("HOME", root.string());
  ScopedEnv xdg("XDG_CONFIG_HOME", (root / "config").string());
  EXPECT_EQ(*xdg_pictures_dir(posix_files()), root.string() + "/Pictures");  // no user-dirs.dirs
  // The temporary stream closes at the end of the statement, so the line is on disk before the
  // next lookup reads it.
  std::ofstream(root / "config" / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
  EXPECT_EQ(*xdg_pictures_dir(posix_files()), root.string() + "/Bilder");
  // Unlike pictures, which falls back to a Pictures folder under home, downloads fall back to home
  // itself.
  EXPECT_EQ(*xdg_download_dir(posix_files()), root.string());  // no entry: the home folder
  // Opening the stream again truncates the file, so the pictures entry is gone from here on.
  std::ofstream(root / "config" / "user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n";
  EXPECT_EQ(*xdg_download_dir(posix_files()), root.string() + "/Downloads");
  {
    // Nested inside the outer HOME guard: the block's end brings back the temporary root, not the
    // real home.
    ScopedEnv no_home("HOME", std::nullopt);
    // HOME is required here even though XDG_CONFIG_HOME is still set.
    EXPECT_EQ(xdg_pictures_dir(posix_files()).error(), "unknown path: HOME is not set");
  }
  std::filesystem::remove_all(root);
}

mode_t mode_of(const std::filesystem::path& path) {
  struct stat st {};
  // lstat reports on a link itself rather than its target. A failed call gives 07777, which
  // matches none of the modes expected below, so a missing path fails the check.
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 07777;
}

// The data folder holds the web view's storage, whose files WebKit makes
// 0644: the folder itself must keep everyone else out, also where an older
// build or the web view already made it 0755. Folders above it that exist
// keep their mode; a link in its place is not followed.
TEST(LinuxPaths, TheDataFolderIsMadePrivate) {
  auto root = std::filesystem::temp_directory_path() / ("sorvane-private-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root);
  ::chmod(root.c_str(), 0755);

  ASSERT_TRUE(make_private_dir((root / "share/app.sorvane.cafe").string()).ok());
  // The missing parent is created on the way and gets 0700 as well, while the root that already
  // existed stays 0755.
  EXPECT_EQ(mode_of(root / "share"), 0700u);
  EXPECT_EQ(mode_of(root / "share/app.sorvane.cafe"), 0700u);
  EXPECT_EQ(mode_of(root), 0755u);

  std::filesystem::create_directories(root / "old");
  ::chmod((root / "old").c_str(), 0755);
  ASSERT_TRUE(make_private_dir((root / "old").string()).ok());
  EXPECT_EQ(mode_of(root / "old"), 0700u);

  std::filesystem::create_directories(root / "target");
  ::chmod((root / "target").c_str(), 0755);
  std::filesystem::create_directory_symlink(root / "target", root / "link");
  // A link to a folder counts as success, yet the target's mode must stay untouched.
  ASSERT_TRUE(make_private_dir((root / "link").string()).ok());
  EXPECT_EQ(mode_of(root / "target"), 0755u);

  std::ofstream(root / "file") << "x";
  // A regular file in the folder's place is an error.
  EXPECT_FALSE(make_private_dir((root / "file").string()).ok());
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace sorvane
