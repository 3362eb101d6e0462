// The updater's inner steps, shared by its files and reached by tests.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/app.h"
#include "updater/package_file.h"
#include "updater/update_status.h"

namespace sorvane {

// --- download ---

// Decides which chunks publish a percentage: the first of a known size,
// then each 5 points more, and the final 100.
class DownloadProgress {
 public:
  // The percent to publish after this chunk, or none.
  std::optional<uint8_t> add(uint64_t length, std::optional<uint64_t> total);

 private:
  uint64_t downloaded_ = 0;
  std::optional<uint8_t> last_percent_;
};

// The task a check starts for a found update; clears in_flight at its end.
void download_update(App& app, UpdateDescriptor update);

// --- toast ---

inline constexpr std::string_view kDefaultToastTitle = "Sorvane {version} is ready";
inline constexpr std::string_view kDefaultToastBody = "Restart the caf\u00e9 to update.";
inline constexpr size_t kToastTextLimit = 200;

// Trimmed custom text, or the default when blank; control characters
// dropped; the first 200 characters kept; then "{version}" filled in.
std::string fill_version_template(std::string_view custom, std::string_view fallback, std::string_view version);
void notify_update_ready(App& app, std::string_view version);
void on_toast_activated(App& app);

// --- install ---

// How long the new program has to take the single-instance lock and show
// itself: load its page and run kProofMs past that.
inline constexpr int64_t kTakeOverTimeoutMs = 30'000;
inline constexpr int64_t kProofMs = 3'000;

void run_update_install(App& app, const PendingUpdate& update, bool report_failure);
// Verifies the package again and checks that it is a program for this
// computer; marks the install unproven and writes the package beside the
// executable (next_path), leaving the executable as it is; lets go of the
// single-instance lock, starts the new program with a token of ours and
// waits until it announces with that token that it has shown itself; then
// ends this process (the new program runs its trial and replaces the
// executable after it). When the start or the take-over fails, the new
// program and the mark are dropped and the lock is taken again (or, when
// another launch took it in the meantime, this process ends). Returns only
// on failure (or when the shell's exit returns, as a fake's does).
Status install_update(App& app, const PendingUpdate& update);

// --- taking over, in the new program ---

// When this process was started by an install to take over, waits on a
// task until the page has loaded (note_page_loaded) and the café has run
// kProofMs more with its main loop answering; then holds the install and
// announces itself to the program that started it. Unless that program
// still runs and refused, the trial follows: once the page's last save
// went well and trial_ms have passed since it loaded, with the main loop
// still answering, the new program replaces the executable
// (confirm_install). A clean end before then pauses the trial for the next
// start (pause_trial), unless the page's last save failed.
// A program that an earlier release installed at the executable's path
// finishes that install instead (finish_install) once it has announced.
void watch_take_over(App& app);
// A release on trial at `target`, run here from `before` (where a clean end
// paused it; nothing for a take-over): from now to the process's last
// moment, a clean end (end_process) pauses it for the next start, unless
// the trial has ended first. Call it as soon as the process knows it is on
// trial, before the window is built.
struct TrialEnd;
std::shared_ptr<TrialEnd> keep_trial_to_clean_exit(App& app, const std::string& target, PausedTrial before);
// A new program whose trial a clean end paused and a start resumed (kept
// by keep_trial_to_clean_exit): once its page has loaded and it has run
// kProofMs more, the trial goes on from where it was paused and ends as
// the take-over's would.
void watch_resumed_trial(App& app, const std::shared_ptr<TrialEnd>& end);
// The page asked for its save: its start has come this far.
void note_page_loaded(App& app);
// A "save_game" was answered, written (ok) or failed: only a written one
// counts for a new program's trial.
void note_page_saved(App& app, bool ok);
// A start dropped the install of `version` (its trial was cut short): says
// so through the status, and offers that version no more in this run.
void report_dropped_update(App& app, const std::string& version);

// --- periodic thread ---

inline constexpr int64_t kFirstWaitMs = 10'000;
inline constexpr int64_t kWaitStepMs = 300'000;
inline constexpr int64_t kCheckPeriodMs = 14'400'000;

// One turn: checks unless a downloaded update waits.
void update_turn(App& app);

// The update thread's body, one step per pass: the first 10 s wait, a turn,
// or one 300 s step of the 4-hour wall-clock wait that follows each turn.
// A pass answers false, ending the thread, once the café is quitting.
class UpdateLoop {
 public:
  UpdateLoop(App& app, bool skip_first_wait);
  bool pass();

 private:
  enum class Phase { kFirstWait, kTurn, kWait };
  App& app_;
  Phase phase_;
  int64_t turn_ended_ms_ = 0;
};

}  // namespace sorvane
