// The check flow and the background download against the loopback feed.
#include <gmock/gmock.h>

#include <utility>

#include "app/tray_menu.h"
#include "updater/elf_check.h"
#include "updater/updater_flow.h"
#include "updater_fixture.h"
#include "window/tray.h"

namespace sorvane {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::UpdaterFixture;

using testing::kAfterNext;
using testing::kCurrent;
using testing::kNext;
using testing::status_text;

const std::string kIdle = status_text("idle");
const std::string kChecking = status_text("checking");
const std::string kUpToDate = status_text("upToDate");
const std::string kOffline = status_text("failed", std::nullopt, "offline");
const std::string kError = status_text("failed", std::nullopt, "error");
const std::string kDownloading = status_text("downloading", kNext);
const std::string kReady = status_text("ready", kNext);

// Every test starts from the fixture's feed, app and fake shell; the helper below adds packages
// whose bytes verify but whose signature names something other than the release on offer.
class CheckTest : public UpdaterFixture {
 protected:
  // Offers the next release with a package signed for `signed_version`, or with this
  // trusted comment.
  void offer_signed_as(const std::string& signed_version, std::optional<std::string> comment = std::nullopt) {
    // The signature is made over these very bytes, so a refusal can come only from what its
    // trusted comment says.
    std::string path = feed.write_file("package-signed-as", testing::elf_program("old release"));
    feed.route("/pkg", Json{{"body_file", path}});
    std::string sig = feed.sign(path, signed_version, {.comment = std::move(comment)});
    // The feed still names kNext here, whatever version the signature was made for.
    feed.route("/feed", Json{{"body", feed.release(kNext, sig).dump()}});
  }
};

TEST_F(CheckTest, BeforeAnyCheckTheStatusIsIdle) {
  EXPECT_EQ(invoke("update_status"), kIdle);
  EXPECT_EQ(invoke("update_pending"), "null");
}

// A 204 is how the feed says it has nothing newer; the check has to read it as an answer, not as
// an empty release record.
TEST_F(CheckTest, NoContentMeansUpToDate) {
  feed.route("/feed", Json{{"status", 204}});
  EXPECT_EQ(invoke("check_update"), kUpToDate);
  EXPECT_THAT(statuses(), ElementsAre(kChecking, kUpToDate));
  // check_item holds each label followed by its state, so the entry is disabled while the check
  // runs and enabled again with the result.
  EXPECT_THAT(shell.check_item, ElementsAre("Checking for updates\u2026", "disabled",
                                            "Up to date (" + kCurrent + ") \u00b7 check again", "enabled"));
  // A check that ends without a download must give the flag back, or the next one would publish
  // nothing.
  EXPECT_FALSE(up->in_flight);
}

TEST_F(CheckTest, AClosedPortIsOffline) {
  UpdaterConfig config = feed.config();
  config.feed_url = "https://127.0.0.1:1/feed";
  // up has to follow the updater this call returns, since the one the fixture set up has the
  // working feed's address.
  up = &manage_updater(app, config);
  ::testing::internal::CaptureStderr();
  // The tray only queues the check, so run_tasks has to run it before there is a status to look
  // at.
  on_tray_menu_event(app, "check_update");
  shell.run_tasks();
  EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("[sorvane] update check failed: "));
  EXPECT_THAT(statuses(), ElementsAre(kChecking, kOffline));
  EXPECT_THAT(shell.check_item, ElementsAre("Checking for updates\u2026", "disabled",
                                            "Couldn\u2019t check for updates \u00b7 try again", "enabled"));
}

TEST_F(CheckTest, ASilentServerTimesOutOffline) {
  // The route accepts the request and then says nothing, so only the updater's own time limit can
  // end the check.
  feed.route("/feed", Json{{"stall", true}});
  EXPECT_EQ(write_update_status(check_for_update(app)), kOffline);
}

