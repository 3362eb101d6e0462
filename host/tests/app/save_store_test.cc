#include "app/save_store.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "platform/fake/memory_files.h"
#include "window/layout.h"

namespace sorvane {
namespace {

using testing::MemoryFiles;

const std::string kDir = "/data/app.sorvane.cafe";
std::string at(const std::string& name) { return kDir + "/" + name; }
Json save_n(int n) { return Json{{"n", n}}; }
std::string text_n(int n) { return save_n(n).dump(); }

// The loaded save of a load that must not fail.
std::optional<Json> load(Files& fs, const std::string& dir = kDir) {
  auto loaded = load_game(fs, dir);
  if (!loaded) {
    ADD_FAILURE() << "load failed: " << loaded.error();
    return std::nullopt;
  }
  return loaded->save;
}

TEST(SaveStoreTest, WritesCompactJsonWithSortedKeysAndReadsItBack) {
  MemoryFiles fs;
  Json save = Json::parse(R"({"save":{"b":1,"a":{"d":2.5,"c":[true,null]}}})")["save"];
  ASSERT_TRUE(save_game(fs, kDir, save).ok());
  EXPECT_EQ(fs.get(at("save.json")), R"({"a":{"c":[true,null],"d":2.5},"b":1})");
  EXPECT_EQ(fs.list(), std::vector<std::string>{at("save.json")});  // no .tmp, no backup yet
  EXPECT_EQ(fs.unflushed_changes(), 0u);
  auto loaded = load(fs);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->dump(), R"({"a":{"c":[true,null],"d":2.5},"b":1})");
}

TEST(SaveStoreTest, KeysSortByUtf8BytesAndNumbersKeepTheirExactForm) {
  MemoryFiles fs;
  // Upper case sorts before lower case, and multi-byte UTF-8 after ASCII.
  Json save = Json::parse(R"({"é":1,"z":2,"Z":3,"big":18446744073709551615,"neg":-9223372036854775808,)"
                          R"("f":0.1,"huge":1e300,"over":18446744073709551616,"s":"a\"\\\n\u0001/é"})");
  ASSERT_TRUE(save_game(fs, kDir, save).ok());
  EXPECT_EQ(fs.get(at("save.json")),
            "{\"Z\":3,\"big\":18446744073709551615,\"f\":0.1,\"huge\":1e+300,"
            "\"neg\":-9223372036854775808,\"over\":1.8446744073709552e+19,"
            "\"s\":\"a\\\"\\\\\\n\\u0001/\xC3\xA9\",\"z\":2,\"\xC3\xA9\":1}");
}

TEST(SaveStoreTest, DuplicateKeysKeepTheLastOccurrence) {
  MemoryFiles fs;
  fs.put(at("save.json"), R"({"a":1,"a":2})");
  auto loaded = load(fs);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->dump(), R"({"a":2})");
}

TEST(SaveStoreTest, FiveSavesKeepTheLastFourInOrder) {
  MemoryFiles fs;
  for (int n = 1; n <= 5; ++n) {
    ASSERT_TRUE(save_game(fs, kDir, save_n(n)).ok()) << n;
    if (n == 1) EXPECT_EQ(fs.list(), std::vector<std::string>{at("save.json")});
  }
  EXPECT_EQ(fs.get(at("save.json")), text_n(5));
  EXPECT_EQ(fs.get(at("save.bak1.json")), text_n(4));
  EXPECT_EQ(fs.get(at("save.bak2.json")), text_n(3));
  EXPECT_EQ(fs.get(at("save.bak3.json")), text_n(2));
  EXPECT_EQ(fs.list().size(), 4u);  // nothing else, no temporaries
}

