/*
 * Runs a pass repeatedly on a detached thread until it returns false or throws; nothing joins the
 * thread.
 */
#include "base/threads.h"

#include <pthread.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>

#include "base/app_state.h"

namespace sorvane {

bool cafe_quitting(App& app) {
  const AppState* state = app.try_state();
  return state && state->quitting.load();
}

void start_polling_thread(const char* name, const char* spawn_error, std::function<bool()> pass) {
  try {
    // Copies only the pointer, so the name's characters must outlive the thread.
    std::thread([name, pass = std::move(pass)] {
      pthread_setname_np(pthread_self(), name);
      try {
        while (pass()) {
        }
      } catch (const std::exception& e) {
        // Caught here because an exception leaving the thread function would terminate the
        // process.
        std::fprintf(stderr, "[sorvane] thread %s stopped: %s\n", name, e.what());
      }
    }).detach();
  } catch (const std::system_error& e) {
    throw std::runtime_error(std::string(spawn_error) + ": " + e.what());
  }
}

}  // namespace sorvane