// Any failure to set up the connection is "offline": a certificate that our
// store does not vouch for, or a proxy the desktop names that is not there.
TEST_F(CheckTest, ConnectionsThatCannotBeMadeAreOffline) {
  // The feed itself would answer "up to date" in every row, so an offline result can come only
  // from the connection.
  feed.route("/feed", Json{{"status", 204}});
  struct Row {
    const char* name;
    std::string ca_file;
    std::vector<std::string> proxies;
    std::string want;
  } rows[] = {
      {"the system's store does not know the feed's CA", "", {}, kOffline},
      {"the desktop's proxy is down", feed.ca_file(), {"http://127.0.0.1:1", "direct://"}, kOffline},
      {"the desktop says direct", feed.ca_file(), {"direct://"}, kUpToDate},
      {"a proxy libcurl cannot speak is passed over", feed.ca_file(), {"ftp://127.0.0.1:1", "direct://"}, kUpToDate},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    UpdaterConfig config = feed.config();
    config.ca_file = row.ca_file;
    up = &manage_updater(app, config);
    shell.proxies = row.proxies;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(write_update_status(check_for_update(app)), row.want);
    ::testing::internal::GetCapturedStderr();
  }
}

// A copy that cannot be replaced is told once and never downloads the
// update: downloading would only fail at the install, at every check.
TEST_F(CheckTest, AProgramWeCannotReplaceIsToldOnceAndNeverDownloads) {
  const std::string kCannotInstall = status_text("failed", std::nullopt, "readonly");
  struct Row {
    const char* name;
    std::string exe;
    const char* line;
  } rows[] = {
      {"a folder no file can be made in", "/proc/sorvane", "cannot create a file in /proc: "},
      {"a copy the package manager installed", "/usr/bin/sorvane",
       "/usr/bin/sorvane belongs to the system's package manager; it updates this copy"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The row before was already told about kNext, so each row gets a new updater that has said
    // nothing yet.
    up = &manage_updater(app, feed.config());
    shell.exe_path = row.exe;
    offer(kNext, testing::elf_program(kNext));
    for (int check = 0; check < 2; ++check) {
      // Cleared for each check, because the status must be published both times while the stderr
      // line is written only the first time.
      shell.emitted.clear();
      ::testing::internal::CaptureStderr();
      EXPECT_EQ(write_update_status(check_for_update(app)), kCannotInstall);
      std::string err = ::testing::internal::GetCapturedStderr();
      if (check == 0) {
        EXPECT_THAT(err,
                    HasSubstr(std::string("[sorvane] update " + kNext + " cannot be installed here: ") + row.line));
      } else {
        EXPECT_EQ(err, "");  // said once
      }
      EXPECT_THAT(statuses(), ElementsAre(kChecking, kCannotInstall));
      EXPECT_TRUE(shell.tasks.empty());  // no download
      EXPECT_FALSE(up->in_flight);
    }
    // A newer release is worth one more line.
    offer(kAfterNext, testing::elf_program(kAfterNext));
    ::testing::internal::CaptureStderr();
    // The line is held back per version, not for good: two checks for kNext gave one line, and the
    // first for kAfterNext gives another.
    check_for_update(app);
    EXPECT_THAT(::testing::internal::GetCapturedStderr(),
                HasSubstr("update " + kAfterNext + " cannot be installed here"));
  }
}

// Each bad record below is a copy of a good one with a single thing changed, so the row's name is
// the only cause of its result. Answers that make no sense are errors; a sound record that is not
// newer counts as up to date, and so does a pre-release of the current version, which sorts below
// it in semantic versioning.
TEST_F(CheckTest, FeedAnswersThatAreNotANewerReleaseOfOurs) {
  std::string path = feed.write_file("feed-pkg", "bytes");
  std::string sig = feed.sign(path, kNext);
  auto with = [&](const Json& record) { return Json{{"body", record.dump()}}; };
  Json good = feed.release(kNext, sig);
  Json other_platform = good;
  // The package moves to the Windows key, which leaves the record without an entry for Linux.
  other_platform["platforms"] = {{"windows-x86_64", good["platforms"]["linux-x86_64"]}};
  Json plain_http = good;
  plain_http["platforms"]["linux-x86_64"]["url"] = "http://127.0.0.1/pkg";
  Json long_version = good;
  // The hyphen and 58 letters add 59 characters and still form a valid semantic pre-release, so
  // length is the only objection.
  long_version["version"] = kNext + "-" + std::string(58, 'a');
  Json markup_version = good;
  markup_version["version"] = "<b>" + kNext + "</b>";
  struct Row {
    const char* name;
    Json route;
    std::string want;
  } rows[] = {
      {"404", {{"status", 404}}, kError},
      {"500", {{"status", 500}}, kError},
      {"not JSON", {{"body", "{\"version\":"}}, kError},
      {"not an object", {{"body", "[1]"}}, kError},
      {"no version", with({{"url", "https://x/"}, {"signature", sig}}), kError},
      {"version over 64 characters", with(long_version), kError},
      {"version that is not semantic", with(markup_version), kError},
      {"no package for us", with(other_platform), kError},
      {"package over plain http", with(plain_http), kError},
      {"feed over 1 MiB", {{"body", std::string((1 << 20) + 1, ' ')}}, kError},
      {"redirect to http", {{"status", 302}, {"headers", {{"Location", "http://127.0.0.1:9/feed"}}}}, kError},
      {"same version", with(feed.release(kCurrent, sig)), kUpToDate},
      {"older version", with(feed.release("0.1.9", sig)), kUpToDate},
      {"pre-release of ours", with(feed.release(kCurrent + "-rc.1", sig)), kUpToDate},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    feed.route("/feed", row.route);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(write_update_status(check_for_update(app)), row.want);
    ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(up->in_flight);
    // Downloads run as queued tasks, so an empty queue shows that none was started.
    EXPECT_TRUE(shell.tasks.empty());
  }
}

// Besides platforms under linux-x86_64, a record may give its url and signature at the top level,
// or use the key with the installer's kind at its end.
TEST_F(CheckTest, PackageKeysTheFeedMayUse) {
  std::string path = feed.write_file("keys-pkg", "bytes");
  std::string sig = feed.sign(path, kNext);
  Json top_level = {{"version", kNext}, {"url", feed.url("/pkg")}, {"signature", sig}};
  Json installer_key = feed.release(kNext, sig);
  // The right side copies the old entry before the assignment replaces the whole object, so the
  // plain linux-x86_64 key is gone and cannot be what the check finds.
  installer_key["platforms"] = {{"linux-x86_64-appimage", installer_key["platforms"]["linux-x86_64"]}};
  for (const Json& record : {top_level, installer_key}) {
    SCOPED_TRACE(record.dump());
    // A check that finds an update keeps the flag set until its download ends. The downloads here
    // are thrown away unrun, so without this reset the second record's check would publish
    // nothing.
    up->in_flight = false;
    feed.route("/feed", Json{{"body", record.dump()}});
    EXPECT_EQ(write_update_status(check_for_update(app)), kDownloading);
    shell.tasks.clear();
  }
}

TEST_F(CheckTest, ASignedUpdateDownloadsAnnouncesAndWaits) {
  // 10 + 65,536 + 1 bytes make 65,547, sent in nine pieces of at most 8 KiB, so there is progress
  // to report along the way.
  std::string package = "#!/bin/sh\n" + std::string(size_t{64} * 1024, '#') + "\n";
  offer(kNext, package, Json{{"chunk", 8 * 1024}});
  EXPECT_EQ(invoke("check_update"), kDownloading);  // answered before the download ends
  ASSERT_EQ(shell.tasks.size(), 0u);                // invoke ran the command's task and the download's
  auto texts = statuses();
  // Checking, downloading, at least one progress report and ready.
  ASSERT_GE(texts.size(), 4u);
  EXPECT_EQ(texts[0], kChecking);
  EXPECT_EQ(texts[1], kDownloading);
  EXPECT_EQ(texts.back(), kReady);
  int last = -1;
  // Runs over the reports between the first downloading status and the final ready. From -1 the
  // first may be 4 or more; after that each must be at least 5 higher, so 40 may be followed by 45
  // but not by 44. Only 100 may come closer, as after 97, and only once.
  for (size_t i = 2; i + 1 < texts.size(); ++i) {
    Json s = Json::parse(texts[i]);
    int p = s["progress"];
    EXPECT_TRUE(p >= last + 5 || (p == 100 && last < 100)) << texts[i];
    last = p;
  }
  EXPECT_EQ(last, 100);

  ASSERT_EQ(shell.emitted.back().event, "updater://ready");
  EXPECT_EQ(shell.emitted.back().text, R"({"version":")" + kNext + R"("})");
  EXPECT_EQ(invoke("update_pending"), "\"" + kNext + "\"");
  EXPECT_FALSE(up->in_flight);
  // The tray: the restart entry on top over a separator, the note in the tooltip.
  ASSERT_GE(shell.tray_items.size(), 2u);
  EXPECT_EQ(shell.tray_items[0].id, "update");
  EXPECT_EQ(shell.tray_items[0].text, "Restart to update (" + kNext + ")");
  EXPECT_EQ(shell.tray_items[1].kind, TrayItem::Kind::kSeparator);
  EXPECT_EQ(shell.tray_title, "Sorvane: update " + kNext + " ready, restarting will apply it");
  EXPECT_EQ(shell.tray_item("check_update")->text, "Update " + kNext + " downloaded");
  EXPECT_FALSE(shell.tray_item("check_update")->enabled);

  // A further check asks nothing and sends nothing.
  size_t before = shell.emitted.size();
  // If the check asked the feed now it would end in an error, so a ready status shows it was
  // answered from the waiting update.
  feed.route("/feed", Json{{"status", 500}});
  EXPECT_EQ(invoke("check_update"), kReady);
  EXPECT_EQ(shell.emitted.size(), before);
}

TEST_F(CheckTest, ASecondDownloadRelabelsTheOneRestartEntry) {
  download_next();
  // Taking the pending update frees its place for a second one, while the restart entry stays in
  // the tray because the install task has not run.
  EXPECT_TRUE(apply_pending_update(app, true));
  shell.tasks.clear();     // the install never runs
  // While this is set a check answers ready and fetches nothing, so the second release would never
  // be downloaded.
  up->installing = false;  // as one that failed leaves it
  offer(kAfterNext, "#!/bin/sh\necho " + kAfterNext + "\n");
  check_for_update(app);
  shell.run_tasks();
  EXPECT_EQ(std::count_if(shell.tray_items.begin(), shell.tray_items.end(),
                          [](const TrayItem& i) { return i.id == "update"; }),
            1);
  EXPECT_EQ(shell.tray_items[0].text, "Restart to update (" + kAfterNext + ")");
  EXPECT_EQ(shell.tray_items[1].kind, TrayItem::Kind::kSeparator);
  // Exactly one separator: a second announcement that inserted its own would put another one here.
  EXPECT_NE(shell.tray_items[2].kind, TrayItem::Kind::kSeparator);
  EXPECT_EQ(shell.tray_title, "Sorvane: update " + kAfterNext + " ready, restarting will apply it");
}

TEST_F(CheckTest, ACheckWhileARunIsInFlightPublishesNothing) {
  // Set by hand to stand for a run that has not finished.
  up->in_flight = true;
  feed.route("/feed", Json{{"status", 204}});
  // The feed would say up to date; idle is the status from before, returned untouched.
  EXPECT_EQ(write_update_status(check_for_update(app)), kIdle);
  EXPECT_TRUE(shell.emitted.empty());
  // The refused check did not set the flag, so it must not clear it under the run that did.
  EXPECT_TRUE(up->in_flight);
}

// Two kinds of failure are told apart: a package that could not be fetched is offline, one that
// arrived but cannot be accepted is an error. A 404 for the package is therefore offline, though a
// 404 for the feed is an error.
TEST_F(CheckTest, PackagesThatFailLeaveNothingWaiting) {
  struct Row {
    const char* name;
    // Called inside the loop, just before the row's check, since the rows share one feed and each
    // must replace the routes the last one left.
    std::function<void()> arrange;
    std::string want;
    std::string line;
  } rows[] = {
      {"a changed byte",
       [&] {
         offer(kNext, "#!/bin/sh\necho good\n");
         // Same length as the signed package, so the size cannot give it away and only the
         // signature check can.
         std::string bad = feed.write_file("package-bad", "#!/bin/sh\necho evil\n");
         feed.route("/pkg", Json{{"body_file", bad}});
       },
       kError, "the update package's signature does not verify"},
      {"another key",
       [&] {
         std::string path = feed.write_file("package-other", "#!/bin/sh\n");
         feed.route("/pkg", Json{{"body_file", path}});
         // The signature matches these bytes, and what is wrong is the key; that gets its own
         // line, apart from a signature that does not verify.
         feed.route("/feed", Json{{"body", feed.release(kNext, feed.sign(path, kNext, {.other_key = true})).dump()}});
       },
       kError, "the update was signed with another key"},
      {"404",
       [&] {
         offer(kNext, "x");
         // Must come after offer, which sets up a working package route that this one replaces.
         feed.route("/pkg", Json{{"status", 404}});
       },
       kOffline, "Download request failed with status: 404"},
      {"500",
       [&] {
         offer(kNext, "x");
         feed.route("/pkg", Json{{"status", 500}});
       },
       kOffline, "Download request failed with status: 500"},
      {"a stalled package",
       [&] {
         offer(kNext, "x");
         feed.route("/pkg", Json{{"stall", true}});
       },
       kOffline, ""},
      // A trickle above libcurl's own one byte a second, below our floor.
      {"a trickling package",
       [&] {
         offer(kNext, std::string(4000, 'x'), Json{{"chunk", 20}, {"pace", 0.05}});
       },
       kOffline, "Operation too slow"},
      {"signed for an older release", [&] { offer_signed_as("0.1.20"); }, kError,
       "the update signature is not for version " + kNext + " on linux-x86_64"},
      {"signed for another platform", [&] { offer_signed_as(kNext, "version:" + kNext + " platform:windows-x86_64"); },
       kError, "the update signature is not for version " + kNext + " on linux-x86_64"},
      {"minisign's own comment", [&] { offer_signed_as(kNext, "timestamp:1765000000\tfile:pkg\thashed"); }, kError,
       "the update signature is not for version " + kNext + " on linux-x86_64"},
      {"two versions named",
       [&] { offer_signed_as(kNext, "version:" + kNext + " version:0.1.20 platform:linux-x86_64"); }, kError,
       "the update signature is not for version " + kNext + " on linux-x86_64"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    shell.emitted.clear();
    row.arrange();
    ::testing::internal::CaptureStderr();
    check_for_update(app);
    shell.run_tasks();
    std::string err = ::testing::internal::GetCapturedStderr();
    // The stalled package's row has an empty line, so there only the prefix is checked.
    EXPECT_THAT(err, HasSubstr(std::string("[sorvane] update download failed: ") + row.line));
    EXPECT_EQ(statuses().back(), row.want);
    EXPECT_FALSE(pending_version(app));
    // Also what lets the next row's check run at all.
    EXPECT_FALSE(up->in_flight);
    EXPECT_EQ(testing::read_file(shell.exe_path), kOldProgram);
    // Nothing may be left beside the program, neither a partial download nor a refused package.
    EXPECT_THAT(files_in_exe_dir(), ElementsAre("sorvane"));
  }
}

TEST_F(CheckTest, APackageOverItsCapFailsAsAnError) {
  UpdaterConfig config = feed.config();
  config.package_max_bytes = 1000;
  up = &manage_updater(app, config);
  // One byte over the cap, with no length announced, so the limit has to be applied to the bytes
  // as they arrive.
  offer(kNext, std::string(1001, 'x'), Json{{"length", false}});
  ::testing::internal::CaptureStderr();
  check_for_update(app);
  shell.run_tasks();
  EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("larger than 1000 bytes"));
  EXPECT_EQ(statuses().back(), kError);
}

TEST_F(CheckTest, APackageThatCannotRunHereIsNeverAnnouncedReady) {
  UpdaterConfig config = feed.config();
  // The other tests here get shell scripts announced as ready; this puts in the real check of what
  // the package is.
  config.accepts_package = runs_like_this_program;
  up = &manage_updater(app, config);
  // Properly signed for the right version, so the refusal is about the kind of file alone.
  offer(kNext, "#!/bin/sh\necho new\n");
  ::testing::internal::CaptureStderr();
  check_for_update(app);
  shell.run_tasks();
  EXPECT_THAT(::testing::internal::GetCapturedStderr(),
              HasSubstr("[sorvane] update download failed: the update is not a program for this computer: it is not "
                        "an ELF executable"));
  EXPECT_EQ(statuses().back(), kError);
  EXPECT_FALSE(pending_version(app));
  for (const auto& e : shell.emitted) EXPECT_NE(e.event, "updater://ready");
  EXPECT_EQ(testing::read_file(shell.exe_path), kOldProgram);
}

TEST_F(CheckTest, WithoutASizeNoProgressIsPublished) {
  // With no total there is no percentage to work out, so the 20,010 bytes arrive in several pieces
  // without a report.
  offer(kNext, "#!/bin/sh\n" + std::string(20000, '#'), Json{{"length", false}, {"chunk", 4096}});
  check_for_update(app);
  shell.run_tasks();
  EXPECT_THAT(statuses(), ElementsAre(kChecking, kDownloading, kReady));
}

}  // namespace
}  // namespace sorvane
