#include "base/quit.h"

#include <cstdio>

#include "base/app_state.h"

namespace sorvane {

void quit_after_page_save(App& app) {
  App::QuitWatch& watch = app.quit_watch();
  if (watch.quitting.exchange(true)) return;
  uint64_t before = watch.saves.load();
  Shell& shell = app.shell();
  if (auto hidden = shell.hide_page(); !hidden) {
    std::fprintf(stderr, "[sorvane] page hide failed: %s\n", hidden.error().c_str());
  }
  shell.spawn_task([&app, &shell, &watch, before] {
    int64_t start = shell.monotonic_ms();
    while (watch.saves.load() == before && shell.monotonic_ms() - start < kPageSaveWaitMs) shell.sleep_ms(10);
    end_process(app);
  });
}

void end_process(App& app) {
  if (AppState* state = app.try_state()) state->quitting.store(true);
  app.run_clean_exit();
  app.shell().exit(0);
}

}  // namespace sorvane
