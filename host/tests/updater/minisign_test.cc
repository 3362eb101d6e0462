#include "updater/minisign.h"

#include <gtest/gtest.h>

#include "context/constants.h"
#include "loopback_feed.h"

namespace sorvane {
namespace {

using testing::LoopbackFeed;

TEST(Minisign, PrehashedAndLegacySignaturesVerify) {
  auto& feed = LoopbackFeed::shared();
  std::string package = "#!/bin/sh\necho new\n";
  std::string path = feed.write_file("verify.bin", package);
  for (bool legacy : {false, true}) {
    SCOPED_TRACE(legacy ? "legacy Ed" : "prehashed ED");
    auto ok = verify_minisign(package, feed.sign(path, legacy), feed.public_key());
    EXPECT_TRUE(ok) << ok.error();
  }
}

TEST(Minisign, RefusesWhatWasNotSignedByOurKey) {
  auto& feed = LoopbackFeed::shared();
  std::string package = "package bytes";
  std::string path = feed.write_file("refuse.bin", package);
  std::string good = feed.sign(path);
  auto file = *decode_base64(good);
  // The trusted comment is the third line; change one of its characters.
  std::string forged_comment = file;
  forged_comment[forged_comment.find("\ntrusted comment: ") + 18] ^= 1;
  std::string changed = package;
  changed[3] ^= 1;
  struct Row {
    const char* name;
    std::string package, signature, key, error;
  } rows[] = {
      {"a changed byte", changed, good, feed.public_key(), "the update package's signature does not verify"},
      {"another key", package, feed.sign(path, false, /*other_key=*/true), feed.public_key(),
       "the update was signed with another key"},
      {"our real key", package, good, std::string(kUpdaterPublicKey), "the update was signed with another key"},
      {"a changed trusted comment", package, testing::encode_base64(forged_comment), feed.public_key(),
       "the update signature's trusted comment does not verify"},
      {"not base64", package, "%%%", feed.public_key(), "the update signature is not base64"},
      {"not a signature", package, testing::encode_base64("hello\n"), feed.public_key(), "the update signature is not a minisign signature"},
      {"not a key", package, good, testing::encode_base64("untrusted comment: x\nAAAA\n"), "the update key is not a minisign public key"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto result = verify_minisign(row.package, row.signature, row.key);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), row.error);
  }
}

}  // namespace
}  // namespace sorvane
