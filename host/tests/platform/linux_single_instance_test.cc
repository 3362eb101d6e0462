#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <thread>
#include <utility>
#include <vector>

#include "platform/instance_knock.h"
#include "platform/linux/linux_processes.h"
#include "platform/linux/single_instance.h"

namespace sorvane {
namespace {

class GuardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("sorvane-guard-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string dir() const { return (dir_ / "run").string(); }
  std::filesystem::path dir_;
};

// The real clock and sleeps, with the test's say on both: it hears each
// wait of the launch (a condition to act on, not a time), and can move the
// clock on past a limit.
class WatchedProcesses final : public Processes {
 public:
  std::function<void()> on_wait;
  int64_t skipped_ms = 0;

  std::vector<int> running(const std::string& path) override { return real().running(path); }
  bool runs_file(int pid, const std::string& path) override { return real().runs_file(pid, path); }
  int parent_of(int pid) override { return real().parent_of(pid); }
  bool ended(int pid) override { return real().ended(pid); }
  void kill(int pid) override { real().kill(pid); }
  int64_t monotonic_ms() override { return real().monotonic_ms() + skipped_ms; }
  void sleep_ms(int64_t ms) override {
    if (on_wait) on_wait();
    real().sleep_ms(ms);
  }

 private:
  static Processes& real() { return linux_processes(); }
};

// A launch against a holder that answers each knock as scripted (the last
// answer repeats): it ends once the café shows itself, waits while it
// starts, is busy or ends, and asks to stop it only when it says it hangs.
TEST_F(GuardTest, ALaunchDoesWhatTheHoldersAnswerCallsFor) {
  using A = KnockAnswer;
  struct Row {
    const char* name;
    std::vector<KnockAnswer> answers;
    int lets_go_after;  // knocks answered before the holder lets go; -1: never
    bool stop_lets_go;  // the stop ends the holder
    int64_t skip_ms;    // the clock moved on this far once the launch waits
    bool launch_ends;   // false: the launch takes the lock
    bool stop_asked;
    const char* said;
  } rows[] = {
      {"shown", {A::kShown}, -1, false, 0, true, false, ""},
      {"starting, then shown", {A::kStarting, A::kStarting, A::kShown}, -1, false, 0, true, false, ""},
      {"busy, then shown", {A::kBusy, A::kShown}, -1, false, 0, true, false, ""},
      {"ending, then gone", {A::kEnding}, 3, false, 0, false, false, ""},
      {"hung, and stopped", {A::kHung}, -1, true, 0, false, true, ""},
      {"starting past every limit",
       {A::kStarting},
       -1,
       false,
       kStartingWaitMs,
       true,
       false,
       "[sorvane] the running instance is still starting; this start ends\n"},
      {"ending but never gone",
       {A::kEnding},
       -1,
       false,
       kQuitWaitLimitMs + kLetGoMs,
       true,
       false,
       "[sorvane] the running instance is ending but keeps its lock; this start ends\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto holder = acquire_instance(dir(), "app.sorvane.cafe");
    ASSERT_TRUE(holder && *holder);
    std::atomic<int> knocks{0};
    ASSERT_TRUE((*holder)->answer_knocks([&] {
      size_t i = static_cast<size_t>(knocks.fetch_add(1));
      return row.answers[std::min(i, row.answers.size() - 1)];
    }));
    WatchedProcesses os;
    os.on_wait = [&] {
      if (row.lets_go_after >= 0 && knocks.load() >= row.lets_go_after) holder->reset();
      os.skipped_ms = row.skip_ms;
    };
    bool stop_asked = false;
    ::testing::internal::CaptureStderr();
    auto launch = acquire_instance(
        dir(), "app.sorvane.cafe",
        [&] {
          stop_asked = true;
          if (row.stop_lets_go) holder->reset();
          return row.stop_lets_go;
        },
        os);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), row.said);
    ASSERT_TRUE(launch);
    EXPECT_EQ(!*launch, row.launch_ends);
    if (*launch) EXPECT_TRUE((*launch)->waited_for_holder());
    EXPECT_EQ(stop_asked, row.stop_asked);
    const int asked = std::max<int>(static_cast<int>(row.answers.size()), row.lets_go_after);
    if (row.skip_ms == 0) EXPECT_GE(knocks.load(), asked);
  }
  EXPECT_EQ(std::filesystem::status(dir()).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
}

// A holder that takes the knock into its queue but never answers (it is
// stopped): the launch may stop it; one that then lets go leaves the lock
// to the launch, one that does not makes the launch end rather than wait.
TEST_F(GuardTest, ASilentHolderIsWaitedForOnlyUntilItLetsGo) {
  for (bool lets_go : {true, false}) {
    SCOPED_TRACE(lets_go ? "lets go" : "keeps its lock");
    auto silent = acquire_instance(dir(), "app.sorvane.cafe");
    ASSERT_TRUE(silent && *silent);
    WatchedProcesses os;
    bool asked = false;
    os.on_wait = [&] {
      if (!lets_go) os.skipped_ms = kQuitWaitLimitMs + kLetGoMs;
      // Once the launch has asked to stop it.
      if (lets_go && asked) silent->reset();
    };
    ::testing::internal::CaptureStderr();
    auto after = acquire_instance(
        dir(), "app.sorvane.cafe", [&] { return asked = true, false; }, os);
    std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(asked);
    ASSERT_TRUE(after);
    EXPECT_EQ(static_cast<bool>(*after), lets_go);
    EXPECT_EQ(said, lets_go ? "" : "[sorvane] the running instance does not answer; this start ends\n");
  }
}

// A holder quitting: its socket is gone a moment before its lock. The
// launch waits for the lock and takes it once the holder lets go.
TEST_F(GuardTest, AHolderThatNoLongerListensIsWaitedForUntilItLetsGo) {
  std::filesystem::create_directories(dir());
  int quitting = ::open((dir() + "/app.sorvane.cafe.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_EQ(::flock(quitting, LOCK_EX), 0);
  WatchedProcesses os;
  int waits = 0;
  // Lets go once the launch has found nobody listening twice and waits.
  os.on_wait = [&] {
    if (++waits == 2) ::close(quitting);
  };
  auto after = acquire_instance(dir(), "app.sorvane.cafe", {}, os);
  ASSERT_TRUE(after);
  ASSERT_TRUE(*after);
  EXPECT_TRUE((*after)->waited_for_holder());
  EXPECT_GE(waits, 2);
}

// A holder in its last instant: it hangs up on the knock without a word
// (its socket closes with the knock still queued, or it takes the knock
// and closes), a moment before its lock goes. It is going, not hung: the
// launch never asks to stop it, and takes the lock once it lets go.
TEST_F(GuardTest, AHolderThatHangsUpWithoutAWordIsWaitedForNotStopped) {
  for (bool takes_the_knock : {false, true}) {
    SCOPED_TRACE(takes_the_knock ? "takes the knock and closes" : "its socket closes with the knock queued");
    std::filesystem::create_directories(dir());
    const std::string base = dir() + "/app.sorvane.cafe";
    int lock = ::open((base + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    int listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, (base + ".sock").c_str(), sizeof(addr.sun_path) - 1);
    ::unlink(addr.sun_path);
    ASSERT_EQ(::bind(listening, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    ASSERT_EQ(::listen(listening, 8), 0);
    std::thread going([&] {
      pollfd knocked{listening, POLLIN, 0};
      ASSERT_EQ(::poll(&knocked, 1, 60'000), 1);
      if (takes_the_knock) ::close(::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC));
      ::close(listening);
    });
    WatchedProcesses os;
    os.on_wait = [&] {
      if (lock >= 0) ::close(std::exchange(lock, -1));  // its exit ends
    };
    bool stop_asked = false;
    ::testing::internal::CaptureStderr();
    auto launch = acquire_instance(
        dir(), "app.sorvane.cafe", [&] { return stop_asked = true, false; }, os);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    going.join();
    EXPECT_FALSE(stop_asked);
    ASSERT_TRUE(launch);
    ASSERT_TRUE(*launch);
    EXPECT_TRUE((*launch)->waited_for_holder());
    if (lock >= 0) ::close(lock);
  }
}

TEST_F(GuardTest, ALeftoverSocketOfADeadInstanceIsReplaced) {
  {
    auto first = acquire_instance(dir(), "app.sorvane.cafe");
    ASSERT_TRUE(first && *first);
  }
  std::filesystem::create_directories(dir());
  // A crashed instance leaves its socket file; the lock went with the process.
  int fd = ::open((dir() + "/app.sorvane.cafe.sock").c_str(), O_CREAT | O_WRONLY, 0600);
  ::close(fd);
  auto again = acquire_instance(dir(), "app.sorvane.cafe");
  ASSERT_TRUE(again);
  EXPECT_TRUE(*again);
}

TEST_F(GuardTest, TheSocketShowsWhileTheLockIsHeld) {
  EXPECT_FALSE(instance_socket_present(dir(), "app.sorvane.cafe"));
  {
    auto held = acquire_instance(dir(), "app.sorvane.cafe");
    ASSERT_TRUE(held && *held);
    EXPECT_TRUE(instance_socket_present(dir(), "app.sorvane.cafe"));
  }
  EXPECT_FALSE(instance_socket_present(dir(), "app.sorvane.cafe"));  // released
}

TEST_F(GuardTest, AFolderThatCannotBeMadeIsAnError) {
  std::filesystem::create_directories(dir_);
  int fd = ::open((dir_ / "file").c_str(), O_CREAT | O_WRONLY, 0600);
  ::close(fd);
  auto guard = acquire_instance((dir_ / "file" / "run").string(), "app.sorvane.cafe");
  EXPECT_FALSE(guard);
}

}  // namespace
}  // namespace sorvane
