/*
 * Keeps the shell, the file system and the state records set-up registers, plus one exit step.
 */
#include "base/app.h"

#include "base/app_state.h"

namespace sorvane {

App::App(Shell& shell, Files& files) : shell_(shell), files_(files) {}
// Defined here because unique_ptr needs the complete AppState to delete it.
App::~App() = default;

AppState& App::manage(std::unique_ptr<AppState> state) {
  state_ = std::move(state);
  return *state_;
}

AppState& App::state() {
  if (!state_) {
    throw std::runtime_error("state() called before manage() for sorvane::AppState. Register it with manage() first.");
  }
  return *state_;
}

UpdaterState& App::manage(std::shared_ptr<UpdaterState> updater) {
  updater_ = std::move(updater);
  return *updater_;
}

void App::at_clean_exit(std::function<void()> step) {
  MutexLock lock(clean_exit_mu_);
  clean_exit_ = std::move(step);
}

void App::run_clean_exit() {
  std::function<void()> step;
  {
    MutexLock lock(clean_exit_mu_);
    // Emptying the slot under the lock lets one caller take the step, which then runs unlocked.
    step.swap(clean_exit_);
  }
  if (step) step();
}

}  // namespace sorvane
