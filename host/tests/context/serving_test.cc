// Serving over small hand-made tables: fallbacks, damaged entries, the page
// policy and the per-response style nonce.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "context/constants.h"
#include "context/context.h"
#include "tests/context/test_support.h"

namespace sorvane {
namespace {

using testing::directive;
using testing::HandTable;

// The page bodies differ, so comparing a body shows which file answered.
const std::string kIndex = "<!doctype html><title>index</title>";
const std::string kOverlay = "<!doctype html><title>overlay</title>";
// Holds the nonce placeholder once, so a response has exactly one nonce to compare with its
// policy.
const std::string kIsoOneStyle =
    "<!doctype html><style nonce=\"__SORVANE_STYLE_NONCE__\">body{margin:0}</style><p>iso</p>";

struct Served {
  std::string path;
  std::string body;
};

TEST(ServeAsset, FallsBackToHtmlThenIndexFileThenIndex) {
  // The table points into this object, so it has to outlive both the table and the context made
  // from it.
  HandTable files;
  files.file("/index.html", kIndex)
      .file("/overlay.html", kOverlay)
      .file("/docs/index.html", "docs")
      .file("/assets/app-1a2b3c4d.js", "export {};");
  AssetTable table = files.table();
  AppContext context = generated_context(table);

  // Each row is a request path and the body expected back. "/docs" shows the order of the
  // fallbacks: there is no file of that name and no "/docs.html", so "/docs/index.html" answers.
  // The last row is a stored name cut by one letter, which must not match as a prefix.
  const Served cases[] = {
      {"/overlay.html", kOverlay},
      {"overlay.html", kOverlay},    // no leading slash
      {"/overlay", kOverlay},        // + ".html"
      {"/overlay.html/", kOverlay},  // trailing slash removed
      {"/docs", "docs"},             // + "/index.html"
      {"/docs/", "docs"},
      {"/assets/app-1a2b3c4d.js", "export {};"},
      {"/", kIndex},
      {"", kIndex},
      {"/missing", kIndex},
      {"/OVERLAY.HTML", kIndex},  // lookup is case-sensitive
      {"/assets/APP-1a2b3c4d.js", kIndex},
      {"/assets/app-1a2b3c4d.j", kIndex},
  };
  for (const Served& c : cases) {
    SCOPED_TRACE("path \"" + c.path + "\"");
    auto response = serve_asset(context, c.path);
    // Stops the test before the next line dereferences an empty optional.
    ASSERT_TRUE(response.has_value());
    EXPECT_EQ(response->body, c.body);
  }
}

// The index page is the last fallback. Without it an unknown path gets no response at all, while a
// page that is stored, here reached through the added ".html", is still served.
TEST(ServeAsset, NothingWhenIndexIsMissingToo) {
  HandTable files;
  files.file("/overlay.html", kOverlay);
  AssetTable table = files.table();
  AppContext context = generated_context(table);
  EXPECT_FALSE(serve_asset(context, "/missing").has_value());
  EXPECT_FALSE(serve_asset(context, "/").has_value());
  EXPECT_TRUE(serve_asset(context, "/overlay").has_value());
}

TEST(ServeAsset, UndecompressableBytesCountAsMissing) {
  const std::string script(20000, 'x');
  const std::string good = testing::brotli(script);
  struct Damage {
    const char* name;
    std::string stored;
  };
  // Four ways for stored bytes to fail. The half stream starts out valid but never reaches its
  // end, and the one with "junk" decodes fully yet has bytes left over, so a decoder that checks
  // only one of the two would let the other through. Zero stored bytes are damage too, since even
  // an empty file compresses to at least one byte.
  const Damage damages[] = {
      {"not brotli at all", "\xff\xff\xff\xff not a stream"},
      {"truncated stream", good.substr(0, good.size() / 2)},
      {"stream with trailing bytes", good + "junk"},
      {"empty", ""},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.name);
    HandTable files;
    // raw() skips the compression that file() applies, so the damaged bytes reach the decoder as
    // they are.
    files.file("/index.html", kIndex).raw("/assets/bad.js", d.stored);
    AssetTable table = files.table();
    AppContext context = generated_context(table);

    // The lookup itself reports the damaged entry as absent. That is why serve_asset goes on to
    // the index page, and why the type below is HTML although a script was asked for.
    EXPECT_FALSE(table.lookup_asset("/assets/bad.js").has_value());
    auto response = serve_asset(context, "/assets/bad.js");
    ASSERT_TRUE(response.has_value());
    EXPECT_EQ(response->body, kIndex);
    EXPECT_EQ(response->content_type, "text/html; charset=utf-8");

    // With a damaged index page there is nothing left to answer with.
    HandTable broken;
    broken.raw("/index.html", d.stored);
    AssetTable broken_table = broken.table();
    EXPECT_FALSE(serve_asset(generated_context(broken_table), "/").has_value());
  }
}

TEST(ServeAsset, LargeFilesDecompressWhole) {
  // Several times the decoder's chunk size, and poorly compressible.
  std::string big;
  uint32_t x = 12345;
  for (int i = 0; i < 300000; ++i) {
    // Unsigned arithmetic wraps, so this simple generator gives the same bytes on each run. The
    // top byte is kept because the low bits of such a generator repeat after short periods, which
    // would make the data easy to compress.
    x = x * 1103515245 + 12345;
    big.push_back(static_cast<char>(x >> 24));
  }
  HandTable files;
  files.file("/index.html", kIndex).file("/assets/big.bin", big);
  AssetTable table = files.table();
  auto response = serve_asset(generated_context(table), "/assets/big.bin");
  ASSERT_TRUE(response.has_value());
  EXPECT_EQ(response->body.size(), big.size());
  // Comparing inside EXPECT_TRUE keeps a failure from printing two strings of 300000 bytes; the
  // size check above gives the readable hint.
  EXPECT_TRUE(response->body == big);
  EXPECT_EQ(response->content_type, "application/octet-stream");
}

TEST(ServeAsset, ContentTypes) {
  // The font and picture bodies begin with the signature of their format, so name and contents
  // agree on the type. The zeros only add length.
  const std::string woff2 = std::string("wOF2") + std::string(20, '\0');
  const std::string otf = std::string("OTTO") + std::string(20, '\0');
  const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(20, '\0');
  HandTable files;
  files.file("/index.html", kIndex)
      .file("/assets/a.js", "export {};")
      .file("/assets/a.css", "p{}")
      .file("/assets/font-abc.woff2", woff2)
      .file("/assets/letters-abc.otf", otf)
      .file("/assets/cat.png", png)
      .file("/manifest.json", "{}")
      .file("/assets/blob", "??");
  AssetTable table = files.table();
  AppContext context = generated_context(table);
  // The last path has no extension and contents of no known format, so it gets the generic binary
  // type.
  const std::pair<const char*, const char*> cases[] = {
      {"/index.html", "text/html; charset=utf-8"},
      {"/assets/a.js", "text/javascript"},
      {"/assets/a.css", "text/css"},
      {"/assets/font-abc.woff2", "font/woff2"},
      {"/assets/letters-abc.otf", "font/otf"},
      {"/assets/cat.png", "image/png"},
      {"/manifest.json", "application/json"},
      {"/assets/blob", "application/octet-stream"},
  };
  for (auto [path, type] : cases) {
    SCOPED_TRACE(path);
    auto response = serve_asset(context, path);
    ASSERT_TRUE(response.has_value());
    EXPECT_EQ(response->content_type, type);
  }
}

// The policy belongs to pages only. Its script-src is appended to the context's base policy, with
// 'self' first and then the table's hashes in the order they were added.
TEST(ServeAsset, PagesCarryThePolicyWithSelfAndEveryScriptHash) {
  HandTable files;
  files.file("/index.html", kIndex)
      .file("/assets/a.js", "export const a = 1;")
      .file("/assets/b.css", "p{}")
      .hash("'sha256-AAAA'")
      .hash("'sha256-BBBB'");
  AssetTable table = files.table();
  AppContext context = generated_context(table);

  auto page = serve_asset(context, "/index.html");
  ASSERT_TRUE(page.has_value());
  // Exactly one header is expected, and the ASSERT guards the indexing below.
  ASSERT_EQ(page->headers.size(), 1u);
  EXPECT_EQ(page->headers[0].first, "Content-Security-Policy");
  EXPECT_EQ(page->headers[0].second, context.csp + "; script-src 'self' 'sha256-AAAA' 'sha256-BBBB'");
  EXPECT_EQ(page->body, kIndex) << "a page without placeholder is served unchanged";

  // A script and a style sheet go out without any extra header.
  for (const char* path : {"/assets/a.js", "/assets/b.css"}) {
    SCOPED_TRACE(path);
    auto response = serve_asset(context, path);
    ASSERT_TRUE(response.has_value());
    EXPECT_TRUE(response->headers.empty());
  }
}

TEST(ServeAsset, EachPageResponseGetsItsOwnStyleNonce) {
  HandTable files;
  files.file("/index.html", kIndex).file("/iso.html", kIsoOneStyle).hash("'sha256-AAAA'");
  AssetTable table = files.table();
  AppContext context = generated_context(table);

  // Matches digits only, so a placeholder left in the page fails the search instead of being taken
  // for a nonce.
  const std::regex in_page(R"re(<style nonce="([0-9]+)">)re");
  // A set drops duplicates, so it ends with two entries only if the two responses used different
  // nonces.
  std::set<std::string> seen;
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    auto response = serve_asset(context, "/iso.html");
    ASSERT_TRUE(response.has_value());
    std::smatch m;
    ASSERT_TRUE(std::regex_search(response->body, m, in_page)) << response->body;
    const std::string nonce = m[1];
    EXPECT_EQ(response->body.find(kStyleNoncePlaceholder), std::string::npos);
    const std::string policy = response->headers.at(0).second;
    // The nonce in the page and the one in the header must be the same text. Browsers that know
    // nonces ignore 'unsafe-inline' once a nonce is listed, so a mismatch would leave the page
    // without its inline styles.
    EXPECT_EQ(directive(policy, "style-src"), "style-src 'self' 'unsafe-inline' 'nonce-" + nonce + "'");
    EXPECT_EQ(directive(policy, "script-src"), "script-src 'self' 'sha256-AAAA'");
    seen.insert(nonce);
  }
  EXPECT_EQ(seen.size(), 2u) << "two responses must not share a nonce";
}