TEST(SaveStoreTest, UnreadableSaveFallsBackToBackupAndIsKeptAsCorruptCopy) {
  for (std::string bad : {"[]", "null", "{bad", "", "\"text\"", "{\"a\":1} trailing"}) {
    SCOPED_TRACE("save.json = '" + bad + "'");
    MemoryFiles fs;
    fs.put(at("save.json"), bad);
    fs.put(at("save.bak1.json"), text_n(7));
    fs.put(at("save.bak2.json"), text_n(6));

    auto loaded = load(fs);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(*loaded, save_n(7));
    EXPECT_EQ(fs.get(at("save.corrupt.json")), bad);
    EXPECT_EQ(fs.get(at("save.json")), bad);  // left alone

    // The next save replaces the bad file and rotates nothing away.
    ASSERT_TRUE(save_game(fs, kDir, save_n(8)).ok());
    EXPECT_EQ(fs.get(at("save.json")), text_n(8));
    EXPECT_EQ(fs.get(at("save.bak1.json")), text_n(7));
    EXPECT_EQ(fs.get(at("save.bak2.json")), text_n(6));
    EXPECT_FALSE(fs.get(at("save.bak3.json")));
  }
}

TEST(SaveStoreTest, BackupWalkTakesTheNewestReadableGeneration) {
  struct Row {
    const char* name;
    std::optional<std::string> save, bak1, bak2, bak3;
    std::optional<int> want;
  };
  std::vector<Row> rows = {
      {"current wins", text_n(4), text_n(3), text_n(2), text_n(1), 4},
      {"bak1 bad", "{", "[1]", text_n(2), text_n(1), 2},
      {"only bak3", std::nullopt, std::nullopt, "nope", text_n(1), 1},
      {"nothing", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {"all bad", "1", "2", "3", "4", std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    MemoryFiles fs;
    if (row.save) fs.put(at("save.json"), *row.save);
    if (row.bak1) fs.put(at("save.bak1.json"), *row.bak1);
    if (row.bak2) fs.put(at("save.bak2.json"), *row.bak2);
    if (row.bak3) fs.put(at("save.bak3.json"), *row.bak3);
    auto loaded = load(fs);
    if (row.want) {
      ASSERT_TRUE(loaded);
      EXPECT_EQ(*loaded, save_n(*row.want));
    } else {
      EXPECT_FALSE(loaded);
    }
    // A corrupt copy exists only when there was a save.json that did not read.
    bool bad_current = row.save && !read_json_object(fs, at("save.json"));
    EXPECT_EQ(fs.get(at("save.corrupt.json")).has_value(), bad_current);
    EXPECT_EQ(fs.get(at("save.json")), row.save);
  }
}

TEST(SaveStoreTest, CorruptCopyFailureStillLoadsTheBackup) {
  MemoryFiles fs;
  fs.put(at("save.json"), "{");
  fs.put(at("save.bak1.json"), text_n(3));
  fs.failures["write_synced " + at("save.corrupt.json.tmp")] = "disk full";
  auto loaded = load(fs);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(*loaded, save_n(3));
}

TEST(SaveStoreTest, NonObjectSaveIsRefusedAndTouchesNoFile) {
  for (const char* value : {"[1]", "\"x\"", "null", "3", "true"}) {
    SCOPED_TRACE(value);
    MemoryFiles fs;
    fs.put(at("save.json"), text_n(1));
    auto s = save_game(fs, kDir, Json::parse(value));
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error(), "save must be a JSON object");
    EXPECT_TRUE(fs.calls.empty());
    EXPECT_EQ(fs.get(at("save.json")), text_n(1));
  }
}

// The call that brings a save carries at most kMaxFileBytes, but its text
// as stored can be longer (1e5 is written 100000.0): a save no load would
// take back is refused, and every generation stays where it was.
TEST(SaveStoreTest, ASaveLongerThanAStoredFileMayBeIsRefused) {
  MemoryFiles fs;
  fs.put(at("save.json"), text_n(1));
  Json save = Json{{"a", Json::array()}};
  // "1e5," in a call, within its limit; "100000.0," stored, past the same limit.
  for (size_t i = 0; i < kMaxFileBytes / 5; ++i) save["a"].push_back(1e5);
  auto s = save_game(fs, kDir, save);
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error(), "save too large: " + std::to_string(save.dump().size()) + " bytes, more than the " +
                           std::to_string(kMaxFileBytes) + " a stored file may hold");
  EXPECT_EQ(fs.list(), std::vector<std::string>{at("save.json")});
  EXPECT_EQ(fs.get(at("save.json")), text_n(1));
}

