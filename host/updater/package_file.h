// Puts a downloaded program in place of the running one so that the path
// always holds a whole, working program: the new one is written beside the
// old, the old stays under a second name until the new one has taken over,
// and can be put back.
#pragma once

#include <string>
#include <string_view>

#include "platform/result.h"

namespace sorvane {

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

// Renames the kept old program back over the target.
Status put_back(const std::string& target);

// Drops the kept old program once the new one has taken over.
void drop_kept(const std::string& target);

}  // namespace sorvane
