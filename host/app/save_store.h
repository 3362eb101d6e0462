// The game's save file in the data directory, with three generations of
// backups and a copy of the last unreadable save. The host treats the record
// as an opaque JSON object; the page owns what is inside it.
#pragma once

#include <optional>
#include <string>

#include "platform/files.h"
#include "platform/shell.h"

namespace sorvane {

inline constexpr const char* kSaveFile = "save.json";
inline constexpr const char* kCorruptSaveFile = "save.corrupt.json";
// "save.bak1.json" is the newest backup, "save.bak3.json" the oldest.
std::string backup_name(int generation);

// The file's JSON value when it reads and parses as an object; none for a
// missing or unreadable file, a parse error, or any other JSON value.
std::optional<Json> read_json_object(Files& files, const std::string& path);

// Writes `save` (which must be an object) as compact JSON with sorted keys.
// The backups move down one generation first, but only while the current
// save.json still reads as an object, so a damaged file never pushes a good
// backup out. Answers the first failing step's error text.
Status save_game(Files& files, const std::string& data_dir, const Json& save);

// The stored save object, or the newest backup that reads as one. A save.json
// that exists but does not read is copied byte for byte to save.corrupt.json
// and left where it is: the next save replaces it without rotating.
std::optional<Json> load_game(Files& files, const std::string& data_dir);

}  // namespace sorvane