// Each failing step of a save answers its error and leaves the files the way
// the step order implies: never a lost save.json, never a torn backup.
TEST(SaveStoreTest, FailingStepsAnswerTheErrorAndKeepWhatCameBefore) {
  struct Row {
    const char* failing;
    std::optional<int> save, bak1, bak2, bak3;
  };
  std::vector<Row> rows = {
      {"create_dirs /data/app.sorvane.cafe", 4, 3, 2, 1},
      {"write_synced /data/app.sorvane.cafe/save.json.tmp", 4, 3, 2, 1},
      {"rename /data/app.sorvane.cafe/save.bak2.json", 4, 3, 2, 1},
      {"rename /data/app.sorvane.cafe/save.bak1.json", 4, 3, std::nullopt, 2},
      {"rename /data/app.sorvane.cafe/save.json", 4, std::nullopt, 3, 2},
      // The old save goes back under its name: one save is never under two.
      {"rename /data/app.sorvane.cafe/save.json.tmp", 4, std::nullopt, 3, 2},
      {"sync_dir /data/app.sorvane.cafe", 5, 4, 3, 2},
  };
  auto content = [](std::optional<int> n) -> std::optional<std::string> {
    if (!n) return std::nullopt;
    return text_n(*n);
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.failing);
    MemoryFiles fs;
    fs.put(at("save.json"), text_n(4));
    fs.put(at("save.bak1.json"), text_n(3));
    fs.put(at("save.bak2.json"), text_n(2));
    fs.put(at("save.bak3.json"), text_n(1));
    fs.failures[row.failing] = "Permission denied";
    auto s = save_game(fs, kDir, save_n(5));
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error(), "Permission denied");
    EXPECT_EQ(fs.get(at("save.json")), content(row.save));
    EXPECT_EQ(fs.get(at("save.bak1.json")), content(row.bak1));
    EXPECT_EQ(fs.get(at("save.bak2.json")), content(row.bak2));
    EXPECT_EQ(fs.get(at("save.bak3.json")), content(row.bak3));
    for (const auto& name : fs.list()) EXPECT_FALSE(name.ends_with(".tmp")) << name << " left behind";
  }
}

// A full disk: the file is created, then the write fails. Failed saves move
// no backup (each one used to push a generation out) and leave no empty
// temporary; once there is room again the chain carries on where it was.
TEST(SaveStoreTest, AFullDiskCostsNoGenerationAndLeavesNoTemporary) {
  MemoryFiles fs;
  fs.put(at("save.json"), text_n(100));
  fs.put(at("save.bak1.json"), text_n(99));
  fs.put(at("save.bak2.json"), text_n(98));
  fs.put(at("save.bak3.json"), text_n(97));
  fs.disk_full = "No space left on device";
  for (int n = 101; n <= 103; ++n) {
    auto s = save_game(fs, kDir, save_n(n));
    ASSERT_FALSE(s.ok()) << n;
    EXPECT_EQ(s.error(), "No space left on device");
  }
  EXPECT_EQ(fs.list(), (std::vector<std::string>{at("save.bak1.json"), at("save.bak2.json"), at("save.bak3.json"),
                                                 at("save.json")}));
  EXPECT_EQ(fs.get(at("save.json")), text_n(100));
  EXPECT_EQ(fs.get(at("save.bak1.json")), text_n(99));
  EXPECT_EQ(fs.get(at("save.bak2.json")), text_n(98));
  EXPECT_EQ(fs.get(at("save.bak3.json")), text_n(97));

  fs.disk_full.reset();
  ASSERT_TRUE(save_game(fs, kDir, save_n(104)).ok());
  EXPECT_EQ(fs.get(at("save.json")), text_n(104));
  EXPECT_EQ(fs.get(at("save.bak1.json")), text_n(100));
  EXPECT_EQ(fs.get(at("save.bak3.json")), text_n(98));
}