// Replacing the placeholder with one value for the whole page would fail here: two style tags need
// two nonces, and the policy has to list both, in page order.
TEST(ServeAsset, EveryPlaceholderOnAPageGetsANonceOfItsOwn) {
  HandTable files;
  files.file(
      "/index.html",
      "<style nonce=\"__SORVANE_STYLE_NONCE__\">a{}</style><style nonce=\"__SORVANE_STYLE_NONCE__\">b{}</style>");
  AssetTable table = files.table();
  auto response = serve_asset(generated_context(table), "/");
  ASSERT_TRUE(response.has_value());
  const std::regex in_page(R"re(nonce="([0-9]+)")re");
  std::vector<std::string> nonces;
  for (auto it = std::sregex_iterator(response->body.begin(), response->body.end(), in_page);
       it != std::sregex_iterator(); ++it)
    nonces.push_back((*it)[1]);
  // Has to hold before the two elements are indexed below.
  ASSERT_EQ(nonces.size(), 2u);
  EXPECT_NE(nonces[0], nonces[1]);
  EXPECT_EQ(directive(response->headers.at(0).second, "style-src"),
            "style-src 'self' 'unsafe-inline' 'nonce-" + nonces[0] + "' 'nonce-" + nonces[1] + "'");
}

// The full text is compared, so a change to any source, to the order or to the "; " separators
// shows up here. The separators matter beyond looks: the directive() helper splits on them, and
// serve_asset joins its script-src with the same text.
TEST(ContentSecurityPolicy, DirectivesInOrder) {
  EXPECT_EQ(content_security_policy(),
            "default-src 'self'; "
            "connect-src 'self' data: blob: wss://irc-ws.chat.twitch.tv:443 https://sorvane.app; "
            "media-src 'self' data: blob:; "
            "img-src 'self' data: blob:; "
            "style-src 'self' 'unsafe-inline'; "
            "worker-src 'self' blob:; "
            "font-src 'self' data:");
  // The context holds the base policy without script-src or nonces; those are added for each page
  // response.
  EXPECT_EQ(generated_context(testing::kNoAssets).csp, content_security_policy());
}

}  // namespace
}  // namespace sorvane
