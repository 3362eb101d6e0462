/*
 * Replaces a file by way of a temporary sibling in the same folder, so the rename never crosses
 * file systems.
 */
#include "platform/atomic_file.h"

#include <filesystem>

namespace sorvane {

Status write_file_atomic(Files& files, const std::string& path, std::string_view content) {
  std::string dir = std::filesystem::path(path).parent_path().string();
  // A bare file name has an empty parent, so both folder steps are skipped.
  if (!dir.empty()) {
    if (auto s = files.create_dirs(dir); !s) return s;
  }
  std::string tmp = path + ".tmp";
  if (auto s = files.write_synced(tmp, content); !s) return s;
  if (auto s = files.rename(tmp, path); !s) return s;
  if (!dir.empty()) return files.sync_dir(dir);
  return {};
}

}  // namespace sorvane