// A failure at any one step of a save, then a save that works: nothing but
// the oldest generation is ever given up, and no temporary stays behind.
TEST(SaveStoreTest, AnyFailingStepKeepsTheNewerGenerations) {
  for (int n = 0;; ++n) {
    SCOPED_TRACE("failing step " + std::to_string(n));
    MemoryFiles fs;
    fs.put(at("save.json"), text_n(4));
    fs.put(at("save.bak1.json"), text_n(3));
    fs.put(at("save.bak2.json"), text_n(2));
    fs.put(at("save.bak3.json"), text_n(1));
    fs.fail_step(n, "Input/output error");
    if (save_game(fs, kDir, save_n(5)).ok()) break;  // past the last step
    for (const auto& name : fs.list()) EXPECT_FALSE(name.ends_with(".tmp")) << name;
    ASSERT_TRUE(save_game(fs, kDir, save_n(6)).ok());
    EXPECT_EQ(fs.get(at("save.json")), text_n(6));
    // The saves before the failed one are all still there, newest first.
    std::vector<std::string> chain;
    for (int g = 1; g <= 3; ++g) {
      if (auto bak = fs.get(at(backup_name(g)))) chain.push_back(*bak);
    }
    ASSERT_GE(chain.size(), 3u);
    EXPECT_TRUE(std::find(chain.begin(), chain.end(), text_n(4)) != chain.end());
    EXPECT_TRUE(std::find(chain.begin(), chain.end(), text_n(3)) != chain.end());
  }
}

// A folder under a backup's name made every rename onto it fail, so every
// save failed from then on; it is moved aside like a damaged save.json.
TEST(SaveStoreTest, AFolderInTheBackupChainIsMovedAside) {
  for (int generation = 1; generation <= 3; ++generation) {
    SCOPED_TRACE(backup_name(generation));
    MemoryFiles fs;
    fs.put(at("save.json"), text_n(4));
    for (int g = 1; g <= 3; ++g) {
      if (g != generation) fs.put(at(backup_name(g)), text_n(4 - g));
    }
    fs.put_dir(at(backup_name(generation)));
    fs.put(at(backup_name(generation)) + "/inside", "someone's file");
    ASSERT_TRUE(save_game(fs, kDir, save_n(5)).ok());
    ASSERT_TRUE(save_game(fs, kDir, save_n(6)).ok());
    EXPECT_EQ(fs.get(at("save.json")), text_n(6));
    EXPECT_EQ(fs.get(at("save.bak1.json")), text_n(5));
    EXPECT_EQ(fs.get(at("save.bak2.json")), text_n(4));
    EXPECT_TRUE(fs.is_directory(at("save.corrupt.json")));
    EXPECT_EQ(fs.get(at("save.corrupt.json/inside")), "someone's file");
  }
}

// A backup missing from the middle of the chain (an earlier failure) is
// filled by the next save instead of the older ones moving on past it.
TEST(SaveStoreTest, AGapInTheChainIsFilledBeforeTheOldestGoes) {
  MemoryFiles fs;
  fs.put(at("save.json"), text_n(4));
  fs.put(at("save.bak2.json"), text_n(3));
  fs.put(at("save.bak3.json"), text_n(2));
  ASSERT_TRUE(save_game(fs, kDir, save_n(5)).ok());
  EXPECT_EQ(fs.get(at("save.bak1.json")), text_n(4));
  EXPECT_EQ(fs.get(at("save.bak2.json")), text_n(3));
  EXPECT_EQ(fs.get(at("save.bak3.json")), text_n(2));
}

