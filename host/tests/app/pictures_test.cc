/*
 * Checks how pictures and text files sent as data are named, validated and saved. The first tests
 * call the name and decoding functions directly; the later ones save through MemoryFiles, so the
 * resulting paths and contents can be compared without a disk. Files put there beforehand stand
 * for names already taken, and the failures map makes a chosen write fail.
 */
#include "app/pictures.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/fake/memory_files.h"

namespace sorvane {
namespace {

using testing::MemoryFiles;

const std::string kPngBase64 = "iVBORw0KGgpIRUxMTw==";  // the PNG signature and "HELLO"
// The signature is 8 bytes and HELLO is 5, hence 13; the Base64 form has five groups of four, the
// last holding one byte and two padding signs.
const std::string kPngBytes("\x89PNG\r\n\x1a\nHELLO", 13);

// Both slash styles split the path, and the last component is kept. Replacement goes by character,
// not by byte: the é, two bytes in UTF-8, gives one dash, while $( gives two. An ending other than
// .png is kept and extended, so gazette.png.exe becomes gazette.png.exe.png.
TEST(Pictures, NamesAreCleanedToOneSafeComponent) {
  struct Case {
    const char* requested;
    std::string want;
  };
  const Case cases[] = {
      {"sorvane-receipt-2026-01-05.png", "sorvane-receipt-2026-01-05.png"},
      {"../../etc/passwd", "passwd.png"},
      {"C:\\\\Users\\\\me\\\\card.PNG", "card.png"},
      {"..hidden.png", "hidden.png"},
      {"...", "picture.png"},
      {"", "picture.png"},
      {"dir/", "picture.png"},
      {"café latte?.png", "caf- latte-.png"},
      {"a\nb\tc$(rm).png", "a-b-c--rm-.png"},
      {"my card", "my card.png"},
      {"gazette.png.exe", "gazette.png.exe.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.requested);
    EXPECT_EQ(clean_picture_name(c.requested), c.want);
  }
  std::string long_name = clean_picture_name(std::string(300, 'x') + ".png");
  EXPECT_EQ(long_name.size(), kMaxPictureName);
  EXPECT_TRUE(long_name.ends_with("x.png"));
  // The name is already at its maximum length, so the stem must lose characters to make room for "
  // (12)" while the number and extension stay whole.
  std::string numbered = numbered_picture_name(long_name, 12);
  EXPECT_EQ(numbered.size(), kMaxPictureName);
  EXPECT_TRUE(numbered.ends_with("x (12).png"));
  EXPECT_EQ(numbered_picture_name("a b.png", 1), "a b (1).png");
}

TEST(Pictures, DataMustBeStrictBase64OfAPngUnderTheLimit) {
  EXPECT_EQ(*decode_picture(kPngBase64), kPngBytes);
  struct Case {
    std::string data;
    const char* error;
  };
  const Case cases[] = {
      {"", "picture data is not valid Base64"},
      {"iVBORw0KGgpIRUxMTw=", "picture data is not valid Base64"},
      {"iVBORw0KGgpIRUxMT w=", "picture data is not valid Base64"},
      {"iVBORw0KGgpIRUxMTw==iVBO", "picture data is not valid Base64"},
      {"iVBORw0KGgpIRUxMTw-_", "picture data is not valid Base64"},
      {"SGVsbG8gd29ybGQh", "picture is not a PNG"},
      {std::string((kMaxPictureBytes + 2) / 3 * 4 + 4, 'A'), "picture is too large"},
  };
  for (const auto& c : cases) {
    // Cut to 24 characters because the oversized case would otherwise print millions of them on a
    // failure.
    SCOPED_TRACE(c.data.substr(0, 24));
    auto got = decode_picture(c.data);
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(got.error(), c.error);
  }
  // A PNG signature followed by zeros: 32 MiB less one byte passes, 32 MiB does not.
  const std::string zeros(size_t{11184807} * 4, 'A');
  // The first 12 characters decode to 9 bytes, the signature and one zero, and the 11184807 groups
  // add 33554421. "AA==" adds one byte for 33554431, one under the limit; "AAA=" adds two and
  // reaches 33554432, which is refused, so the limit itself is excluded.
  auto just_under = decode_picture("iVBORw0KGgoA" + zeros + "AA==");
  ASSERT_TRUE(just_under.ok()) << just_under.error();
  EXPECT_EQ(just_under->size(), kMaxPictureBytes - 1);
  EXPECT_EQ(decode_picture("iVBORw0KGgoA" + zeros + "AAA=").error(), "picture is too large");
}

TEST(Pictures, SavingNeverOverwritesAndNumbersNewCopies) {
  MemoryFiles files;
  files.put("/home/u/Pictures/card.png", "older");
  files.put("/home/u/Pictures/card (1).png", "older too");
  auto first = save_picture(files, "/home/u/Pictures", "card.png", kPngBase64);
  ASSERT_TRUE(first.ok()) << first.error();
  EXPECT_EQ(*first, "/home/u/Pictures/card (2).png");
  EXPECT_EQ(files.get("/home/u/Pictures/card.png"), "older");
  EXPECT_EQ(files.get("/home/u/Pictures/card (1).png"), "older too");
  EXPECT_EQ(files.get("/home/u/Pictures/card (2).png"), kPngBytes);
  // The copy saved above now holds number 2, so the same request moves on to 3.
  EXPECT_EQ(*save_picture(files, "/home/u/Pictures", "card.png", kPngBase64), "/home/u/Pictures/card (3).png");
}

TEST(Pictures, TextFilesFollowTheSameRules) {
  MemoryFiles files;
  files.put("/home/u/sorvane-cafe-2026-12-15.txt", "the backup from this morning");
  struct Case {
    std::string_view name;
    std::string want;
  };
  // The order matters because the cases share one store: the first takes (1), so the identical
  // second request must get (2).
  const Case cases[] = {
      {"sorvane-cafe-2026-12-15.txt", "/home/u/sorvane-cafe-2026-12-15 (1).txt"},
      {"sorvane-cafe-2026-12-15.txt", "/home/u/sorvane-cafe-2026-12-15 (2).txt"},
      {"../../etc/passwd", "/home/u/passwd.txt"},
      {".hidden.TXT", "/home/u/hidden.txt"},
      {"", "/home/u/file.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto saved = save_text_file(files, "/home/u", c.name, "CODE");
    ASSERT_TRUE(saved.ok()) << saved.error();
    EXPECT_EQ(*saved, c.want);
    EXPECT_EQ(files.get(c.want), "CODE");
  }
  EXPECT_EQ(files.get("/home/u/sorvane-cafe-2026-12-15.txt"), "the backup from this morning");
  EXPECT_EQ(save_text_file(files, "/home/u", "big.txt", std::string(kMaxTextFileBytes + 1, 'x')).error(),
            "file is too large");
}

TEST(Pictures, TheFolderIsCreatedAndFailuresAreReported) {
  MemoryFiles files;
  auto saved = save_picture(files, "/home/u/Pictures", "a.png", kPngBase64);
  ASSERT_TRUE(saved.ok()) << saved.error();
  EXPECT_EQ(files.get("/home/u/Pictures/a.png"), kPngBytes);

  MemoryFiles full;
  // The key joins the operation and the full path, so this one write fails and its text must reach
  // the caller unchanged.
  full.failures["write_synced /p/a.png"] = "cannot write /p/a.png: No space left on device";
  full.put("/p/other.png", "x");
  auto failed = save_picture(full, "/p", "a.png", kPngBase64);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), "cannot write /p/a.png: No space left on device");

  MemoryFiles untouched;
  // "bad" is not valid Base64, and the empty listing shows that the data is refused before any
  // file is written.
  EXPECT_FALSE(save_picture(untouched, "/p", "a.png", "bad").ok());
  EXPECT_TRUE(untouched.list().empty());
}

}  // namespace
}  // namespace sorvane
