// The host's polling threads: a named, detached thread that repeats one pass
// until the pass answers false.
#pragma once

#include <functional>

namespace sorvane {

// Throws std::runtime_error("<spawn_error>: <cause>") when the thread cannot
// start. An exception escaping a pass (a poisoned lock) ends the thread with
// one line on standard error.
void start_polling_thread(const char* name, const char* spawn_error, std::function<bool()> pass);

}  // namespace sorvane
