/*
 * Checks the fake shell's own switches, which other tests can lean on: forced failures by call
 * name, and clocks that move only by sleeping.
 */
#include "platform/fake/fake_shell.h"

#include <gtest/gtest.h>

namespace sorvane {
namespace {

TEST(FakeShellTest, FailureSwitchReturnsTextAndLeavesStateAlone) {
  FakeShell shell;
  shell.failures["show"] = "window gone";
  auto s = shell.show_window();
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error(), "window gone");
  EXPECT_FALSE(shell.visible);
  // The failed call is still recorded.
  EXPECT_EQ(shell.calls, std::vector<std::string>{"show"});
}

TEST(FakeShellTest, SleepAdvancesEveryClock) {
  FakeShell shell;
  int64_t wall = shell.wall_ms();
  shell.sleep_ms(60);
  EXPECT_EQ(shell.monotonic_ms(), 60);
  EXPECT_EQ(shell.boottime_ms(), 60);
  EXPECT_EQ(shell.wall_ms(), wall + 60);
}

}  // namespace
}  // namespace sorvane
