#include <gmock/gmock.h>

#include "updater/updater_flow.h"
#include "updater_fixture.h"

namespace sorvane {
namespace {

using testing::UpdaterFixture;

// Sets the wall clock back one hour during the first sleep.
class ClockSetBack : public FakeShell {
 public:
  void sleep_ms(int64_t ms) override {
    FakeShell::sleep_ms(ms);
    if (sleeps.size() == 1) wall_now -= 3'600'000;
  }
};

TEST(UpdateThread, WaitsFourHoursOfWallClockInFiveMinuteSteps) {
  FakeShell shell;
  wait_for_next_check(shell);
  EXPECT_EQ(shell.sleeps, std::vector<int64_t>(48, kWaitStepMs));

  ClockSetBack back;
  wait_for_next_check(back);
  EXPECT_EQ(back.sleeps.size(), 60u);  // five hours after the last check
}

using UpdateTurnTest = UpdaterFixture;

TEST_F(UpdateTurnTest, AWaitingUpdateSkipsTheCheck) {
  download_0_1_28();
  size_t before = shell.emitted.size();
  feed.route("/feed", Json{{"status", 204}});
  update_turn(app);
  EXPECT_EQ(shell.emitted.size(), before);

  // Once it was taken (and the install failed), the next turn checks again.
  shell.failures["executable_path"] = "gone";
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(apply_pending_update(app, true));
  shell.run_tasks();
  ::testing::internal::GetCapturedStderr();
  update_turn(app);
  EXPECT_EQ(statuses().back(), R"({"state":"upToDate","current":"0.1.27"})");
}

}  // namespace
}  // namespace sorvane
