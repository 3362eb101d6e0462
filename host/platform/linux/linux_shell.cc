#include "platform/linux/linux_shell.h"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <glib-unix.h>
#include <unistd.h>

// Xlib defines Status as a macro; ours is a type.
#undef Status

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/linux/linux_shell_impl.h"
#include "platform/linux/x11_queries.h"
#include "platform/linux/xdg_paths.h"

namespace sorvane {
LinuxShell::LinuxShell(LinuxShellOptions options) : impl_(std::make_unique<Impl>()) {
  impl_->self = this;
  impl_->options = std::move(options);
  impl_->main_thread = std::this_thread::get_id();
  // The polling threads open X connections of their own.
  XInitThreads();
  // Before any thread exists, so every later thread and child inherits the
  // mask; a quit signal from here on ends the process cleanly.
  watch_quit_signals(impl_.get());
  // Ours alone: no program we start (the page's processes, a browser, the
  // next update) may present it. When the program that started us has
  // ended already (we are some other process's child now), nobody waits
  // for us: this is a plain start, which drops the install it began.
  if (auto ticket = read_take_over_ticket(); ticket && ticket->starter_pid == static_cast<int>(getppid())) {
    impl_->take_over_token = ticket->token;
    impl_->take_over_parent = ticket->starter_pid;
  }
}

LinuxShell::~LinuxShell() = default;

Status LinuxShell::build(const AppContext& context, ShellHandlers handlers) {
  Impl& m = *impl_;
  m.context = context;
  m.handlers = std::move(handlers);
  handlers_in(&m);

  std::string guard_dir = xdg_runtime_dir();
  if (guard_dir.empty()) {
    if (auto dir = xdg_data_dir(context.identifier); dir) guard_dir = *dir;
  }
  // Without any folder for the lock the set-up hook fails right after.
  m.guard_dir = guard_dir;
  if (!guard_dir.empty()) {
    auto guard = acquire_instance(guard_dir, context.identifier, m.options.on_silent_instance);
    if (!guard) {
      std::fprintf(stderr, "[sorvane] single-instance guard unavailable: %s\n", guard.error().c_str());
    } else if (!*guard) {
      exit(0);  // the running café has been told to show itself
    } else {
      m.guard = std::move(*guard);
      // What we waited for may have changed what this start runs.
      if (m.guard->waited_for_holder() && m.options.on_holder_gone) m.options.on_holder_gone();
      if (auto answering = m.answer_knocks(); !answering) return answering;
    }
  }

  g_set_prgname(context.identifier.c_str());
  g_set_application_name(context.product_name.c_str());
  gdk_set_allowed_backends("x11");
  if (!gtk_init_check(nullptr, nullptr)) return fail("cannot open the X display");
  watch_display_loss(&m);
  x11::set_display_name(gdk_display_get_name(gdk_display_get_default()));
  CallLanes lanes{[&m](std::function<void()> task) { m.call_worker.post(std::move(task)); }, post_to_main,
                  m.handlers.off_main};
  m.page_calls = std::make_unique<PageCalls>(m.context.window.label, m.handlers.invoke,
                                             shell_grant(m.context.capability), std::move(lanes));
  m.build_web_view();
  if (auto built = m.build_window(); !built) return built;
  m.window_built.store(true);
  // A session manager or logind, when there is one, warns before the
  // session or the machine ends: that is a quit. Started once WebKit has
  // set up its types: the watch connects on a GIO worker thread.
  m.session_end_owner = std::make_unique<SessionEndWatch>(SessionEndNames{m.context.identifier, m.context.product_name},
                                                          [&m] { route_quit(&m); });
  m.session_end.store(m.session_end_owner.get());

  return {};
}

Status LinuxShell::take_instance_lock() {
  Status result;
  run_on_main([&] {
    Impl& m = *impl_;
    m.take_over_channel.reset();
    if (m.guard || m.guard_dir.empty()) return;  // held already, or there never was a lock to hold
    auto guard = acquire_instance(m.guard_dir, m.context.identifier);
    if (!guard) {
      result = fail(guard.error());
    } else if (!*guard) {
      result = fail("another instance of " + m.context.product_name + " holds the lock");
    } else {
      m.guard = std::move(*guard);
      result = m.answer_knocks();
    }
  });
  return result;
}

bool LinuxShell::taking_over() { return !impl_->take_over_token.empty(); }

Shell::TakeOverAnswer LinuxShell::announce_take_over() {
  Impl& m = *impl_;
  if (m.take_over_token.empty() || m.guard_dir.empty()) return TakeOverAnswer::kGone;
  switch (sorvane::announce_take_over(m.guard_dir, m.context.identifier, m.take_over_token, m.take_over_parent)) {
    case Announcement::kAcknowledged:
      return TakeOverAnswer::kAcknowledged;
    case Announcement::kRefused:
      return TakeOverAnswer::kRefused;
    default:
      return TakeOverAnswer::kGone;
  }
}

bool LinuxShell::has_window(std::string_view label) {
  return impl_->window_built.load() && label == impl_->context.window.label;
}

// --- OS ---

Result<uint64_t> LinuxShell::idle_ms() { return x11::idle_ms(); }

uint32_t LinuxShell::window_xid() const { return impl_->xid.load(); }

std::optional<ForegroundWindow> LinuxShell::foreground_window() { return x11::foreground(impl_->xid.load()); }

Status LinuxShell::open_url(std::string_view url) {
  Status result;
  std::string address(url);
  with_quit_signals([&] {
    GError* error = nullptr;
    // The address goes to the default handler as it is; no shell ever sees it.
    if (!g_app_info_launch_default_for_uri(address.c_str(), nullptr, &error)) {
      result = fail(error ? error->message : "cannot open the link");
      if (error) g_error_free(error);
    }
  });
  return result;
}

Result<std::string> LinuxShell::data_dir() { return xdg_data_dir(impl_->context.identifier); }

Result<std::string> LinuxShell::autostart_dir() { return xdg_autostart_dir(); }

Result<std::string> LinuxShell::pictures_dir() { return xdg_pictures_dir(posix_files()); }

Result<std::string> LinuxShell::downloads_dir() { return xdg_download_dir(posix_files()); }

Result<std::string> LinuxShell::executable_path() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
  if (n < 0) return fail(std::string("cannot read /proc/self/exe: ") + std::strerror(errno));
  return std::string(buf, static_cast<size_t>(n));
}

}  // namespace sorvane
