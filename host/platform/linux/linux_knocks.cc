// Answering later launches: from the guard's own thread, from the moment
// the lock is held, with what this café is. Only the show itself runs on
// the main loop, whose heartbeat tells a café that is busy from one that
// hangs.
#include <glib.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/linux/linux_shell_impl.h"

namespace sorvane {
namespace {

// What the main loop made of one launch's show, for the knock thread.
struct ShowOutcome {
  std::mutex mu;
  std::condition_variable cv;
  std::optional<bool> shown;
  void set(bool value) {
    std::lock_guard lock(mu);
    shown = value;
    cv.notify_all();
  }
  std::optional<bool> wait(int64_t ms) {
    std::unique_lock lock(mu);
    cv.wait_for(lock, std::chrono::milliseconds(ms), [this] { return shown.has_value(); });
    return shown;
  }
};

// On the main loop: the café shows itself for a launch (false while it quits).
bool show_for_launch(LinuxShell::Impl* impl) {
  bool shown = true;
  if (impl->handlers.second_instance) guarded("second launch", [&] { shown = impl->handlers.second_instance(); });
  return shown;
}

bool ending(LinuxShell::Impl* impl) { return impl->handlers.ending && impl->handlers.ending(); }

KnockAnswer answer_launch(LinuxShell::Impl* impl) {
  const MainLoopPulse& pulse = *impl->pulse;
  if (auto early = answer_before_show(pulse, impl->self->monotonic_ms(), ending(impl))) return *early;
  if (!pulse.started()) {
    // Shown once the loop turns (set-up shows it if it is not done by then).
    if (!impl->show_waiting.exchange(true)) {
      post_to_main([impl] {
        impl->show_waiting.store(false);
        show_for_launch(impl);
      });
    }
    return KnockAnswer::kStarting;
  }
  auto outcome = std::make_shared<ShowOutcome>();
  show_then_tell(
      post_to_main, [impl] { return show_for_launch(impl); }, [outcome](bool shown) { outcome->set(shown); });
  const std::optional<bool> shown = outcome->wait(kShowWaitMs);
  return answer_after_show(pulse, impl->self->monotonic_ms(), shown, ending(impl));
}

gboolean on_pulse(gpointer data) {
  auto* impl = impl_of(data);
  impl->pulse->beat(impl->self->monotonic_ms());
  return G_SOURCE_CONTINUE;
}

}  // namespace

Status LinuxShell::Impl::answer_knocks() {
  if (!pulse) {
    pulse = std::make_unique<MainLoopPulse>(self->monotonic_ms());
    g_timeout_add(kPulseEveryMs, on_pulse, this);
  }
  return guard->answer_knocks([this] { return answer_launch(this); });
}

}  // namespace sorvane
