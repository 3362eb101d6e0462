#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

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

TEST_F(GuardTest, FirstTakesTheLockAndHearsTheSecond) {
  auto first = acquire_instance(dir(), "app.sorvane.cafe");
  ASSERT_TRUE(first);
  ASSERT_TRUE(*first);
  EXPECT_FALSE((*first)->take_knock());  // nobody knocked yet
  // The second launch knocks and waits for the answer; answer it meanwhile.
  std::thread answer([&] {
    for (int i = 0; i < 200 && !(*first)->take_knock(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  });
  auto second = acquire_instance(dir(), "app.sorvane.cafe");
  answer.join();
  ASSERT_TRUE(second);
  EXPECT_FALSE(*second);  // not the one instance: end with 0
  EXPECT_EQ(std::filesystem::status(dir()).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
}

// A holder that takes the knock into its queue but never answers: ending
// (its threads still closing) it lets go, and the start goes on; hung, the
// start ends rather than wait for it.
TEST_F(GuardTest, ASilentHolderIsWaitedForOnlyUntilItLetsGo) {
  auto ending = acquire_instance(dir(), "app.sorvane.cafe");
  ASSERT_TRUE(ending && *ending);
  std::thread let_go([&] {
    // Once the knock waits in its queue, untaken.
    pollfd knocked{(*ending)->listen_fd(), POLLIN, 0};
    ::poll(&knocked, 1, 10'000);
    ending->reset();
  });
  bool asked = false;
  auto after = acquire_instance(dir(), "app.sorvane.cafe", [&] { return asked = true, false; });
  let_go.join();
  EXPECT_TRUE(asked);
  ASSERT_TRUE(after);
  EXPECT_TRUE(*after);

  auto again = acquire_instance(dir(), "app.sorvane.cafe");
  ASSERT_TRUE(again);
  EXPECT_FALSE(*again);  // the hung holder keeps its lock; this start ends
}

// A holder quitting: its socket is gone a moment before its lock.
TEST_F(GuardTest, AHolderThatNoLongerListensIsWaitedForUntilItLetsGo) {
  std::filesystem::create_directories(dir());
  int quitting = ::open((dir() + "/app.sorvane.cafe.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_EQ(::flock(quitting, LOCK_EX), 0);
  std::thread let_go([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));  // past the knock's own retries
    ::close(quitting);
  });
  auto after = acquire_instance(dir(), "app.sorvane.cafe");
  let_go.join();
  ASSERT_TRUE(after);
  EXPECT_TRUE(*after);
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
