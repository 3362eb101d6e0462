// One running instance per user: a lock file held for the life of the
// process, and a Unix socket beside it on which later launches knock. No
// session bus is needed.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace sorvane {

class InstanceGuard {
 public:
  ~InstanceGuard();
  // The listening socket (non-blocking) to watch for knocks.
  int listen_fd() const { return listen_fd_; }
  // Takes one pending knock: true when a later launch announced itself (it
  // is answered and closed); false when nothing usable was waiting.
  bool take_knock();

 private:
  friend Result<std::unique_ptr<InstanceGuard>> acquire_instance(const std::string&, std::string_view);
  int lock_fd_ = -1;
  int listen_fd_ = -1;
  std::string socket_path_;
};

// Takes the lock "<identifier>.lock" in dir (created when missing). Null
// guard: another instance holds it; it has been told of this launch (or
// could not be reached within a few seconds, which the error-free null also
// covers) and this process should end with 0.
Result<std::unique_ptr<InstanceGuard>> acquire_instance(const std::string& dir, std::string_view identifier);

// Whether an instance holds the lock in dir and listens for knocks: its
// socket is there. Asks nothing of it (no knock).
bool instance_socket_present(const std::string& dir, std::string_view identifier);

// The environment variable that carries a take-over token to a program
// started to take over.
inline constexpr char kTakeOverVariable[] = "SORVANE_TAKE_OVER";

// Where a program started to take over announces itself once it has proved
// itself: the socket "<identifier>.takeover.sock" in the lock folder, opened
// by the program that let go of the lock, for as long as it waits.
class TakeOverChannel {
 public:
  static Result<std::unique_ptr<TakeOverChannel>> open(const std::string& dir, std::string_view identifier);
  ~TakeOverChannel();
  // Waits up to wait_ms for one announcement; true when it came from the
  // process pid (as the system tells) with this token, and was acknowledged.
  // Anything else is closed unanswered.
  bool take_announcement(int pid, std::string_view token, int wait_ms);

 private:
  TakeOverChannel() = default;
  int fd_ = -1;
  std::string path_;
};

// Announces over the channel in dir that this process, started by
// parent_pid with token, has taken over.
enum class Announcement { kAcknowledged, kGone, kRefused };
Announcement announce_take_over(const std::string& dir, std::string_view identifier, std::string_view token,
                                int parent_pid);

}  // namespace sorvane
