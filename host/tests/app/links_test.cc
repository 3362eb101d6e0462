/*
 * Checks how external links are normalised or refused before they reach the shell. A table feeds
 * raw strings to check_external_url and compares the normalised link or the exact refusal text,
 * and a second test walks a list of accepted hosts. The last test goes through open_external with
 * a FakeShell, which records the opened links and can be told to fail.
 */
#include "app/links.h"

#include <gtest/gtest.h>

#include "platform/fake/fake_shell.h"

namespace sorvane {
namespace {

struct Row {
  std::string url;
  std::string want;  // the normalised link, or "!" and the refusal text
};

TEST(LinksTest, StrictCheckTable) {
  // The prefix is 18 characters, so long_path has 2030 and the joined link exactly 2048, which
  // still passes; one more "a" makes 2049. The row ending in a quote is 2047 as given, but the
  // quote becomes %22, which adds two and also gives 2049.
  std::string long_path(2048 - std::string("https://ko-fi.com/").size(), 'a');
  std::vector<Row> rows = {
      {"https://ko-fi.com/sorvane", "https://ko-fi.com/sorvane"},
      {"  https://discord.gg/abc \t\n", "https://discord.gg/abc"},
      {"\u3000https://sorvane.app/\u00A0", "https://sorvane.app/"},
      {"https://SORVANE.Cafe/News", "https://sorvane.cafe/News"},
      {"HTTPS://store.steampowered.com/app/1?x=1#top", "https://store.steampowered.com/app/1?x=1#top"},
      {"https://ko-fi.com/a/../b/./c", "https://ko-fi.com/b/c"},
      {"https://ko-fi.com:443/x", "https://ko-fi.com/x"},
      {"https://ko-fi.com/caf\u00e9", "https://ko-fi.com/caf%C3%A9"},
      {"https://ko-fi.com/" + long_path, "https://ko-fi.com/" + long_path},
      {"https://ko-fi.com/" + long_path + "a", "!empty or too long"},
      // Short enough as given, too long once its quotes are percent-encoded.
      {"https://ko-fi.com/" + std::string(long_path.size() - 2, 'a') + "\"", "!empty or too long"},
      {"", "!empty or too long"},
      {" \u2003 ", "!empty or too long"},
      {"https://ko-fi.com/a b", "!contains whitespace or control characters"},
      {"https://ko-fi.com/a\u00A0b", "!contains whitespace or control characters"},
      {"https://ko-fi.com/\u2028x", "!contains whitespace or control characters"},
      {std::string("https://ko-fi.com/\x01"), "!contains whitespace or control characters"},
      {"https://ko-fi.com/\u0085x", "!contains whitespace or control characters"},
      {"https://ko-fi.com/\x7F", "!contains whitespace or control characters"},
      {"ko-fi.com", "!not a URL: Bad scheme"},
      {"https://", "!not a URL: No host part in the URL"},
      {"http://ko-fi.com/", "!only https:// links"},
      {"ftp://ko-fi.com/", "!only https:// links"},
      {"javascript:alert(1)", "!only https:// links"},
      {"mailto:a@ko-fi.com", "!only https:// links"},
      {"https://user@ko-fi.com/", "!credentials are not allowed"},
      {"https://user:pw@ko-fi.com/", "!credentials are not allowed"},
      {"https://:pw@ko-fi.com/", "!credentials are not allowed"},
      {"https://ko-fi.com:8443/", "!custom ports are not allowed"},
      {"https://ko-fi.com:80/", "!custom ports are not allowed"},
      {"https://user@ko-fi.com:8443/", "!credentials are not allowed"},  // order of the checks
      {"http://ko-fi.com:8443/", "!only https:// links"},
      {"https://www.ko-fi.com/", "!host not allowed: www.ko-fi.com"},
      {"https://ko-fi.com./", "!host not allowed: ko-fi.com."},
      {"https://evil.com/ko-fi.com", "!host not allowed: evil.com"},
      {"https://ko-fi.com.evil.com/", "!host not allowed: ko-fi.com.evil.com"},
      {"https://discord.com/", "!host not allowed: discord.com"},
      {"https://[::1]/", "!host not allowed: [::1]"},
      {"https://127.0.0.1/", "!host not allowed: 127.0.0.1"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.url);
    auto got = check_external_url(row.url);
    // A failed ASSERT leaves the whole test, so the lines after it read error() or the value from
    // the matching kind of result, and later rows do not run.
    if (row.want[0] == '!') {
      ASSERT_FALSE(got.ok()) << *got;
      EXPECT_EQ(got.error(), row.want.substr(1));
    } else {
      ASSERT_TRUE(got.ok()) << got.error();
      EXPECT_EQ(*got, row.want);
    }
  }
}

TEST(LinksTest, EveryAllowedHostPasses) {
  for (const char* host : {"ko-fi.com", "discord.gg", "sorvane.app", "sorvane.cafe", "store.steampowered.com"}) {
    SCOPED_TRACE(host);
    auto got = check_external_url(std::string("https://") + host + "/");
    ASSERT_TRUE(got.ok()) << got.error();
  }
}

TEST(LinksTest, OpensOnlyTheCheckedLinkAndPassesTheOpenerError) {
  FakeShell shell;
  ASSERT_TRUE(open_external(shell, " https://KO-FI.com:443/a/../b ").ok());
  auto refused = open_external(shell, "https://evil.com/");
  ASSERT_FALSE(refused.ok());
  // Comparing the whole list also proves that the refused link never reached the shell.
  EXPECT_EQ(shell.opened_urls, std::vector<std::string>{"https://ko-fi.com/b"});

  // Set after the list is compared, so the first open still succeeds; the link here passes the
  // check, and the error must come back unchanged.
  shell.failures["open_url"] = "no handler for https";
  auto s = open_external(shell, "https://ko-fi.com/");
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error(), "no handler for https");
}

}  // namespace
}  // namespace sorvane
