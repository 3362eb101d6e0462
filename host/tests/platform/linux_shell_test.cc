// The Linux shell's process calls that need no display.
#include <gio/gio.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

#include "platform/linux/linux_shell.h"

namespace sorvane {
namespace {

TEST(LinuxShell, RunOnMainMarshalsToTheConstructingThreadAndWaits) {
  LinuxShell shell(LinuxShellOptions{});
  std::thread::id main_id = std::this_thread::get_id();
  std::thread::id ran_on;
  std::atomic<bool> returned{false};
  int value = 0;
  std::thread worker([&] {
    shell.run_on_main([&] {
      ran_on = std::this_thread::get_id();
      value = 42;
    });
    returned = true;
  });
  for (int i = 0; i < 500 && !returned; ++i) {
    g_main_context_iteration(nullptr, FALSE);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  worker.join();
  EXPECT_EQ(ran_on, main_id);
  EXPECT_EQ(value, 42);

  // On the main thread itself it runs at once.
  bool inline_ran = false;
  shell.run_on_main([&] { inline_ran = true; });
  EXPECT_TRUE(inline_ran);
}

TEST(LinuxShell, ATaskThatThrowsEndsWithOneLine) {
  LinuxShell shell(LinuxShellOptions{});
  std::atomic<bool> after{false};
  ::testing::internal::CaptureStderr();
  shell.spawn_task([] { throw std::runtime_error("download broke"); });
  shell.spawn_task([&] { after = true; });
  for (int i = 0; i < 500 && !after; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(after);
  EXPECT_EQ(err, "[sorvane] task failed: download broke\n");
}

TEST(LinuxShell, ClocksAndExecutable) {
  LinuxShell shell(LinuxShellOptions{});
  int64_t mono = shell.monotonic_ms();
  EXPECT_GE(shell.boottime_ms(), mono);
  EXPECT_NEAR(static_cast<double>(shell.wall_ms()), static_cast<double>(std::time(nullptr)) * 1000, 2000);
  EXPECT_GE(shell.monotonic_ms(), mono);
  auto exe = shell.executable_path();
  ASSERT_TRUE(exe);
  EXPECT_THAT(*exe, ::testing::EndsWith("/linux_tests"));
}

TEST(LinuxShell, ALinkNothingCanOpenIsAnError) {
  LinuxShell shell(LinuxShellOptions{});
  auto opened = shell.open_url("sorvane-nothing-opens-this:x");
  ASSERT_FALSE(opened);
  EXPECT_FALSE(opened.error().empty());
}

}  // namespace
}  // namespace sorvane