// Power cut before every step of a save, with every prefix of the unflushed
// directory changes surviving: the store always loads the old or the new save,
// and every backup present is a whole earlier save.
TEST(SaveStoreTest, CrashAtAnyPointLoadsOldOrNewAndKeepsWholeBackups) {
  int cases = 0;
  for (int n = 0;; ++n) {
    bool finished = false;
    for (size_t keep = 0;; ++keep) {
      MemoryFiles fs;
      fs.put(at("save.json"), text_n(4));
      fs.put(at("save.bak1.json"), text_n(3));
      fs.put(at("save.bak2.json"), text_n(2));
      fs.put(at("save.bak3.json"), text_n(1));
      fs.crash_at(n);
      (void)save_game(fs, kDir, save_n(5));
      finished = !fs.crashed();
      size_t changes = fs.unflushed_changes();
      fs.reboot(keep);
      SCOPED_TRACE("crash before step " + std::to_string(n) + ", keep " + std::to_string(keep));
      ++cases;

      auto loaded = load(fs);
      ASSERT_TRUE(loaded);
      EXPECT_TRUE(*loaded == save_n(4) || *loaded == save_n(5)) << loaded->dump();
      EXPECT_FALSE(fs.get(at("save.corrupt.json")));  // save.json never torn
      int newest = (*loaded)["n"];
      for (int g = 1; g <= 3; ++g) {
        auto bak = fs.get(at(backup_name(g)));
        if (!bak) continue;
        auto value = Json::parse(*bak, nullptr, false);
        ASSERT_TRUE(value.is_object()) << *bak;
        EXPECT_LE(value["n"].get<int>(), newest);
      }
      if (keep >= changes) break;
    }
    if (finished) break;
  }
  EXPECT_GT(cases, 20);
}

// A save.json whose bytes cannot be had is not "no save": with no backup the
// load fails (so the page starts nothing over it), and no save replaces it.
TEST(SaveStoreTest, UnreadableSaveFailsTheLoadAndIsNeverWrittenOver) {
  MemoryFiles fs;
  fs.put(at("save.json"), text_n(9));
  fs.failures["read " + at("save.json")] = "cannot open save.json: Permission denied";
  auto loaded = load_game(fs, kDir);
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error(), "cannot open save.json: Permission denied");
  EXPECT_EQ(fs.get(at("save.json")), text_n(9));

  // A save that comes anyway moves the file aside, bytes intact, first.
  ASSERT_TRUE(save_game(fs, kDir, save_n(1)).ok());
  EXPECT_EQ(fs.get(at("save.corrupt.json")), text_n(9));
  EXPECT_EQ(fs.get(at("save.json")), text_n(1));
  EXPECT_FALSE(fs.get(at("save.bak1.json")));

  // When it cannot be moved either, the save fails and nothing changes.
  MemoryFiles stuck;
  stuck.put(at("save.json"), text_n(9));
  stuck.failures["read " + at("save.json")] = "Input/output error";
  stuck.failures["rename " + at("save.json")] = "Read-only file system";
  EXPECT_FALSE(save_game(stuck, kDir, save_n(1)).ok());
  EXPECT_EQ(stuck.get(at("save.json")), text_n(9));
}

TEST(SaveStoreTest, UnreadableSaveWithABackupIsMovedAsideAndReported) {
  MemoryFiles fs;
  fs.put(at("save.json"), text_n(9));
  fs.put(at("save.bak1.json"), text_n(8));
  fs.failures["read " + at("save.json")] = "Input/output error";
  auto loaded = load_game(fs, kDir);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->save, save_n(8));
  EXPECT_EQ(loaded->kept_as, "save.corrupt.json");
  EXPECT_FALSE(fs.get(at("save.json")));
  EXPECT_EQ(fs.get(at("save.corrupt.json")), text_n(9));
}

// Every round of garbage adds a copy; none replaces an earlier one, the
// numbered ones stay bounded with the oldest going first, and the same bytes
// found again at the next start are not copied twice.
TEST(SaveStoreTest, CorruptCopiesAccumulateAndAreNeverOverwritten) {
  MemoryFiles fs;
  std::vector<std::optional<std::string>> made;
  for (int round = 0; round < kNumberedCorruptCopies + 3; ++round) {
    fs.put(at("save.json"), "garbage " + std::to_string(round));
    auto loaded = load_game(fs, kDir);
    ASSERT_TRUE(loaded);
    EXPECT_FALSE(loaded->save);
    made.push_back(loaded->kept_as);
    auto again = load_game(fs, kDir);
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->kept_as) << "round " << round;
  }
  EXPECT_EQ(made[0], "save.corrupt.json");
  EXPECT_EQ(made[1], "save.corrupt.1.json");
  EXPECT_EQ(made.back(), corrupt_name(kNumberedCorruptCopies));
  EXPECT_EQ(fs.get(at("save.corrupt.json")), "garbage 0");
  // Rounds 1 and 2 went to make room; 3.. are numbered 1.. in order.
  for (int n = 1; n <= kNumberedCorruptCopies; ++n) {
    EXPECT_EQ(fs.get(at(corrupt_name(n))), "garbage " + std::to_string(n + 2)) << n;
  }
  EXPECT_FALSE(fs.get(at(corrupt_name(kNumberedCorruptCopies + 1))));
}

