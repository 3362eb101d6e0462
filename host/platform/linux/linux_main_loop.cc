// The main loop, the quit signals and the clocks of the Linux shell.
#include <X11/Xlib.h>
// Xlib defines Status as a macro; ours is a type.
#undef Status

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/linux/linux_shell_impl.h"

namespace sorvane {
namespace {

std::string describe_exit(int status) {
  if (WIFSIGNALED(status)) return "it ended at once, killed by signal " + std::to_string(WTERMSIG(status));
  return "it ended at once with exit code " + std::to_string(WEXITSTATUS(status));
}

// The quit signals. They stay blocked in every thread but one that only
// waits for them, and in every process started from a blocked thread: the
// page's WebKit processes must outlive a Ctrl-C or a logout's SIGTERM sent
// to the whole group, long enough for the page to write its last save.
sigset_t quit_signals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  return set;
}

// The write end the quit signals' handler writes each signal's number to;
// the "signals" thread reads them. Set once, before the handler is installed.
int signal_pipe_write = -1;

void on_quit_signal(int number) {
  int saved = errno;
  auto byte = static_cast<unsigned char>(number);
  (void)!::write(signal_pipe_write, &byte, 1);
  errno = saved;
}

}  // namespace

// While the loop serves the page, a quit signal runs the quit path there
// (the page writes its last save). Before that (the shell's build, the
// set-up) no save can be on its way: the process ends at once, cleanly,
// as soon as the host's handlers are in; one that comes before them waits
// for them.
void route_quit(LinuxShell::Impl* impl) {
  std::lock_guard lock(impl->quit_mu);
  if (impl->serving) {
    post_to_main([impl] {
      if (impl->handlers.quit_requested) {
        guarded("quit", [&] { impl->handlers.quit_requested(); });
      } else {
        impl->self->exit(0);
      }
    });
  } else if (impl->handlers_ready) {
    end_now_locked(impl);
  } else {
    impl->quit_waiting = true;
  }
}

