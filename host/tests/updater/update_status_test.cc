/*
 * Pins the exact text and numbers the updater shows: the status JSON, which version strings are
 * accepted and how they rank, the filled notification text, and which download percentages get
 * published. The checks call the functions directly with fixed inputs, with no feed, shell or
 * thread. Most are tables whose loop puts the row in a SCOPED_TRACE, so a failure names its row.
 * Only the progress rows carry state, from one chunk to the next.
 */
#include "updater/update_status.h"

#include <gtest/gtest.h>

#include <compare>

#include "updater/semver.h"
#include "updater/updater_flow.h"

namespace sorvane {
namespace {

TEST(UpdateStatusText, CompactInRecordOrderWithAbsentFieldsLeftOut) {
  struct Row {
    // Filled by position: state, current, version, progress, reason. A failure without a version
    // therefore needs two nullopts before its reason. A progress of 0 is present and must be
    // written; only an absent one is left out.
    UpdateStatus status;
    std::string want;
  } rows[] = {
      {{"idle", "0.1.27"}, R"({"state":"idle","current":"0.1.27"})"},
      {{"downloading", "0.1.27", "0.1.28", 45},
       R"({"state":"downloading","current":"0.1.27","version":"0.1.28","progress":45})"},
      {{"downloading", "0.1.27", "0.1.28", 0},
       R"({"state":"downloading","current":"0.1.27","version":"0.1.28","progress":0})"},
      {{"failed", "0.1.27", std::nullopt, std::nullopt, "install"},
       R"({"state":"failed","current":"0.1.27","reason":"install"})"},
      {{"ready", "0.1.27", "1.0.0-\"beta\""}, R"({"state":"ready","current":"0.1.27","version":"1.0.0-\"beta\""})"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.want);
    EXPECT_EQ(write_update_status(row.status), row.want);
  }
  EXPECT_EQ(write_update_ready("0.1.28"), R"({"version":"0.1.28"})");
}

TEST(SemVer, ReadsOnlyWholeVersionsOfAtMost64Characters) {
  for (const char* good : {"0.1.28", "10.20.30", "1.0.0-alpha.1", "1.0.0+build.5", "1.0.0-rc.1+x-y"}) {
    EXPECT_TRUE(parse_semver(good)) << good;
  }
  // The last entry has a 20-digit major number, too big for 64 bits: it must be refused, not
  // wrapped.
  for (const char* bad : {"", "1.0", "v1.0.0", "01.0.0", "1.0.0-", "1.0.0-01", "1.0.0+", "1.0.0 ", "1.0.0-a..b",
                          "<b>1.0.0</b>", "99999999999999999999.0.0"}) {
    EXPECT_FALSE(parse_semver(bad)) << bad;
  }
  // 6 characters plus 58 make exactly 64, the longest accepted; one more fails.
  std::string longest = "1.0.0-" + std::string(58, 'a');
  EXPECT_TRUE(parse_semver(longest));
  EXPECT_FALSE(parse_semver(longest + "a"));
}

TEST(SemVer, OrdersByPrecedence) {
  // Each is lower than the next.
  const char* chain[] = {"0.1.27",        "0.1.28-alpha",   "0.1.28-alpha.1", "0.1.28-alpha.beta",
                         "0.1.28-beta.2", "0.1.28-beta.11", "0.1.28-rc.1",    "0.1.28",
                         "0.2.0",         "1.0.0"};
  // Neighbours are compared both ways round. Numeric parts rank as numbers, so beta.2 comes before
  // beta.11, though as text it would come after.
  for (size_t i = 0; i + 1 < std::size(chain); ++i) {
    SCOPED_TRACE(std::string(chain[i]) + " < " + chain[i + 1]);
    EXPECT_TRUE(std::is_lt(compare_semver(*parse_semver(chain[i]), *parse_semver(chain[i + 1]))));
    EXPECT_TRUE(std::is_gt(compare_semver(*parse_semver(chain[i + 1]), *parse_semver(chain[i]))));
  }
  // Build metadata after the plus sign does not affect the order.
  EXPECT_TRUE(std::is_eq(compare_semver(*parse_semver("1.0.0+a"), *parse_semver("1.0.0+b"))));
}

TEST(ToastTemplate, TrimsFallsBackDropsControlsCapsThenFills) {
  const std::string v = "0.1.28";
  // 196 characters, a dash and "{ve" make 200: the cap comes before the filling, so the cut
  // placeholder stays as plain text.
  std::string long_text(196, 'x');
  std::string accents;  // 210 two-byte characters
  for (int i = 0; i < 210; ++i) accents += "\u00e9";
  struct Row {
    const char* name;
    std::string custom, want;
  } rows[] = {
      {"trimmed", "  Caf\u00e9 {version}  ", "Caf\u00e9 0.1.28"},
      {"blank title", " \t\u3000 ", "Sorvane 0.1.28 is ready"},
      {"line break dropped", "Tea\nready", "Teaready"},
      {"bell alone is kept, then dropped", "\a", ""},
      {"every occurrence", "{version}/{version}", "0.1.28/0.1.28"},
      {"250 characters keep 200", std::string(250, 'y'), std::string(200, 'y')},
      {"placeholder cut at 200", long_text + "-{version}", long_text + "-{ve"},
      {"characters, not bytes", accents, accents.substr(0, 400)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(fill_version_template(row.custom, kDefaultToastTitle, v), row.want);
  }
  EXPECT_EQ(fill_version_template("", kDefaultToastBody, v), "Restart the caf\u00e9 to update.");
}

TEST(DownloadProgress, PublishesFirstEveryFivePointsAndTheFinalHundred) {
  struct Row {
    const char* name;
    std::optional<uint64_t> total;
    std::vector<uint64_t> reached;  // bytes received after each chunk
    std::vector<int> published;
  } rows[] = {
      {"steps of five", 100, {0, 4, 9, 13, 14}, {0, 9, 14}},
      {"final hundred", 100, {97, 100, 100}, {97, 100}},
      {"one chunk", 100, {100}, {100}},
      {"longer than announced", 100, {60, 150, 200}, {60, 100}},
      {"rounded down", 3, {1, 2, 3}, {33, 66, 100}},
      {"no total", std::nullopt, {10, 50}, {}},
      {"zero total", 0, {10, 50}, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // New for each row, because it remembers the bytes so far and the last percentage published:
    // after 9, 13 is held back and 14 goes out.
    DownloadProgress progress;
    std::vector<int> published;
    uint64_t before = 0;
    for (uint64_t reached : row.reached) {
      // Rows hold running totals but add() takes one chunk's size, hence the subtraction. 60 then
      // 150 of 100 adds 90 and publishes a capped 100, once.
      if (auto p = progress.add(reached - before, row.total)) published.push_back(*p);
      before = reached;
    }
    EXPECT_EQ(published, row.published);
  }
}

}  // namespace
}  // namespace sorvane
