// File operations the host's stores need, behind an interface so crash and
// failure tests can run in memory. posix_files() is the real disk.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace sorvane {

// The most read() takes in, and so the most the host may store in one file
// (a save, a backup, the window layout); a page call carries no more either
// (kMaxCallBytes). A 1 GB save.json once held the café's start for minutes
// while it was read whole.
inline constexpr size_t kMaxFileBytes = size_t{8} * 1024 * 1024;
// The refusal of a file longer than kMaxFileBytes.
std::string too_large_text(const std::string& path);

class Files {
 public:
  virtual ~Files() = default;
  // The whole content of a regular file of at most kMaxFileBytes. Anything
  // else at path (a link, a FIFO, a socket, a device, a folder) fails at
  // once, never waiting on a writer or reading through a link someone put in
  // a stored file's place, and so does a longer file, unread.
  virtual Result<std::string> read(const std::string& path) = 0;
  // Like read, but through links: for the desktop's own settings, which a
  // user may keep as links to elsewhere.
  virtual Result<std::string> read_through_links(const std::string& path) { return read(path); }
  // Whether read would take the file at path, without reading it.
  virtual bool readable(const std::string& path) = 0;
  virtual bool exists(const std::string& path) = 0;
  // A folder (not a link to one) at path.
  virtual bool is_directory(const std::string& path) = 0;
  virtual Status create_dirs(const std::string& path) = 0;
  // Creates a new file with the whole content and flushes it to disk before
  // closing. A file or link already at path is removed first, never opened:
  // a link planted there cannot aim the write at another file.
  virtual Status write_synced(const std::string& path, std::string_view content) = 0;
  virtual Status rename(const std::string& from, const std::string& to) = 0;
  virtual Status sync_dir(const std::string& path) = 0;
  virtual Status remove(const std::string& path) = 0;
  // Something at path that is neither a regular file nor a folder (a FIFO,
  // a socket, a device): it holds no content to keep.
  virtual bool is_special(const std::string& /*path*/) { return false; }
  // Makes the file readable and writable by its owner only; a link at path
  // fails, and nothing it points to changes.
  virtual Status make_private(const std::string& /*path*/) { return {}; }
  // Creates a new file with the whole content, flushed; false (and nothing
  // written) when the path exists already. Never replaces a file.
  virtual Result<bool> write_new(const std::string& path, std::string_view /*content*/) {
    return fail("cannot create " + path + ": exclusive creation is not supported");
  }
};

Files& posix_files();

}  // namespace sorvane