TEST(SaveStoreTest, SetAsideMovesTheSaveToTheNextCopy) {
  MemoryFiles fs;
  auto none = set_aside_save(fs, kDir);
  ASSERT_TRUE(none);
  EXPECT_FALSE(*none);

  fs.put(at("save.json"), text_n(4));
  fs.put(at("save.bak1.json"), text_n(3));
  fs.put(at("save.corrupt.json"), "older");
  auto kept = set_aside_save(fs, kDir);
  ASSERT_TRUE(kept);
  EXPECT_EQ(*kept, "save.corrupt.1.json");
  EXPECT_EQ(fs.get(at("save.corrupt.1.json")), text_n(4));
  EXPECT_EQ(fs.get(at("save.corrupt.json")), "older");
  EXPECT_FALSE(fs.get(at("save.json")));
  EXPECT_EQ(fs.unflushed_changes(), 0u);

  // The fresh café's first save then rotates nothing.
  ASSERT_TRUE(save_game(fs, kDir, save_n(1)).ok());
  EXPECT_EQ(fs.get(at("save.bak1.json")), text_n(3));
}

// A save.json the page refuses (a newer rule, a value out of range) reads
// fine here: the page asks for the backups' texts to try them itself.
TEST(SaveStoreTest, BackupsAreHandedOutAsTheyAre) {
  MemoryFiles fs;
  fs.put(at("save.bak1.json"), text_n(99));
  fs.put(at("save.bak3.json"), "not json");
  fs.put(at("save.bak2.json"), text_n(98));
  fs.failures["read " + at("save.bak2.json")] = "Input/output error";
  EXPECT_EQ(load_backups(fs, kDir),
            (std::vector<std::optional<std::string>>{text_n(99), std::nullopt, std::string("not json")}));
}

// Starting fresh over a store the page could not use keeps every generation
// in a folder of its own, so the fresh café's saves rotate none of them
// away; a second fresh start gets a second folder.
TEST(SaveStoreTest, KeepingSavesAsideMovesEveryGenerationOutOfTheChain) {
  MemoryFiles fs;
  fs.put(at("save.json"), R"({"cats":{"mochi":{"bond":101}}})");
  fs.put(at("save.bak1.json"), text_n(99));
  fs.put(at("save.bak2.json"), text_n(98));
  auto kept = keep_saves_aside(fs, kDir);
  ASSERT_TRUE(kept) << kept.error();
  EXPECT_EQ(*kept, "kept-saves-1");
  for (int n = 1; n <= 5; ++n) ASSERT_TRUE(save_game(fs, kDir, save_n(n)).ok());
  EXPECT_EQ(fs.get(at("kept-saves-1/save.json")), R"({"cats":{"mochi":{"bond":101}}})");
  EXPECT_EQ(fs.get(at("kept-saves-1/save.bak1.json")), text_n(99));
  EXPECT_EQ(fs.get(at("kept-saves-1/save.bak2.json")), text_n(98));
  EXPECT_EQ(fs.get(at("save.bak3.json")), text_n(2));

  auto again = keep_saves_aside(fs, kDir);
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, "kept-saves-2");
  EXPECT_EQ(fs.get(at("kept-saves-2/save.json")), text_n(5));
  EXPECT_EQ(fs.get(at("kept-saves-1/save.bak1.json")), text_n(99));

  MemoryFiles empty;
  auto none = keep_saves_aside(empty, kDir);
  ASSERT_TRUE(none);
  EXPECT_FALSE(*none);
}

