#include "base/quit.h"

#include <algorithm>
#include <cstdio>

#include "base/app_state.h"

namespace sorvane {
namespace {

// The page has run its hide path, and every save it sent before has ended.
void note_page_hidden(App& app, PageHide answer) {
  App::QuitWatch& watch = app.quit_watch();
  watch.ended_at_hide.store(watch.saves_ended.load());
  watch.hidden_at_ms.store(app.shell().monotonic_ms());
  watch.page_said_written.store(answer == PageHide::kLastSaveWritten);
  watch.page_hidden.store(true);
}

}  // namespace

bool quit_wait_over(const App::QuitWatch& watch, int64_t start_ms, int64_t now_ms) {
  if (now_ms - start_ms >= kQuitWaitLimitMs) return true;
  if (!watch.page_hidden.load()) return false;
  uint64_t ended = watch.saves_ended.load();
  if (watch.saves_begun.load() != ended) return false;  // one is being written
  if (watch.page_said_written.load()) return true;      // its last one is written
  // A page that said nothing: wait for a save after its hide, or some quiet.
  if (ended != watch.ended_at_hide.load()) return true;  // the page's save after its hide
  int64_t quiet_since = std::max(watch.hidden_at_ms.load(), watch.last_save_end_ms.load());
  return now_ms - quiet_since >= kPageSaveWaitMs;
}

void ask_page_for_last_save(App& app) {
  App::QuitWatch& watch = app.quit_watch();
  watch.page_hidden.store(false);
  watch.page_said_written.store(false);
  watch.barrier_start_ms.store(app.shell().monotonic_ms());
  if (auto hidden = app.shell().hide_page([&app](PageHide answer) { note_page_hidden(app, answer); }); !hidden) {
    std::fprintf(stderr, "[sorvane] page hide failed: %s\n", hidden.error().c_str());
    note_page_hidden(app, PageHide::kNoWord);
  }
}

void await_page_last_save(App& app) {
  const App::QuitWatch& watch = app.quit_watch();
  Shell& shell = app.shell();
  const int64_t start = watch.barrier_start_ms.load();
  while (!quit_wait_over(watch, start, shell.monotonic_ms())) shell.sleep_ms(10);
}

void quit_after_page_save(App& app) {
  if (app.quit_watch().quitting.exchange(true)) return;
  ask_page_for_last_save(app);
  app.shell().spawn_task([&app] {
    await_page_last_save(app);
    end_process(app);
  });
}

void end_at_once(App& app) {
  app.run_clean_exit();
  app.shell().exit(0);
}

void end_process(App& app) {
  if (AppState* state = app.try_state()) state->quitting.store(true);
  app.run_clean_exit();
  app.shell().exit(0);
}

SaveInProgress::SaveInProgress(App& app) : app_(app) { app_.quit_watch().saves_begun.fetch_add(1); }

SaveInProgress::~SaveInProgress() {
  App::QuitWatch& watch = app_.quit_watch();
  watch.last_save_end_ms.store(app_.shell().monotonic_ms());
  watch.saves_ended.fetch_add(1);
}

}  // namespace sorvane
