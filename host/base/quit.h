// The quit path that lets the page write its last save.
#pragma once

#include <cstdint>

#include "base/app.h"
#include "platform/instance_knock.h"

namespace sorvane {

// How long a quit waits, once a page that says nothing (an older page, a
// web process gone) has hidden, for a save it has still to send.
inline constexpr int64_t kPageSaveWaitMs = 800;
// The longest a quit waits for the page, however many saves are on their
// way (two saves of several MB take a few seconds on a busy machine), is
// kQuitWaitLimitMs: a later launch waits as long for a quitting café.

// The one barrier for "the page has written its last save", before a quit
// or an install lets the café go: runs the page's hide path (the page
// writes its pending save) and waits for the page's answer that every save
// it sent is written, or, from a page that says nothing, for the save it
// sent after its hide, or kPageSaveWaitMs with none; never longer than
// kQuitWaitLimitMs. Any thread but the main one and the save worker;
// await_page_last_save needs ask_page_for_last_save to have been called
// first, on any thread.
void ask_page_for_last_save(App& app);
void await_page_last_save(App& app);

// Ends the process without losing the page's last save: the barrier above,
// on a task, then quitting and exit with code 0. A call while one is
// already under way does nothing. Any thread.
void quit_after_page_save(App& app);

// Ends the process at once, cleanly (the clean-exit step runs) and with
// code 0, where no page can save any more or none has been served yet: a
// quit signal before the main loop serves the page, or the display lost.
// Sets nothing else, so it is safe while set-up still runs. Any thread.
void end_at_once(App& app);

// Sets quitting, so the polling threads stop, runs the app's clean-exit
// step and exits with code 0.
void end_process(App& app);

// Counts one "save_game" from its start to its end, for a waiting quit.
class SaveInProgress {
 public:
  explicit SaveInProgress(App& app);
  ~SaveInProgress();
  SaveInProgress(const SaveInProgress&) = delete;
  SaveInProgress& operator=(const SaveInProgress&) = delete;

 private:
  App& app_;
};

// Whether a barrier that began at start_ms may end now: the page has hidden
// and no save is being written, and it said its last save is written, or
// (saying nothing) the save it sent after its hide is written or it has
// sent nothing for kPageSaveWaitMs; or the wait has lasted kQuitWaitLimitMs.
bool quit_wait_over(const App::QuitWatch& watch, int64_t start_ms, int64_t now_ms);

}  // namespace sorvane