// Power cut at any point of keeping the saves aside and the fresh café's
// first saves: every old generation is still whole, in the chain or kept.
TEST(SaveStoreTest, CrashWhileKeepingSavesAsideLosesNoGeneration) {
  const std::vector<std::string> names = {"save.json", "save.bak1.json", "save.bak2.json", "save.bak3.json"};
  int cases = 0;
  for (int n = 0;; ++n) {
    bool finished = false;
    for (size_t keep = 0;; ++keep) {
      MemoryFiles fs;
      for (int g = 0; g < 4; ++g) fs.put(at(names[g]), text_n(100 - g));
      fs.crash_at(n);
      if (keep_saves_aside(fs, kDir)) {
        for (int fresh = 1; fresh <= 4; ++fresh) (void)save_game(fs, kDir, save_n(fresh));
      }
      finished = !fs.crashed();
      size_t changes = fs.unflushed_changes();
      fs.reboot(keep);
      SCOPED_TRACE("crash before step " + std::to_string(n) + ", keep " + std::to_string(keep));
      ++cases;
      for (int g = 0; g < 4; ++g) {
        bool found = false;
        for (const auto& file : fs.list()) found = found || fs.get(file) == text_n(100 - g);
        EXPECT_TRUE(found) << "generation " << 100 - g << " lost";
      }
      if (keep >= changes) break;
    }
    if (finished) break;
  }
  EXPECT_GT(cases, 20);
}

}  // namespace
}  // namespace sorvane

namespace sorvane {
namespace {

// On the real disk: a data directory that cannot be created (its parent is a
// regular file; chmod stops nothing when running as root) fails the save with
// the system's text and loads nothing.
TEST(SaveStoreDiskTest, UncreatableDataDirectoryAnswersTheSystemError) {
  char tmpl[] = "/tmp/sorvane-store-XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  struct Cleanup {
    const char* path;
    ~Cleanup() { std::filesystem::remove_all(path); }
  } cleanup{tmpl};
  std::string blocker = std::string(tmpl) + "/file";
  ASSERT_TRUE(posix_files().write_synced(blocker, "x").ok());
  auto s = save_game(posix_files(), blocker + "/data", Json{{"n", 1}});
  ASSERT_FALSE(s.ok());
  EXPECT_NE(s.error().find("Not a directory"), std::string::npos) << s.error();
  EXPECT_FALSE(load(posix_files(), blocker + "/data"));

  std::string dir = std::string(tmpl) + "/ok";
  ASSERT_TRUE(save_game(posix_files(), dir, Json{{"n", 1}}).ok());
  ASSERT_TRUE(save_game(posix_files(), dir, Json{{"n", 2}}).ok());
  EXPECT_EQ(posix_files().read(dir + "/save.json").value(), "{\"n\":2}");
  EXPECT_EQ(posix_files().read(dir + "/save.bak1.json").value(), "{\"n\":1}");
  EXPECT_FALSE(posix_files().exists(dir + "/save.bak1.json.tmp"));
  EXPECT_FALSE(posix_files().exists(dir + "/save.json.tmp"));
}

}  // namespace
}  // namespace sorvane

namespace sorvane {
namespace {

// A save nested 80,000 deep once overflowed the stack at every start; now
// it reads as unreadable and the backup walk answers.
TEST(SaveStoreDepthTest, ASaveNestedTooDeepFallsBackToTheBackup) {
  testing::MemoryFiles fs;
  std::string deep = R"({"a":)" + std::string(80000, '[') + std::string(80000, ']') + "}";
  fs.put(at("save.json"), deep);
  fs.put(at(backup_name(1)), text_n(1));
  auto loaded = load_game(fs, kDir);
  ASSERT_TRUE(loaded);
  ASSERT_TRUE(loaded->save);
  EXPECT_EQ(*loaded->save, save_n(1));
  ASSERT_TRUE(loaded->kept_as);
  EXPECT_EQ(fs.get(at(*loaded->kept_as)), deep);
}

}  // namespace
}  // namespace sorvane
