// One running instance per user: a lock file held for the life of the
// process, and a Unix socket beside it on which later launches knock. No
// session bus is needed.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "platform/instance_knock.h"
#include "platform/linux/linux_processes.h"
#include "platform/result.h"

namespace sorvane {

class InstanceGuard {
 public:
  ~InstanceGuard();
  // The listening socket, for tests that hold it unanswered.
  int listen_fd() const { return listen_fd_; }
  // Answers every later launch's knock, from a thread of its own until the
  // guard goes, with what answer() says this instance is. Once only.
  Status answer_knocks(std::function<KnockAnswer()> answer);
  // Whether the lock was held by another instance when this start came,
  // which this one then waited for to let go.
  bool waited_for_holder() const { return waited_; }

 private:
  friend Result<std::unique_ptr<InstanceGuard>> acquire_instance(const std::string&, std::string_view,
                                                                 const std::function<bool()>&, Processes&);
  bool answer_one(const std::function<KnockAnswer()>& answer);
  int lock_fd_ = -1;
  int listen_fd_ = -1;
  std::string socket_path_;
  bool waited_ = false;
  int stop_fd_[2] = {-1, -1};
  std::thread answering_;
};

// Takes the lock "<identifier>.lock" in dir (created when missing). Null
// guard: another instance holds it and this process should end with 0: it
// showed itself for this launch, or neither showed itself nor let go in
// time (said on standard error). A holder that starts or is busy is asked
// again until it shows itself; one that is ending is waited for until it
// lets go. One that is hung or stopped (it answers so, or not at all) may
// be stopped by on_silent_holder (true when it was), then waited for. The
// waits run on os's clock.
Result<std::unique_ptr<InstanceGuard>> acquire_instance(const std::string& dir, std::string_view identifier,
                                                        const std::function<bool()>& on_silent_holder = {},
                                                        Processes& os = linux_processes());

// Whether an instance holds the lock in dir and listens for knocks: its
// socket is there. Asks nothing of it (no knock).
bool instance_socket_present(const std::string& dir, std::string_view identifier);

// A program started to take over gets a ticket on an inherited pipe: the
// token it announces itself with, and the process id of the program that
// started it (which it must not take its adopter for once that one ended).
// The environment names only the pipe's descriptor; the token never enters
// it, where /proc/<pid>/environ would show it for the program's life.
inline constexpr char kTakeOverFdVariable[] = "SORVANE_TAKE_OVER_FD";
inline constexpr int kTakeOverFd = 3;
// Where an earlier release puts the token itself when it installs us.
inline constexpr char kEarlierTakeOverVariable[] = "SORVANE_TAKE_OVER";
struct TakeOverTicket {
  std::string token;
  int starter_pid = 0;
};
// The read end (close-on-exec) of a pipe that holds the ticket for the
// program this process starts next, to be handed to it as kTakeOverFd.
Result<int> take_over_ticket_pipe(std::string_view token);
// Reads the ticket of a program started to take over and closes its pipe;
// both variables leave the environment. None for a plain start.
std::optional<TakeOverTicket> read_take_over_ticket();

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
// parent_pid with token, has taken over. Gone: parent_pid is no longer our
// parent (it ended).
enum class Announcement { kAcknowledged, kGone, kRefused };
Announcement announce_take_over(const std::string& dir, std::string_view identifier, std::string_view token,
                                int parent_pid);

}  // namespace sorvane
