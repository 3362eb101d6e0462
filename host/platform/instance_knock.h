// What a running instance answers a later launch that knocks, and what the
// launch makes of the answer. No OS here: times come in as numbers, so a
// test's clock drives every verdict.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace sorvane {

// The longest a quitting café waits for its page's last save before it
// ends; a launch that hears it is ending waits that long (and a little
// more, for its threads to close) for its lock.
inline constexpr int64_t kQuitWaitLimitMs = 10'000;
// How long a process that ended or was stopped may take to let go of its
// locks: its threads end one by one, and its files close with the last.
inline constexpr int64_t kLetGoMs = 5'000;

// How often the main loop beats, and how long it may go without a beat
// before the instance counts as hung: set-up and a large page message hold
// it for seconds on a busy machine, never this long.
inline constexpr int64_t kPulseEveryMs = 250;
inline constexpr int64_t kLoopHungMs = 20'000;
// How long an instance may take from its lock to its main loop's first
// beat (GTK, the web view, the window) before it counts as hung.
inline constexpr int64_t kStartHungMs = 60'000;
// How long the answering side waits for the main loop to show the café.
inline constexpr int64_t kShowWaitMs = 1'000;
// How long a launch waits for an answer at all: a stopped holder never
// gives one, while a live one answers within kShowWaitMs.
inline constexpr int64_t kAnswerWaitMs = 5'000;
// How long a launch keeps asking a holder that starts or is busy: past the
// point where that holder itself would say it is hung.
inline constexpr int64_t kStartingWaitMs = kStartHungMs + kLetGoMs;
// Between two questions to a holder that is not ready yet.
inline constexpr int64_t kAskAgainMs = 250;

// What the running instance says. kStarting: its main loop has not turned
// yet; kBusy: it turns but has not got to the show within kShowWaitMs;
// kShown: it showed itself and stays; kEnding: it quits; kHung: its main
// loop has not turned for too long.
enum class KnockAnswer { kStarting, kBusy, kShown, kEnding, kHung };

// The line on the socket, and back. Anything else reads as none.
std::string_view knock_answer_line(KnockAnswer answer);
std::optional<KnockAnswer> parse_knock_answer(std::string_view line);

// The main loop's heartbeat: it beats from a periodic source; any thread
// reads how long ago.
class MainLoopPulse {
 public:
  explicit MainLoopPulse(int64_t start_ms) : start_ms_(start_ms) {}
  void beat(int64_t now_ms) { last_beat_ms_.store(now_ms); }
  // Before the first beat: the instance starts. After it: hung when the
  // last beat is kLoopHungMs old. Before it, kStartHungMs after the start.
  bool started() const { return last_beat_ms_.load() >= 0; }
  bool hung(int64_t now_ms) const;

 private:
  const int64_t start_ms_;
  std::atomic<int64_t> last_beat_ms_{-1};
};

// The answer an instance gives without its main loop: ending, starting or
// hung. None when the main loop is alive and must be asked to show the café.
std::optional<KnockAnswer> answer_before_show(const MainLoopPulse& pulse, int64_t now_ms, bool ending);
// The answer once the main loop was asked: shown only by a café that
// showed itself and is not ending by then.
KnockAnswer answer_after_show(const MainLoopPulse& pulse, int64_t now_ms, std::optional<bool> shown, bool ending);

// On the running café's main loop (post_to_main queues a task behind those
// already there): shows the café for a launch, then tells what came of it
// one turn later. A quit signal that came with the launch is queued while
// the show runs and is taken before the telling, so a café that quits by
// then is known to be ending when the answer is made.
void show_then_tell(const std::function<void(std::function<void()>)>& post_to_main, std::function<bool()> show,
                    std::function<void(bool shown)> tell);

// What a launch heard when it knocked: an answer, nothing within
// kAnswerWaitMs (a stopped holder), or nobody listening (gone, or hung up
// without a word: going).
enum class Heard { kStarting, kBusy, kShown, kEnding, kHung, kSilent, kUnreachable };
Heard heard_from(std::optional<KnockAnswer> answer);

// What the launch does next, waited_ms after it first found the lock held.
// kStop: the holder is hung or silent; it may be stopped (once). kWait:
// wait a moment for the lock, then ask again. kEnd: the café shows itself;
// this launch ends. kGiveUp: the holder neither answers nor lets go.
enum class LaunchStep { kEnd, kStop, kWait, kGiveUp };
LaunchStep next_launch_step(Heard heard, int64_t waited_ms, bool stop_tried);

}  // namespace sorvane
