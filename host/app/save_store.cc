#include "app/save_store.h"

#include <algorithm>
#include <exception>
#include <initializer_list>
#include <vector>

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

bool reads_as_object(std::string_view text) {
  auto value = parse_json_bounded(text);
  return value && value->is_object();
}

// A failed save leaves no half-written temporary behind (a full disk leaves
// an empty one); the step's own error is what the page hears.
Status drop_temporaries(Files& files, Status failed, std::initializer_list<std::string> temporaries) {
  for (const auto& tmp : temporaries) (void)files.remove(tmp);
  return failed;
}

Status move_aside(Files& files, const std::string& dir, const std::string& path) {
  auto slot = next_corrupt_slot(files, dir);
  if (!slot) return fail(slot.error());
  return files.rename(path, join(dir, *slot));
}

// The names a save renames onto. A folder under one of them would fail every
// save from then on, so it is moved to a corrupt copy's name, like a damaged
// save.json; so is a backup that cannot be read (a link, a FIFO, a file
// past the size limit), which would otherwise hold a generation's place in
// the rotation while no load can use it.
Status move_strays_aside(Files& files, const std::string& dir) {
  if (const std::string tmp = join(dir, std::string(kSaveFile) + ".tmp"); files.is_directory(tmp)) {
    if (auto s = move_aside(files, dir, tmp); !s) return s;
  }
  for (int generation = 1; generation <= kBackupGenerations; ++generation) {
    const std::string path = join(dir, backup_name(generation));
    if (!files.exists(path) || files.readable(path)) continue;
    if (auto s = move_aside(files, dir, path); !s) return s;
  }
  return {};
}

// Makes room for a new save.bak1.json: each backup moves one generation
// down, up to the first missing one, so a gap left by an earlier failure is
// filled instead of pushing the oldest out. With no gap the oldest goes.
Status shift_backups(Files& files, const std::string& dir) {
  int free = kBackupGenerations;
  for (int generation = 1; generation <= kBackupGenerations; ++generation) {
    if (!files.exists(join(dir, backup_name(generation)))) {
      free = generation;
      break;
    }
  }
  for (int generation = free; generation > 1; --generation) {
    const std::string older = join(dir, backup_name(generation - 1));
    if (!files.exists(older)) continue;
    if (auto s = files.rename(older, join(dir, backup_name(generation))); !s) return s;
  }
  return {};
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
  // Its text may be longer than the call that brought it (1e5 is written
  // 100000.0): a file no load would take is never written.
  if (text.size() > kMaxFileBytes) {
    return fail("save too large: " + std::to_string(text.size()) + " bytes, more than the " +
                std::to_string(kMaxFileBytes) + " a stored file may hold");
  }

  if (auto s = files.create_dirs(data_dir); !s) return s;
  if (auto s = move_strays_aside(files, data_dir); !s) return s;

  // The new save is written in full before anything old moves: a full disk
  // or a read-only folder fails here, with every generation where it was.
  // Then the old save.json itself becomes save.bak1.json and the new one
  // takes its name, both by renames: at no step do two names hold the same
  // generation (a kill between the two leaves no save.json, and loading
  // takes save.bak1.json, the newest save there is).
  const std::string current = join(data_dir, kSaveFile);
  const std::string fresh = current + ".tmp";
  if (auto s = files.write_synced(fresh, text); !s) return drop_temporaries(files, s, {fresh});
  const std::string bak1 = join(data_dir, backup_name(1));
  auto old = files.read(current);
  bool rotated = old && reads_as_object(*old);
  if (rotated) {
    // A save.json of an older build may be readable by others; as a backup
    // it stays private like every file the store writes.
    (void)files.make_private(current);
    if (auto s = shift_backups(files, data_dir); !s) return drop_temporaries(files, s, {fresh});
    if (auto s = files.rename(current, bak1); !s) return drop_temporaries(files, s, {fresh});
  } else if (!old && files.exists(current)) {
    // There but unreadable: kept aside, never written over.
    if (auto kept = set_aside_save(files, data_dir); !kept) return drop_temporaries(files, fail(kept.error()), {fresh});
  }
  if (auto s = files.rename(fresh, current); !s) {
    if (rotated) (void)files.rename(bak1, current);  // the old save back under its name
    return drop_temporaries(files, s, {fresh});
  }
  return files.sync_dir(data_dir);
}

Result<LoadedSave> load_game(Files& files, const std::string& data_dir) {
  const std::string current = join(data_dir, kSaveFile);
  LoadedSave out;
  if ((out.save = read_json_object(files, current))) return out;

  std::optional<std::string> unreadable;
  if (files.is_special(current)) {
    // A FIFO or a device in its place holds no save: it is moved aside like a
    // damaged one, so the café starts (from a backup, or fresh) and saves again.
    if (auto kept = set_aside_save(files, data_dir); !kept) {
      unreadable = kept.error();
    } else if (*kept) {
      out.kept_as = *kept;
    }
  } else if (files.exists(current)) {
    // Keep the damaged file for a later look; failing to do so must not stand
    // between the player and their backup.
    if (auto bytes = files.read(current)) {
      out.kept_as = keep_corrupt_copy(files, data_dir, *bytes);
    } else {
      unreadable = bytes.error();
    }
  }

  for (int generation = 1; generation <= kBackupGenerations; ++generation) {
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

std::vector<std::optional<std::string>> load_backups(Files& files, const std::string& data_dir) {
  std::vector<std::optional<std::string>> out;
  for (int generation = 1; generation <= kBackupGenerations; ++generation) {
    auto text = files.read(join(data_dir, backup_name(generation)));
    out.push_back(text ? std::optional<std::string>(std::move(*text)) : std::nullopt);
  }
  return out;
}

Result<std::optional<std::string>> keep_saves_aside(Files& files, const std::string& data_dir) {
  std::vector<std::string> names = {kSaveFile};
  for (int generation = 1; generation <= kBackupGenerations; ++generation) names.push_back(backup_name(generation));
  std::vector<std::string> present;
  for (const auto& name : names) {
    if (files.exists(join(data_dir, name))) present.push_back(name);
  }
  if (present.empty()) return std::optional<std::string>();

  // A new folder every time: an earlier one is never added to or replaced.
  std::string folder;
  for (int n = 1;; ++n) {
    folder = kKeptSavesFolder + std::to_string(n);
    if (!files.exists(join(data_dir, folder))) break;
  }
  const std::string target = join(data_dir, folder);
  if (auto s = files.create_dirs(target); !s) return fail(s.error());
  // The oldest first: cut short, the store still loads the newest it had.
  std::reverse(present.begin(), present.end());
  for (const auto& name : present) {
    if (auto s = files.rename(join(data_dir, name), join(target, name)); !s) return fail(s.error());
  }
  if (auto s = files.sync_dir(target); !s) return fail(s.error());
  if (auto s = files.sync_dir(data_dir); !s) return fail(s.error());
  return std::optional<std::string>(folder);
}

}  // namespace sorvane
