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
Status copy_file_synced(Files& files, const std::string& from, const std::string& to) {
  auto bytes = files.read(from);
  if (!bytes) return fail(bytes.error());
  std::string tmp = to + ".tmp";
  if (auto s = files.write_synced(tmp, *bytes); !s) return s;
  return files.rename(tmp, to);
}

}  // namespace

std::string backup_name(int generation) { return "save.bak" + std::to_string(generation) + ".json"; }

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
  }

  return write_file_atomic(files, current, text);
}

std::optional<Json> load_game(Files& files, const std::string& data_dir) {
  const std::string current = join(data_dir, kSaveFile);
  if (auto save = read_json_object(files, current)) return save;

  if (files.exists(current)) {
    // Keep the unreadable file for a later look; failing to do so must not
    // stand between the player and their backup.
    (void)copy_file_synced(files, current, join(data_dir, kCorruptSaveFile));
  }

  for (int generation = 1; generation <= 3; ++generation) {
    if (auto save = read_json_object(files, join(data_dir, backup_name(generation)))) return save;
  }
  return std::nullopt;
}

}  // namespace sorvane
