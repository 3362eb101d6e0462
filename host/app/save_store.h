// The game's save file in the data directory, with three generations of
// backups and copies of unreadable saves. The host treats the record as an
// opaque JSON object; the page owns what is inside it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/shell.h"

namespace sorvane {

inline constexpr const char* kSaveFile = "save.json";
inline constexpr const char* kCorruptSaveFile = "save.corrupt.json";
// Past save.corrupt.json, copies are numbered 1..this; the oldest goes first.
inline constexpr int kNumberedCorruptCopies = 5;
inline constexpr int kBackupGenerations = 3;
// keep_saves_aside moves the whole chain into "kept-saves-<n>", n from 1.
inline constexpr const char* kKeptSavesFolder = "kept-saves-";
// "save.bak1.json" is the newest backup, "save.bak3.json" the oldest.
std::string backup_name(int generation);
// "save.corrupt.json" for 0, "save.corrupt.<n>.json" after.
std::string corrupt_name(int n);

// The file's JSON value when it reads and parses as an object; none for a
// missing or unreadable file, a parse error, or any other JSON value.
std::optional<Json> read_json_object(Files& files, const std::string& path);

// Writes `save` (which must be an object) as compact JSON with sorted keys.
// The new save is written in full to a temporary first; only then do the
// backups move down one generation and the old save.json become
// save.bak1.json, all by renames, and only while the current save.json still
// reads as an object, so neither a damaged file nor a full disk pushes a good
// backup out, and no step leaves one save under two names (a kill between the
// last two renames leaves no save.json; loading then takes save.bak1.json).
// A failed save leaves no temporary behind. A save.json that exists but cannot be read
// (a link among them) is moved aside to a corrupt copy first, never written
// over, and so is anything under a backup's name that cannot be read (a
// folder, a link). A save whose text is longer than kMaxFileBytes is refused.
// Answers the first failing step's error text.
Status save_game(Files& files, const std::string& data_dir, const Json& save);

struct LoadedSave {
  // The stored save or the newest backup that reads; none when nothing is stored.
  std::optional<Json> save;
  // The file name of a corrupt copy this load made, so the player can be told.
  std::optional<std::string> kept_as;
};

// A save.json that is not an object is copied byte for byte to a corrupt copy
// and left where it is: the next save replaces it without rotating. One that
// cannot be read at all is moved aside when a backup stands in for it, and
// fails the load when none does (a fresh café must not replace it).
Result<LoadedSave> load_game(Files& files, const std::string& data_dir);

// Moves save.json, readable or not, to the next corrupt copy so that a fresh
// café can start without losing it. Answers the copy's file name, or none
// when there is no save.json.
Result<std::optional<std::string>> set_aside_save(Files& files, const std::string& data_dir);

// The texts of save.bak1.json to save.bak3.json, none where a file is
// missing or unreadable: for a page that refuses save.json's contents.
std::vector<std::optional<std::string>> load_backups(Files& files, const std::string& data_dir);

// Before a fresh café is saved over a store the page could not use: moves
// save.json and every backup into a new "kept-saves-<n>" folder, so the fresh
// café's saves rotate none of them away. Answers the folder's name, or none
// when there was nothing to keep.
Result<std::optional<std::string>> keep_saves_aside(Files& files, const std::string& data_dir);

}  // namespace sorvane
