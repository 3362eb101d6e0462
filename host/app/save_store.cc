#include "app/save_store.h"

#include <exception>

#include "app/atomic_file.h"
#include "platform/json_limits.h"

namespace sorvane {
namespace {

std::string join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

// A backup is made by writing a synced temporary copy and renaming it over the
// target, so a crash mid-copy never leaves a torn backup under its real name.
Status copy_bytes_synced(Files& files, const std::string& bytes, const std::string& to) {
  std::string tmp = to + ".tmp";
  if (auto s = files.write_synced(tmp, bytes); !s) return s;
  return files.rename(tmp, to);
}

Status copy_file_synced(Files& files, const std::string& from, const std::string& to) {
  auto bytes = files.read(from);
  if (!bytes) return fail(bytes.error());
  return copy_bytes_synced(files, *bytes, to);
}

// The name the next corrupt copy goes under. Earlier copies are never
// replaced: save.corrupt.json first, then the first free numbered name; with
// every number taken the oldest numbered copy goes and the others move down.
Result<std::string> next_corrupt_slot(Files& files, const std::string& dir) {
  for (int n = 0; n <= kNumberedCorruptCopies; ++n) {
    if (!files.exists(join(dir, corrupt_name(n)))) return corrupt_name(n);
  }
  if (auto s = files.remove(join(dir, corrupt_name(1))); !s) return fail(s.error());
  for (int n = 2; n <= kNumberedCorruptCopies; ++n) {
    if (auto s = files.rename(join(dir, corrupt_name(n)), join(dir, corrupt_name(n - 1))); !s) return fail(s.error());
  }
  return corrupt_name(kNumberedCorruptCopies);
}

// Keeps `bytes` as a new corrupt copy unless one already holds exactly them
// (a save nothing replaced is found again at every start). Answers the new
// copy's name; a failure only costs the copy.
std::optional<std::string> keep_corrupt_copy(Files& files, const std::string& dir, const std::string& bytes) {
  for (int n = 0; n <= kNumberedCorruptCopies; ++n) {
    auto old = files.read(join(dir, corrupt_name(n)));
    if (old && *old == bytes) return std::nullopt;
  }
  auto slot = next_corrupt_slot(files, dir);
  if (!slot) return std::nullopt;
  if (!copy_bytes_synced(files, bytes, join(dir, *slot))) return std::nullopt;
  return *slot;
}

// True when the file is there but its bytes cannot be had (permissions, an
// I/O error, a folder in its place), as opposed to missing or merely damaged.
bool exists_but_unreadable(Files& files, const std::string& path) {
  return files.exists(path) && !files.read(path);
}

}  // namespace

std::string backup_name(int generation) { return "save.bak" + std::to_string(generation) + ".json"; }

std::string corrupt_name(int n) {
  if (n == 0) return kCorruptSaveFile;
  return "save.corrupt." + std::to_string(n) + ".json";
}

std::optional<Json> read_json_object(Files& files, const std::string& path) {
  auto text = files.read(path);
  if (!text) return std::nullopt;
  // Strict RFC 8259 parse; duplicate keys keep the last. A value nested too
  // deep to handle reads as unreadable, like any other broken file.
  auto value = parse_json_bounded(*text);
  if (!value || !value->is_object()) return std::nullopt;
  return std::move(*value);
}

Status save_game(Files& files, const std::string& data_dir, const Json& save) {
  if (!save.is_object()) return fail("save must be a JSON object");

  // Serialise before touching the disk: a value that cannot be written must
  // not cost a backup generation.
  std::string text;
  try {
    text = save.dump();
  } catch (const std::exception& e) {
    return fail(e.what());
  }

  if (auto s = files.create_dirs(data_dir); !s) return s;

  const std::string current = join(data_dir, kSaveFile);
  if (read_json_object(files, current)) {
    const std::string bak1 = join(data_dir, backup_name(1));
    const std::string bak2 = join(data_dir, backup_name(2));
    const std::string bak3 = join(data_dir, backup_name(3));
    if (files.exists(bak2)) {
      if (auto s = files.rename(bak2, bak3); !s) return s;
    }
    if (files.exists(bak1)) {
      if (auto s = files.rename(bak1, bak2); !s) return s;
    }
    if (auto s = copy_file_synced(files, current, bak1); !s) return s;
  } else if (exists_but_unreadable(files, current)) {
    if (auto kept = set_aside_save(files, data_dir); !kept) return fail(kept.error());
  }

  return write_file_atomic(files, current, text);
}

Result<LoadedSave> load_game(Files& files, const std::string& data_dir) {
  const std::string current = join(data_dir, kSaveFile);
  LoadedSave out;
  if ((out.save = read_json_object(files, current))) return out;

  std::optional<std::string> unreadable;
  if (files.exists(current)) {
    // Keep the damaged file for a later look; failing to do so must not stand
    // between the player and their backup.
    if (auto bytes = files.read(current)) {
      out.kept_as = keep_corrupt_copy(files, data_dir, *bytes);
    } else {
      unreadable = bytes.error();
    }
  }

  for (int generation = 1; generation <= 3; ++generation) {
    if ((out.save = read_json_object(files, join(data_dir, backup_name(generation))))) {
      // The backup stands in, so the page will save: move the file it cannot
      // read out of the way now rather than have that save replace it.
      if (unreadable) {
        if (auto kept = set_aside_save(files, data_dir); kept && *kept) out.kept_as = *kept;
      }
      return out;
    }
  }
  if (unreadable) return fail(*unreadable);
  return out;
}

Result<std::optional<std::string>> set_aside_save(Files& files, const std::string& data_dir) {
  const std::string current = join(data_dir, kSaveFile);
  if (!files.exists(current)) return std::optional<std::string>();
  auto slot = next_corrupt_slot(files, data_dir);
  if (!slot) return fail(slot.error());
  if (auto s = files.rename(current, join(data_dir, *slot)); !s) return fail(s.error());
  if (auto s = files.sync_dir(data_dir); !s) return fail(s.error());
  return std::optional<std::string>(*slot);
}

}  // namespace sorvane
