#include "context/context.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "context/constants.h"
#include "platform/base64.h"
#include "tests/context/test_support.h"

namespace sorvane {
namespace {

std::string from_base64(std::string_view text) {
  auto bytes = decode_base64(text);
  return bytes ? *bytes : "";
}

// The web package is the version's one source: a build configured before
// the package changed would carry the old version.
TEST(GeneratedContext, CarriesTheWebPackagesVersion) {
  std::ifstream file(SORVANE_WEB_PACKAGE);
  ASSERT_TRUE(file) << SORVANE_WEB_PACKAGE;
  EXPECT_EQ(Json::parse(file).at("version").get<std::string>(), kAppVersion);
}

TEST(GeneratedContext, StripWindowStartsHiddenUnfocusedAndBare) {
  AppContext c = generated_context(testing::kNoAssets);
  EXPECT_EQ(c.window.label, "overlay");
  EXPECT_EQ(c.window.page, "overlay.html");
  EXPECT_EQ(c.window.title, "Sorvane");
  EXPECT_EQ(c.window.width, 864);
  EXPECT_EQ(c.window.height, 144);
  EXPECT_FALSE(c.window.visible);
  EXPECT_FALSE(c.window.focus);
  EXPECT_TRUE(c.window.transparent);
  EXPECT_FALSE(c.window.decorations);
  EXPECT_FALSE(c.window.shadow);
  EXPECT_TRUE(c.window.skip_taskbar);
  EXPECT_FALSE(c.window.resizable);
  EXPECT_FALSE(c.window.always_on_top);
}

TEST(GeneratedContext, IdentityAndPackage) {
  AppContext c = generated_context(testing::kNoAssets);
  EXPECT_EQ(c.version, kAppVersion);
  EXPECT_EQ(c.package.version, kAppVersion);
  EXPECT_EQ(c.package.name, "Sorvane");
  EXPECT_EQ(c.package.package_name, "sorvane");
  // The identifier names the data folder: three lower-case labels, 16 characters.
  EXPECT_TRUE(std::regex_match(c.identifier, std::regex("[a-z]+\\.[a-z]+\\.[a-z]+"))) << c.identifier;
  EXPECT_EQ(c.identifier.size(), 16u);
}

TEST(GeneratedContext, UpdaterFeedIsOnTheHostThePolicyAdmits) {
  AppContext c = generated_context(testing::kNoAssets);
  ASSERT_EQ(c.updater.endpoints.size(), 1u);
  EXPECT_EQ(c.updater.endpoints[0], "https://sorvane.app/updates/linux/latest.json");
  EXPECT_NE(c.csp.find("https://" + std::string(kProductHost)), std::string::npos);
}

// The key is a minisign public-key file in base64: the comment names the key
// id, and the key line holds "Ed", that id (little-endian) and 32 key bytes.
TEST(GeneratedContext, UpdaterKeyIsAMinisignPublicKey) {
  const std::string key = generated_context(testing::kNoAssets).updater.public_key;
  EXPECT_EQ(key.size(), 152u);
  std::string file = from_base64(key);
  std::smatch m;
  ASSERT_TRUE(std::regex_match(file, m,
                               std::regex("untrusted comment: minisign public key ([0-9A-F]{16})\n"
                                          "([A-Za-z0-9+/=]+)\n")))
      << file;
  std::string line = from_base64(m[2].str());
  ASSERT_EQ(line.size(), 42u);
  EXPECT_EQ(line.substr(0, 2), "Ed");
  char id[17];
  uint64_t n = 0;
  for (int i = 9; i >= 2; --i) n = (n << 8) | static_cast<unsigned char>(line[i]);
  std::snprintf(id, sizeof id, "%016llX", static_cast<unsigned long long>(n));
  EXPECT_EQ(m[1].str(), id);
}

}  // namespace
}  // namespace sorvane
