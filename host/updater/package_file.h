// Installs a downloaded program without ever putting an untried one at the
// path the desktop starts: the new program is written beside the old one
// (".<name>.next"), runs from there through the hand-over and a trial, and
// only once it has run well is it renamed over the old one.
//
// A marker file beside the program names an install whose new program has
// not finished its trial. It is made before anything else and goes last.
// The old program holds a shared lock on it while it installs, the new one
// from the moment it has shown its page until the end of its trial. A start
// that finds the marker and can take it exclusively knows that the trial
// was cut short (the new program died, hung before it showed itself, or
// never started), stops whatever still runs the new file, and drops it;
// unless a clean end of the new program (a quit, a logout) paused the
// trial: then the new program runs again and goes on with it. A marker
// with no new program beside it is an install that finished.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/processes.h"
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
  // Lets the lock go only with the process.
  void keep_until_exit() { fd_ = -1; }

 private:
  int fd_ = -1;
};

// Ok when a program at `target` can be replaced by us: its folder takes a
// new file, and the system's package manager does not own the path (a copy
// installed by it is updated through it). Leaves nothing behind.
Status check_replaceable(const std::string& target);

// The new program's name while it is on trial: ".<name>.next" beside target.
std::string next_path(const std::string& target);
// The program an install is for: target itself, or the target of a new
// program on trial that runs from next_path(target).
std::string install_target(const std::string& running);

// Writes bytes to next_path(target) with the target's mode, synced (through
// a unique file renamed into place). On failure nothing new stays.
Status stage_next(const std::string& target, std::string_view bytes);

// The marker's path: ".<name>.unproven" beside the target.
std::string marker_path(const std::string& target);

// Writes the marker naming `version` (synced, by rename) and holds it.
// First step of an install.
Result<InstallHold> mark_unproven(const std::string& target, std::string_view version);

// The new program on trial holds the install: a shared lock on the marker,
// so no start drops it. Fails when the marker is gone (a start dropped the
// install meanwhile) or a start is dropping it now.
Result<InstallHold> hold_install(const std::string& target);

// How far a trial had come when a clean end paused it: how long it had
// run, and whether the page's last save then had been written.
struct PausedTrial {
  int64_t ran_ms = 0;
  bool saved = false;
  bool operator==(const PausedTrial&) const = default;
};

// A clean end of the new program during its trial: the marker notes how
// far the trial came, so the next start runs the new program again and it
// goes on with its trial. Held until the process ends.
Result<InstallHold> pause_trial(const std::string& target, PausedTrial paused);

// Undoes an install whose new program did not take over: drops the new
// program, then the marker. The target was never touched.
void drop_install(const std::string& target);

// The trial went well: renames the new program over the target, then drops
// the marker.
Status confirm_install(const std::string& target);

// An install by an earlier release kept the old program here while the new
// one, already at the target, proved itself.
std::string kept_path(const std::string& target);
// Such an install's new program has proved itself: drops the marker, then
// the kept old program. Idempotent.
void finish_install(const std::string& target);

// What a start found of an install, and does next.
struct StartCheck {
  // The program at the target must run in this process's place: the one
  // running is an untried new program, or an earlier release's unproven one
  // that was just replaced by the old one.
  bool run_target = false;
  // The version of an install whose trial was cut short and is dropped now
  // (said on standard error here); empty when none.
  std::string dropped;
  // A paused trial's new program must run in this process's place.
  bool run_next = false;
  // This process is that new program: it goes on with the trial from
  // there, and `hold` holds the install for it.
  std::optional<PausedTrial> resumed;
};
// Run at every start, before the single-instance lock; `running` is this
// program's path. `taking_over`: this process was started by an install to
// take over; an earlier release's install is held into `hold` at once (the
// trial of ours is held once the page shows, hold_install). Otherwise an
// install nobody holds is undone: whatever still runs its new program is
// stopped and the new program dropped (or, from an earlier release's
// install, the kept old program goes back over the target); one whose
// trial a clean end paused goes on instead, and one with no new program
// beside it had finished (its marker goes, and nothing is said).
StartCheck settle_install(Processes& os, const std::string& running, bool taking_over, InstallHold& hold);

// A start whose knock went unanswered: when the café that holds the lock is
// an install's new program on trial (no program waits on its take-over),
// it is hung. It is stopped and dropped with the marker, said once as a
// trial cut short; the version, or empty when nothing was stopped. A trial
// that a clean end paused is never stopped nor dropped: its café is ending.
std::string stop_hung_trial(Processes& os, const std::string& running);

}  // namespace sorvane
