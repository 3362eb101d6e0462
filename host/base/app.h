// The application handle every host service takes: the shell, the file
// system, and the managed state records registered by set-up.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>

#include "platform/files.h"
#include "platform/mutex.h"
#include "platform/shell.h"

namespace sorvane {

struct AppState;
struct UpdaterState;

class App {
 public:
  App(Shell& shell, Files& files);
  ~App();

  Shell& shell() { return shell_; }
  Files& files() { return files_; }

  // Registers the one AppState; later lookups find it.
  AppState& manage(std::unique_ptr<AppState> state);
  // The non-failing form (commands): null before set-up registered it.
  AppState* try_state() { return state_.get(); }
  // The failing form (threads, callbacks): throws naming the type.
  AppState& state();

  // Shared, so the handle needs no more of the updater than its name.
  UpdaterState& manage(std::shared_ptr<UpdaterState> updater);
  UpdaterState* try_updater() { return updater_.get(); }

  // Whether a quit is under way, and what the barrier for the page's last
  // save (base/quit.h) watches: a quit or an install waits for that save
  // before the café is let go.
  struct QuitWatch {
    std::atomic<bool> quitting{false};
    std::atomic<int64_t> barrier_start_ms{0};

    // Saves being written, and those ended (either way) since start, when
    // the last one ended, and how many had ended when the page had run its
    // hide path and every save it sent before that was written. A save that
    // ends after that is one the page sent after its hide. page_said_written:
    // the page answered its hide with "every save I sent is answered".
    std::atomic<uint64_t> saves_begun{0};
    std::atomic<uint64_t> saves_ended{0};
    std::atomic<int64_t> last_save_end_ms{0};
    std::atomic<bool> page_hidden{false};
    std::atomic<bool> page_said_written{false};
    std::atomic<uint64_t> ended_at_hide{0};
    std::atomic<int64_t> hidden_at_ms{0};
  };
  QuitWatch& quit_watch() { return quit_watch_; }

  // A second launch that knocked before set-up was done: set-up shows the
  // café once it is, so the launch is not lost.
  std::atomic<bool>& launch_waiting() { return launch_waiting_; }

  // What must happen before a clean end (a quit, a logout, a shutdown) lets
  // the process go; a crash skips it. One step, replaced by a later call.
  void at_clean_exit(std::function<void()> step);
  // Runs that step once (end_process does, just before it exits). Any thread.
  void run_clean_exit();

 private:
  Shell& shell_;
  Files& files_;
  std::unique_ptr<AppState> state_;
  std::shared_ptr<UpdaterState> updater_;
  QuitWatch quit_watch_;
  std::atomic<bool> launch_waiting_{false};
  Mutex clean_exit_mu_;
  std::function<void()> clean_exit_ GUARDED_BY(clean_exit_mu_);
};

}  // namespace sorvane
