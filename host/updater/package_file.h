// Puts a downloaded program in place of the running one so that the path
// always holds a whole, working program: the new one is written beside the
// old, the old stays under a second name until the new one has proved
// itself, and can be put back.
//
// A marker file beside the program names an install whose new program has
// not proved itself yet. It is made before anything else and goes last.
// Every process that works on the install (the old program while it
// installs, the new one while it proves itself) holds a shared lock on it;
// a start that finds the marker and can take it exclusively knows that the
// install was cut short, and puts the old program back.
#pragma once

#include <string>
#include <string_view>

#include "platform/result.h"

namespace sorvane {

// A shared lock on the marker: while one is held, no start undoes the install.
class InstallHold {
 public:
  InstallHold() = default;
  explicit InstallHold(int fd) : fd_(fd) {}
  InstallHold(InstallHold&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  InstallHold& operator=(InstallHold&& other) noexcept;
  ~InstallHold();
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// Ok when a program at `target` can be replaced by us: its folder takes a
// new file, and the system's package manager does not own the path (a copy
// installed by it is updated through it). Leaves nothing behind.
Status check_replaceable(const std::string& target);

// The old program's second name while a new one takes over.
std::string kept_path(const std::string& target);

// Writes bytes to a new hidden file beside `target` with the target's mode
// and syncs it; then keeps the old program under kept_path (a hard link, or
// a synced copy where the file system has none) and renames the new file
// over the target. On failure the target is untouched and nothing new stays.
Status put_in_place(const std::string& target, std::string_view bytes);

// The marker's path: ".<name>.unproven" beside the target.
std::string marker_path(const std::string& target);

// Writes the marker naming `version` (synced, by rename) and holds it.
// First step of an install.
Result<InstallHold> mark_unproven(const std::string& target, std::string_view version);

// Drops the marker of an install that failed before the target changed.
void unmark(const std::string& target);

// Renames the kept old program back over the target, then drops the marker.
Status put_back(const std::string& target);

// The new program has proved itself: drops the marker, then the kept old
// program. Idempotent.
void finish_install(const std::string& target);

// What a start found of an install.
enum class StartCheck {
  kRun,         // nothing to undo: start as usual
  kRolledBack,  // the program at target was unproven and the old one is back: run that
};
// Run at every start, before the single-instance lock. `taking_over`: this
// process was started by an install to prove itself; it takes its shared
// lock into `hold` and undoes nothing. Otherwise an install cut short (a
// marker nobody holds) is undone: the kept old program goes back over the
// target (the program running now may be the unproven one).
StartCheck settle_install(const std::string& target, bool taking_over, InstallHold& hold);

}  // namespace sorvane
