/*
 * Takes a launch from its first step to the running window. run_app creates the App, builds the
 * context on a thread of its own and gives the runner the handlers through which the shell calls
 * back. Set-up is itself one of those handlers, so the app's state does not exist until the shell
 * calls it. A second launch arriving earlier leaves a mark in launch_waiting, which setup_app
 * takes up as its last step. A context or shell build that fails ends in fatal.
 */
#include "app/startup.h"

#include <pthread.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include "app/activity.h"
#include "app/commands.h"
#include "app/tray_menu.h"
#include "base/app_state.h"
#include "base/threads.h"
#include "context/constants.h"
#include "updater/updater.h"
#include "updater/updater_flow.h"
#include "window/clickthrough.h"
#include "window/drag.h"
#include "window/fullscreen.h"
#include "window/layout.h"
#include "window/tray.h"

namespace sorvane {
namespace {

// The text is flushed before the shell is told to exit, so it is not lost with the process. The
// code is also returned, for a shell whose exit comes back.
int fatal(Shell& shell, const std::string& text) {
  std::fprintf(stderr, "%s\n", text.c_str());
  std::fflush(stderr);
  shell.exit(kFatalExitCode);
  return kFatalExitCode;
}

// Shared between build_context_on_thread, whose stack holds it, and the thread it starts. A
// context left empty is the sign of failure, with error giving the reason.
struct ContextJob {
  const std::function<AppContext()>* build;
  std::optional<AppContext> context;
  std::string error;
};

void* build_context_main(void* arg) {
  auto* job = static_cast<ContextJob*>(arg);
  pthread_setname_np(pthread_self(), "build-context");
  // An exception leaving a thread's start function would end the whole process, so each kind is
  // caught here and turned into text.
  try {
    job->context = (*job->build)();
  } catch (const std::exception& e) {
    job->error = e.what();
  } catch (...) {
    job->error = "unknown failure";
  }
  return nullptr;
}

}  // namespace

Result<AppContext> build_context_on_thread(const std::function<AppContext()>& build) {
  ContextJob job{&build, std::nullopt, {}};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  // The pthread calls return their error number instead of setting errno, so rc is what strerror
  // gets. A refused stack size skips the creation, and the attributes are destroyed either way.
  int rc = pthread_attr_setstacksize(&attr, kContextStackBytes);
  pthread_t thread;
  if (rc == 0) rc = pthread_create(&thread, &attr, build_context_main, &job);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    return fail("unable to create thread with 8MiB stack: " + std::string(std::strerror(rc)) + " (os error " +
                std::to_string(rc) + ")");
  }
  // The join must come before job is read or goes out of scope, as the thread writes into this
  // frame.
  pthread_join(thread, nullptr);
  if (!job.context) return fail("[sorvane] the compiled-in context failed while it was being built: " + job.error);
  return std::move(*job.context);
}

// The handlers hold app by reference, so it must outlive every call to them; run_app keeps it on
// its stack until the runner returns.
ShellHandlers make_shell_handlers(App& app, SetupStarters starters) {
  ShellHandlers h;
  h.setup = [&app, starters = std::move(starters)] { return setup_app(app, starters); };
  h.invoke = [&app](std::string_view command, const Json& args, Resolver resolve) {
    if (command == "load_game") note_page_loaded(app);
    return handle_invoke(app, command, args, std::move(resolve));
  };
  h.off_main = runs_off_main;
  h.window_event = [&app](std::string_view label, const WindowEvent& event) {
    // Closing the main window starts a quit that lets the page save first, and the event goes no
    // further. Other events, and those of other windows, go to the overlay code.
    if (event.kind == WindowEvent::Kind::kCloseRequested && label == kWindowLabel) {
      quit_after_page_save(app);
      return;
    }
    on_overlay_window_event(app, label, event);
  };
  h.tray_event = [&app](std::string_view item_id) { on_tray_menu_event(app, item_id); };
  h.second_instance = [&app] { return on_second_instance(app, {}, {}); };
  h.ending = [&app] { return app.quit_watch().quitting.load(); };
  h.quit_requested = [&app] { quit_after_page_save(app); };
  h.end_at_once = [&app] { end_at_once(app); };
  return h;
}

int run_app(Shell& shell, Files& files, const ShellRunner& runner, SetupStarters starters) {
  App app(shell, files);
  // Has to run before the starters are moved into the handlers below, and so before any state
  // exists.
  if (starters.at_start) starters.at_start(app);
  // The single-instance callback, the updater, the set-up hook, the window
  // events and the command handler all travel in the handlers.
  ShellHandlers handlers = make_shell_handlers(app, std::move(starters));
  auto context = build_context_on_thread([] { return generated_context(embedded_assets()); });
  if (!context) return fatal(shell, context.error());
  if (auto built = runner.build(*context, std::move(handlers)); !built) {
    return fatal(shell, "error while running Sorvane: " + built.error());
  }
  return runner.run();
}

SetupStarters default_starters() {
  // Only at_start may be empty, since run_app tests it; setup_app calls the other four unchecked.
  return SetupStarters{nullptr, spawn_clickthrough_poller, spawn_fullscreen_detector, spawn_activity_sampler,
                       [](App& app) { start_updater(app); }};
}

Status setup_app(App& app, const SetupStarters& starters) {
  Shell& shell = app.shell();
  auto dir = shell.data_dir();
  if (!dir) return fail(dir.error());
  WindowLayout layout = read_layout_file(app.files(), *dir).value_or(WindowLayout{});
  // The tray and the starters come after this, so they find the state in place. A failure up to
  // the tray returns before any starter has run.
  app.manage(std::make_unique<AppState>(*dir, layout));
  if (shell.has_window(kWindowLabel)) {
    (void)shell.set_always_on_top(layout.on_top);
    (void)shell.set_ignore_cursor_events(true);
  }
  if (auto tray = build_tray(app); !tray) return tray;
  starters.clickthrough(app);
  starters.fullscreen(app);
  starters.activity(app);
  starters.updater(app);
  // The exchange reads and clears the mark in one step, so a held launch shows the window once.
  if (app.launch_waiting().exchange(false)) set_window_hidden(app, false);
  return {};
}

bool on_second_instance(App& app, const std::vector<std::string>& /*args*/, const std::string& /*cwd*/) {
  if (app.quit_watch().quitting.load() || cafe_quitting(app)) return false;
  // The knock may come before set-up has run (a second launch in the first
  // seconds): it is held until set-up is done.
  if (!app.try_state()) {
    app.launch_waiting().store(true);
    return true;
  }
  set_window_hidden(app, false);
  return true;
}

}  // namespace sorvane
