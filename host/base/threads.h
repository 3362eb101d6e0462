// The host's polling threads: each a named, detached thread that repeats one
// pass until the pass finds the café quitting.
#pragma once

#include <functional>

#include "base/app.h"

namespace sorvane {

// Whether the café is quitting: the flag at which every polling pass answers
// false. False before set-up registered AppState.
bool cafe_quitting(App& app);

// Starts the thread `name`, which calls pass until it answers false. Throws
// std::runtime_error("<spawn_error>: <cause>") when the thread cannot start.
// An exception escaping a pass (a poisoned lock) ends the thread with one
// line on standard error.
void start_polling_thread(const char* name, const char* spawn_error, std::function<bool()> pass);

}  // namespace sorvane
