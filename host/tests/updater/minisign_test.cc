/*
 * Checks signature verification against real minisign output, and the rule for the trusted comment
 * apart from it. The first two tests write a package into the shared feed's folder, sign it there
 * and pass the bytes, signature and key to verify_minisign, which gives back the trusted comment
 * or an error. The last test needs no feed: it hands plain strings to check_release_comment.
 */
#include "updater/minisign.h"

#include <gtest/gtest.h>

#include "context/constants.h"
#include "loopback_feed.h"
#include "platform/base64.h"

namespace sorvane {
namespace {

using testing::LoopbackFeed;

TEST(Minisign, PrehashedAndLegacySignaturesVerify) {
  auto& feed = LoopbackFeed::shared();
  std::string package = "#!/bin/sh\necho new\n";
  std::string path = feed.write_file("verify.bin", package);
  for (bool legacy : {false, true}) {
    SCOPED_TRACE(legacy ? "legacy Ed" : "prehashed ED");
    // No comment is passed to sign(), so it uses release_comment(version); the text expected below
    // is that default, handed back by the verifier.
    auto comment = verify_minisign(package, feed.sign(path, "0.1.28", {.legacy = legacy}), feed.public_key());
    ASSERT_TRUE(comment) << comment.error();
    EXPECT_EQ(*comment, "version:0.1.28 platform:linux-x86_64");
  }
}

TEST(Minisign, RefusesWhatWasNotSignedByOurKey) {
  auto& feed = LoopbackFeed::shared();
  std::string package = "package bytes";
  std::string path = feed.write_file("refuse.bin", package);
  std::string good = feed.sign(path, "0.1.28");
  auto file = *decode_base64(good);
  // The trusted comment is the third line; change one of its characters.
  std::string forged_comment = file;
  // The text searched for is 18 characters long with its newline, so this hits the first character
  // of the comment, turning "version" into "wersion". The newline matters: without it the search
  // would match inside "untrusted comment: " on the first line.
  forged_comment[forged_comment.find("\ntrusted comment: ") + 18] ^= 1;
  std::string changed = package;
  // Flips one bit and keeps the length: "package" becomes "pacjage".
  changed[3] ^= 1;
  // Each row spoils or swaps one input and keeps the others good, so the exact error text shows
  // which check refused it.
  struct Row {
    const char* name;
    std::string package, signature, key, error;
  } rows[] = {
      {"a changed byte", changed, good, feed.public_key(), "the update package's signature does not verify"},
      {"another key", package, feed.sign(path, "0.1.28", {.other_key = true}), feed.public_key(),
       "the update was signed with another key"},
      {"our real key", package, good, std::string(kUpdaterPublicKey), "the update was signed with another key"},
      {"a changed trusted comment", package, testing::encode_base64(forged_comment), feed.public_key(),
       "the update signature's trusted comment does not verify"},
      {"not base64", package, "%%%", feed.public_key(), "the update signature is not base64"},
      {"not a signature", package, testing::encode_base64("hello\n"), feed.public_key(),
       "the update signature is not a minisign signature"},
      {"not a key", package, good, testing::encode_base64("untrusted comment: x\nAAAA\n"),
       "the update key is not a minisign public key"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto result = verify_minisign(row.package, row.signature, row.key);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), row.error);
  }
}

TEST(Minisign, TheTrustedCommentMustNameThisReleaseAndPlatform) {
  // Fields may come in any order, split by spaces or tabs, with others such as a timestamp among
  // them. Each must match whole: "linux-x86_64-appimage" and "0.1.28-rc.1" only begin like the
  // wanted values, and "myversion:" only ends like the wanted name. A repeated version is refused
  // even when both agree.
  struct Row {
    const char* comment;
    bool ok;
  } rows[] = {
      {"version:0.1.28 platform:linux-x86_64", true},
      {"platform:linux-x86_64\tversion:0.1.28\ttimestamp:1765000000", true},
      {"  version:0.1.28   platform:linux-x86_64  ", true},
      {"version:0.1.20 platform:linux-x86_64", false},
      {"version:0.1.28", false},
      {"version:0.1.28 platform:linux-x86_64-appimage", false},
      {"version:0.1.28-rc.1 platform:linux-x86_64", false},
      {"version:0.1.28 version:0.1.28 platform:linux-x86_64", false},
      {"myversion:0.1.28 platform:linux-x86_64", false},
      {"timestamp:1765000000\tfile:sorvane\thashed", false},
      {"", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.comment);
    auto checked = check_release_comment(row.comment, "0.1.28", "linux-x86_64");
    EXPECT_EQ(checked.ok(), row.ok);
    // The message names the release that was asked for, not what the comment says, so one text
    // fits every refused row.
    if (!row.ok) EXPECT_EQ(checked.error(), "the update signature is not for version 0.1.28 on linux-x86_64");
  }
}

}  // namespace
}  // namespace sorvane
