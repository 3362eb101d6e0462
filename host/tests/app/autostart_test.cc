/*
 * Checks how the start-with-the-session setting becomes a desktop entry file, from the escaping of
 * single values up to writing and removing the entry. set_start_with_os takes the paths from the
 * shell, drops a "(deleted)" marker from the executable's path, refuses a target that does not
 * exist, and writes the entry and its picture through the files interface by way of a ".tmp" file.
 * Most tests use in-memory files, where a failure is armed by operation and path; the last one
 * repeats the round trip on the real disk.
 */
#include "app/autostart.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>

#include "platform/fake/fake_shell.h"
#include "platform/fake/memory_files.h"

namespace sorvane {
namespace {

using testing::MemoryFiles;

// Two layers of escaping apply in order. For a quote in the path the first layer gives \" and the
// second doubles the backslash to \\"; a single backslash therefore ends up as four. A line break
// is written as \n with one backslash, because it is escaped in the second layer alone. A percent
// sign is doubled, since a lone one starts a field code in Exec.
TEST(AutostartTest, ExecValueQuotesAndEscapesReservedCharacters) {
  struct Row {
    std::string path, exec;
  };
  std::vector<Row> rows = {
      {"/opt/sorvane/sorvane", R"("/opt/sorvane/sorvane")"},
      {"/home/ana/My Apps/sorvane", R"("/home/ana/My Apps/sorvane")"},
      // Inside quotes: \" \` \$ and \\; then every backslash doubled again.
      {R"(/a"b)", R"("/a\\"b")"},
      {"/a`b$c", R"("/a\\`b\\$c")"},
      {R"(/a\b)", R"("/a\\\\b")"},
      {"/100%/sorvane", R"("/100%%/sorvane")"},
      {"/a\nb", R"("/a\nb")"},
      {"/caf\u00e9/sorvane", "\"/caf\u00e9/sorvane\""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(desktop_exec_value(row.path), row.exec);
  }
}

// The picture's path is a string value like Exec's: a backslash or a line
// break in it once went into the entry as it stood, and a reader took a
// different path (or a line of its own) from it.
TEST(AutostartTest, IconValueIsEscapedLikeExec) {
  struct Row {
    std::string icon, line;
  };
  std::vector<Row> rows = {
      {"/data/sorvane.png", "Icon=/data/sorvane.png\n"},
      {R"(/data/a\b.png)", R"(Icon=/data/a\\b.png)"
                           "\n"},
      {"/data/a\nExec=/tmp/x\n.png", R"(Icon=/data/a\nExec=/tmp/x\n.png)"
                                     "\n"},
      {"/data/a\tb\rc.png", R"(Icon=/data/a\tb\rc.png)"
                            "\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.icon);
    std::string entry = autostart_entry("/opt/sorvane/sorvane", row.icon);
    // The leading line break ties the match to the start of a line, and the one ending row.line
    // ties it to the end.
    EXPECT_NE(entry.find("\n" + row.line), std::string::npos) << entry;
    // The entry has eight lines. The icon path with two raw line breaks would push the count to
    // ten if they went in unescaped.
    EXPECT_EQ(std::count(entry.begin(), entry.end(), '\n'), 8) << entry;
  }
}

TEST(AutostartTest, EnableWritesTheEntryAndDisableRemovesIt) {
  FakeShell shell;
  shell.autostart_directory = "/home/ana/.config/autostart";
  shell.exe_path = "/home/ana/My Apps/sorvane";
  MemoryFiles fs;  // the autostart folder does not exist yet
  // Both targets must exist, as enabling refuses an executable that is not there.
  fs.put("/home/ana/My Apps/sorvane", "elf");
  fs.put("/opt/sorvane/sorvane", "elf");

  ASSERT_TRUE(set_start_with_os(shell, fs, true).ok());
  EXPECT_EQ(fs.get("/home/ana/.config/autostart/app.sorvane.cafe.desktop"),
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=Sorvane\n"
            "Comment=A tiny pixel cat caf\u00e9 that grows while you focus\n"
            "Icon=/data/app.sorvane.cafe/sorvane.png\n"
            "Exec=\"/home/ana/My Apps/sorvane\"\n"
            "Terminal=false\n"
            "X-GNOME-Autostart-enabled=true\n");
  // The full listing also proves that no ".tmp" file stays behind.
  EXPECT_EQ(fs.list(), (std::vector<std::string>{"/data/app.sorvane.cafe/sorvane.png",
                                                 "/home/ana/.config/autostart/app.sorvane.cafe.desktop",
                                                 "/home/ana/My Apps/sorvane", "/opt/sorvane/sorvane"}));
  // The session's settings list the entry with the program's picture.
  EXPECT_EQ(fs.get("/data/app.sorvane.cafe/sorvane.png")->substr(1, 3), "PNG");

  // A picture that cannot be written costs the entry its Icon line, not the entry.
  MemoryFiles no_picture;
  no_picture.put("/home/ana/My Apps/sorvane", "elf");
  // The key is the operation and its exact path. It names the ".tmp" file because the picture is
  // written there before it gets its final name.
  no_picture.failures["write_synced /data/app.sorvane.cafe/sorvane.png.tmp"] = "disk full";
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(set_start_with_os(shell, no_picture, true).ok());
  // The picture's failure goes to stderr while the call itself still succeeds.
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("disk full"), std::string::npos);
  EXPECT_EQ(no_picture.get("/home/ana/.config/autostart/app.sorvane.cafe.desktop")->find("Icon="), std::string::npos);

  // Enabling again rewrites the entry with the current path.
  shell.exe_path = "/opt/sorvane/sorvane";
  ASSERT_TRUE(set_start_with_os(shell, fs, true).ok());
  EXPECT_NE(fs.get("/home/ana/.config/autostart/app.sorvane.cafe.desktop")->find("Exec=\"/opt/sorvane/sorvane\"\n"),
            std::string::npos);

  ASSERT_TRUE(set_start_with_os(shell, fs, false).ok());
  EXPECT_FALSE(fs.get("/home/ana/.config/autostart/app.sorvane.cafe.desktop"));
  ASSERT_TRUE(set_start_with_os(shell, fs, false).ok());  // nothing left to remove
}

// Each row arms one failure, in the shell or in the files, and starts from an existing entry that
// must survive it. Disabling needs the folder's path too, so that lookup can also fail with
// enabled false. The failed write hits the ".tmp" file, which leaves the old entry in place.
TEST(AutostartTest, FailuresAnswerTheStepTextAndChangeNothing) {
  struct Row {
    const char* name;
    std::string shell_failure, files_failure;
    bool enabled;
  };
  std::vector<Row> rows = {
      {"no executable path", "executable_path", "", true},
      {"no autostart folder", "autostart_dir", "", false},
      {"folder cannot be created", "", "create_dirs /config/autostart", true},
      {"entry cannot be written", "", "write_synced /config/autostart/app.sorvane.cafe.desktop.tmp", true},
      {"entry cannot be removed", "", "remove /config/autostart/app.sorvane.cafe.desktop", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    FakeShell shell;
    MemoryFiles fs;
    fs.put("/config/autostart/app.sorvane.cafe.desktop", "old");
    // Without this file the enabling rows could end in the missing-target refusal instead of the
    // armed failure.
    fs.put(shell.exe_path, "elf");
    if (!row.shell_failure.empty()) shell.failures[row.shell_failure] = "boom";
    if (!row.files_failure.empty()) fs.failures[row.files_failure] = "boom";
    auto s = set_start_with_os(shell, fs, row.enabled);
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error(), "boom");
    EXPECT_EQ(fs.get("/config/autostart/app.sorvane.cafe.desktop"), "old");
  }
}

// After a package upgrade replaced the running file the kernel names it
// "<path> (deleted)": the entry points at the installed file, and an entry
// whose target is gone is refused rather than written.
TEST(AutostartTest, EntryPointsAtTheInstalledFileAfterAnUpgrade) {
  FakeShell shell;
  shell.autostart_directory = "/config/autostart";
  shell.exe_path = "/usr/bin/sorvane (deleted)";
  MemoryFiles fs;
  fs.put("/usr/bin/sorvane", "new elf");
  ASSERT_TRUE(set_start_with_os(shell, fs, true).ok());
  EXPECT_NE(fs.get("/config/autostart/app.sorvane.cafe.desktop")->find("\nExec=\"/usr/bin/sorvane\"\n"),
            std::string::npos);
  EXPECT_EQ(installed_executable("/opt/a b/sorvane"), "/opt/a b/sorvane");
  // A path made up of the marker alone stays as it is, since stripping it would leave no path at
  // all.
  EXPECT_EQ(installed_executable(" (deleted)"), " (deleted)");

  shell.exe_path = "/opt/gone/sorvane (deleted)";
  auto s = set_start_with_os(shell, fs, true);
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error(), "cannot start with the session: /opt/gone/sorvane does not exist");
  // The refusal comes before any write to the entry, so the one from the successful call above
  // still stands.
  EXPECT_NE(fs.get("/config/autostart/app.sorvane.cafe.desktop")->find("/usr/bin/sorvane"), std::string::npos);
}

}  // namespace
}  // namespace sorvane

namespace sorvane {
namespace {

TEST(AutostartDiskTest, CreatesTheFolderOnTheRealDiskAndRemovesTheEntry) {
  // A writable array, because mkdtemp replaces the X characters in place.
  char tmpl[] = "/tmp/sorvane-autostart-XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  // Cleans up in a destructor because a failing ASSERT returns from the test early. It keeps a
  // pointer to tmpl, which is declared first and so outlives it.
  struct Cleanup {
    const char* path;
    ~Cleanup() { std::filesystem::remove_all(path); }
  } cleanup{tmpl};
  FakeShell shell;
  // Neither "config dir" nor the folder inside it exists yet, so enabling has to create both
  // levels.
  shell.autostart_directory = std::string(tmpl) + "/config dir/autostart";
  shell.exe_path = std::string(tmpl) + "/My Apps/sorvane";
  shell.data_directory = std::string(tmpl) + "/data";
  std::string entry = shell.autostart_directory + "/app.sorvane.cafe.desktop";
  ASSERT_TRUE(posix_files().create_dirs(std::string(tmpl) + "/My Apps").ok());
  ASSERT_TRUE(posix_files().write_synced(shell.exe_path, "elf").ok());

  ASSERT_TRUE(set_start_with_os(shell, posix_files(), true).ok());
  auto text = posix_files().read(entry);
  ASSERT_TRUE(text.ok()) << text.error();
  EXPECT_NE(text->find("\nExec=\"" + shell.exe_path + "\"\n"), std::string::npos) << *text;
  EXPECT_NE(text->find("\nIcon=" + shell.data_directory + "/sorvane.png\n"), std::string::npos) << *text;
  EXPECT_TRUE(posix_files().read(shell.data_directory + "/sorvane.png").ok());
  EXPECT_FALSE(posix_files().exists(entry + ".tmp"));

  ASSERT_TRUE(set_start_with_os(shell, posix_files(), false).ok());
  EXPECT_FALSE(posix_files().exists(entry));
  // A missing entry counts as success on the real disk as well.
  ASSERT_TRUE(set_start_with_os(shell, posix_files(), false).ok());
}

}  // namespace
}  // namespace sorvane
