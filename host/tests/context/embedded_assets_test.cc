// The compiled-in table against the web build it was generated from.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "context/context.h"
#include "tests/context/test_support.h"

namespace sorvane {
namespace {

namespace fs = std::filesystem;
using testing::directive;
using testing::sha256_base64;

// Every file of the web build by absolute path.
std::map<std::string, std::string> dist_files() {
  std::map<std::string, std::string> files;
  const fs::path dist = SORVANE_WEB_DIST;
  for (const auto& entry : fs::recursive_directory_iterator(dist)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    files["/" + fs::relative(entry.path(), dist).generic_string()] = bytes.str();
  }
  return files;
}

// GoogleTest builds a new fixture for each test, so the build folder is read again every time.
// Members initialise in declaration order, and table_ must stay above context_, which is generated
// from it.
class EmbeddedAssets : public ::testing::Test {
 protected:
  const std::map<std::string, std::string> files_ = dist_files();
  const AssetTable& table_ = embedded_assets();
  const AppContext context_ = generated_context(table_);
};

TEST_F(EmbeddedAssets, HoldsExactlyTheFilesOfTheWebBuild) {
  // Without this check an empty build folder and an empty table would compare equal and pass.
  ASSERT_TRUE(files_.contains("/index.html"));
  std::set<std::string> embedded;
  for (const AssetEntry& e : table_.all_assets()) embedded.emplace(e.path);
  std::set<std::string> on_disk;
  for (const auto& [path, bytes] : files_) on_disk.insert(path);
  EXPECT_EQ(embedded, on_disk);
}

TEST_F(EmbeddedAssets, ServesEveryFileWithIdenticalBytes) {
  for (const auto& [path, bytes] : files_) {
    SCOPED_TRACE(path);
    auto found = table_.lookup_asset(path);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(sha256_base64(*found), sha256_base64(bytes));

    // The lookup above proves the stored bytes; this proves what a page request receives, which
    // goes through serve_asset and may be rewritten on the way.
    auto response = serve_asset(context_, path);
    ASSERT_TRUE(response.has_value());
    // A page with style-nonce placeholders differs by its fresh nonces.
    if (bytes.find(kStyleNoncePlaceholder) == std::string::npos)
      EXPECT_EQ(sha256_base64(response->body), sha256_base64(bytes));
    if (path.ends_with(".js")) EXPECT_EQ(response->content_type, "text/javascript");
    if (path.ends_with(".html")) EXPECT_EQ(response->content_type, "text/html; charset=utf-8");
  }
}

TEST_F(EmbeddedAssets, UnknownPathsGiveTheIndexPage) {
  const std::string index = files_.at("/index.html");
  for (const char* path : {"/", "", "/missing", "/OVERLAY.HTML", "/assets/"}) {
    SCOPED_TRACE(path);
    auto response = serve_asset(context_, path);
    ASSERT_TRUE(response.has_value());
    // Plain equality works only while index.html has no style-nonce placeholder, because serving
    // fills those with fresh nonces.
    EXPECT_EQ(response->body, index);
  }
}

TEST_F(EmbeddedAssets, PagesAdmitSelfAndOneHashPerScriptModule) {
  // A multiset ignores order but counts repeats: two scripts with identical bytes put the same
  // hash in twice, and the policy must then list it twice as well.
  std::multiset<std::string> expected{"'self'"};
  for (const auto& [path, bytes] : files_)
    if (path.ends_with(".js")) expected.insert("'sha256-" + sha256_base64(bytes) + "'");
  ASSERT_GT(expected.size(), 1u) << "the web build has no script module";

  int pages = 0;
  for (const auto& [path, bytes] : files_) {
    if (!path.ends_with(".html")) continue;
    SCOPED_TRACE(path);
    ++pages;
    auto response = serve_asset(context_, path);
    ASSERT_TRUE(response.has_value());
    // The policy is read by position below, so it has to be the sole header.
    ASSERT_EQ(response->headers.size(), 1u);
    const std::string& policy = response->headers[0].second;
    EXPECT_TRUE(
        policy.starts_with(directive(context_.csp, "default-src") + "; " + directive(context_.csp, "connect-src")));
    std::string scripts = directive(policy, "script-src");
    // The space after 'self' requires another source to follow it.
    ASSERT_TRUE(scripts.starts_with("script-src 'self' ")) << scripts;
    std::multiset<std::string> sources;
    std::istringstream words(scripts.substr(std::string("script-src ").size()));
    for (std::string w; words >> w;) sources.insert(w);
    EXPECT_EQ(sources, expected);
  }
  // With no .html file the loop would check nothing and still pass.
  EXPECT_GE(pages, 1);
}

}  // namespace
}  // namespace sorvane