namespace {

// Xlib calls this when a connection to the X server breaks (the server
// ended, a logout); the process must not return from it. GDK's own handler
// would exit with code 1, skipping the clean end.
LinuxShell::Impl* display_owner = nullptr;

int on_display_lost(Display* /*display*/) {
  // Every connection breaks at once: the first thread to get here ends the
  // process, and the others wait for that.
  static std::atomic<bool> ending{false};
  if (ending.exchange(true)) {
    for (;;) pause();
  }
  std::fprintf(stderr, "[sorvane] the connection to the display is lost; the café ends\n");
  std::lock_guard lock(display_owner->quit_mu);
  end_now_locked(display_owner);
  return 0;
}

// The record clock_gettime fills, named through the function itself.
template <class F>
struct FilledBy;
template <class R, class Id, class T>
struct FilledBy<R (*)(Id, T*) noexcept> {
  using type = T;
};
using ClockReading = FilledBy<decltype(&clock_gettime)>::type;

int64_t clock_ms(clockid_t id) {
  ClockReading now{};
  clock_gettime(id, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

void post_to_main(std::function<void()> fn) {
  auto* boxed = new std::function<void()>(std::move(fn));
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(
      source,
      [](gpointer data) -> gboolean {
        auto* f = static_cast<std::function<void()>*>(data);
        try {
          (*f)();
        } catch (const std::exception& e) {
          std::fprintf(stderr, "[sorvane] main-thread task failed: %s\n", e.what());
        }
        return G_SOURCE_REMOVE;
      },
      boxed, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
  g_source_attach(source, nullptr);
  g_source_unref(source);
}

void end_now_locked(LinuxShell::Impl* impl) {
  if (impl->handlers_ready && impl->handlers.end_at_once) {
    guarded("end", [&] { impl->handlers.end_at_once(); });
  }
  impl->self->exit(0);
}

void watch_quit_signals(LinuxShell::Impl* impl) {
  // Blocked in this thread before any other exists, so every later thread
  // and child inherits the mask; only the "signals" thread takes them.
  sigset_t set = quit_signals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    std::fprintf(stderr, "[sorvane] cannot watch the quit signals: %s\n", std::strerror(errno));
    return;
  }
  signal_pipe_write = fds[1];
  struct sigaction action {};
  action.sa_handler = on_quit_signal;
  action.sa_flags = SA_RESTART;
  sigfillset(&action.sa_mask);
  for (int number : {SIGINT, SIGTERM, SIGHUP}) sigaction(number, &action, nullptr);
  std::thread([impl, read_end = fds[0]] {
    pthread_setname_np(pthread_self(), "signals");
    sigset_t signals = quit_signals();
    pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
    unsigned char number = 0;
    for (;;) {
      ssize_t n = ::read(read_end, &number, 1);
      if (n == 1) route_quit(impl);
      if (n < 0 && errno != EINTR) return;
    }
  }).detach();
}

void with_quit_signals(const std::function<void()>& fn) {
  // The handler stays ours while fn runs: a quit signal this thread takes
  // goes the usual way.
  std::thread([&fn] {
    sigset_t set = quit_signals();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    fn();
  }).join();
}

void handlers_in(LinuxShell::Impl* impl) {
  std::lock_guard lock(impl->quit_mu);
  impl->handlers_ready = true;
  if (impl->quit_waiting) end_now_locked(impl);
}

void watch_display_loss(LinuxShell::Impl* impl) {
  display_owner = impl;
  XSetIOErrorHandler(on_display_lost);
}

int LinuxShell::run() {
  g_idle_add(
      [](gpointer data) -> gboolean {
        auto* impl = impl_of(data);
        // The page starts loading first, so its web process starts and the page
        // loads while the set-up below builds the tray and starts the host's
        // threads (on a busy machine, or one whose session bus starts on
        // demand, that takes seconds). Nothing the page asks is answered before
        // the set-up: its messages wait on this loop, which this callback holds.
        std::string uri = std::string(kPageOrigin) + "/" + impl->context.window.page;
        webkit_web_view_load_uri(impl->view, uri.c_str());
        Status ready;
        try {
          if (impl->handlers.setup) ready = impl->handlers.setup();
        } catch (const std::exception& e) {
          // A host thread that could not start: fatal, with its starter's text.
          std::fprintf(stderr, "%s\n", e.what());
          impl->self->exit(101);
        }
        if (!ready) {
          std::fprintf(stderr, "Failed to setup app: error encountered during setup hook: %s\n", ready.error().c_str());
          impl->self->exit(101);
        }
        std::lock_guard lock(impl->quit_mu);
        impl->serving = true;
        return G_SOURCE_REMOVE;
      },
      impl_.get());
  gtk_main();
  exit(0);
}

void LinuxShell::run_on_main(const std::function<void()>& fn) {
  if (impl_->on_main()) {
    fn();
    return;
  }
  std::mutex mu;
  std::condition_variable cv;
  bool done = false;
  std::exception_ptr error;
  post_to_main([&] {
    try {
      fn();
    } catch (...) {
      error = std::current_exception();
    }
    std::lock_guard lock(mu);
    done = true;
    cv.notify_one();
  });
  std::unique_lock lock(mu);
  cv.wait(lock, [&] { return done; });
  if (error) std::rethrow_exception(error);
}

void LinuxShell::spawn_task(std::function<void()> task) {
  std::thread([task = std::move(task)] {
    try {
      task();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "[sorvane] task failed: %s\n", e.what());
    } catch (...) {
      std::fprintf(stderr, "[sorvane] task failed\n");
    }
  }).detach();
}

void LinuxShell::exit(int code) {
  // Saves are already on disk (written and synced before they are
  // answered); nothing else needs the process's destructors, which would
  // race the threads still running. A session manager ending the session
  // hears that the café is done.
  if (SessionEndWatch* watch = impl_->session_end.load()) watch->let_go();
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(code);
}

Status LinuxShell::release_instance_lock() {
  Status result;
  run_on_main([this, &result] {
    Impl& m = *impl_;
    m.guard.reset();  // ends its knock thread, closes the lock and removes the knock socket
    if (m.guard_dir.empty()) return;
    auto channel = TakeOverChannel::open(m.guard_dir, m.context.identifier);
    if (!channel) {
      result = fail(channel.error());
    } else {
      m.take_over_channel = std::move(*channel);
    }
  });
  return result;
}

Result<int> LinuxShell::start_detached_impl(const std::string& path, const std::string& take_over_token) {
  posix_spawnattr_t attr;
  posix_spawn_file_actions_t actions;
  posix_spawnattr_init(&attr);
  posix_spawn_file_actions_init(&actions);
  // Its own session: a signal to our group or the end of our terminal is
  // not its end. The quit signals we keep blocked are its own again.
  sigset_t none, defaults = quit_signals();
  sigemptyset(&none);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  int ticket = -1;
  if (!take_over_token.empty()) {
    auto pipe = take_over_ticket_pipe(take_over_token);
    if (!pipe) {
      posix_spawn_file_actions_destroy(&actions);
      posix_spawnattr_destroy(&attr);
      return fail(pipe.error());
    }
    ticket = *pipe;
    posix_spawn_file_actions_adddup2(&actions, ticket, kTakeOverFd);
  }
  posix_spawn_file_actions_addclosefrom_np(&actions, ticket < 0 ? kTakeOverFd : kTakeOverFd + 1);
  char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
  // Our environment without any take-over variable, naming the ticket's
  // descriptor when there is one.
  std::vector<char*> env;
  std::string fd_entry = std::string(kTakeOverFdVariable) + "=" + std::to_string(kTakeOverFd);
  for (char** e = environ; *e; ++e) {
    std::string_view entry(*e);
    if (entry.starts_with(std::string(kTakeOverFdVariable) + "=") ||
        entry.starts_with(std::string(kEarlierTakeOverVariable) + "=")) {
      continue;
    }
    env.push_back(*e);
  }
  if (ticket >= 0) env.push_back(fd_entry.data());
  env.push_back(nullptr);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, path.c_str(), &actions, &attr, argv, env.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (ticket >= 0) close(ticket);
  if (rc != 0) return fail(std::strerror(rc));
  return static_cast<int>(pid);
}

Status LinuxShell::await_successor(int pid, const std::string& token, int64_t timeout_ms) {
  // The successor is our child until we end. It has taken over once it
  // announces so on the take-over channel, from its own process and with the
  // token we gave it: a second launch that took the lock meanwhile, or any
  // other process, does not count.
  constexpr int kStepMs = 20;
  constexpr int64_t kSettleMs = 3000;
  TakeOverChannel* channel = impl_->take_over_channel.get();
  int64_t start = monotonic_ms();
  for (;;) {
    int status = 0;
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return fail(describe_exit(status));
    if (done < 0) return fail(std::string("cannot watch the new program: ") + std::strerror(errno));
    // Without a lock folder there is no channel: running long enough must do.
    if (channel ? channel->take_announcement(pid, token, kStepMs) : monotonic_ms() - start >= kSettleMs) return {};
    if (monotonic_ms() - start >= timeout_ms) {
      // Stopped before anything on disk changes back, so it cannot finish
      // the install behind our back.
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return fail("it did not take over within " + std::to_string(timeout_ms / 1000) + " s and was stopped");
    }
    if (!channel) sleep_ms(kStepMs);
  }
}

int64_t LinuxShell::monotonic_ms() { return clock_ms(CLOCK_MONOTONIC); }
int64_t LinuxShell::boottime_ms() { return clock_ms(CLOCK_BOOTTIME); }
int64_t LinuxShell::wall_ms() { return clock_ms(CLOCK_REALTIME); }
void LinuxShell::sleep_ms(int64_t ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace sorvane
