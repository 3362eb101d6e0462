#include <gmock/gmock.h>

#include <stdexcept>

#include "updater/updater_flow.h"
#include "updater_fixture.h"

namespace sorvane {
namespace {

using ::testing::ElementsAre;
using testing::UpdaterFixture;

using testing::status_text;

const std::string kChecking = status_text("checking");
const std::string kUpToDate = status_text("upToDate");

class UpdateThreadTest : public UpdaterFixture {
 protected:
  UpdateThreadTest() { feed.route("/feed", Json{{"status", 204}}); }

  // Starts the updater with a thread starter that keeps the pass for the test.
  void start(UpdaterConfig config) {
    start_updater(app, std::move(config), [this](const char* name, const char* error, std::function<bool()> pass) {
      started.push_back(std::string(name) + " / " + error);
      this->pass = std::move(pass);
    });
  }
  // Runs passes until a check has published, or gives up; the sleeps it took.
  std::vector<int64_t> passes_until_checked() {
    shell.sleeps.clear();
    size_t before = statuses().size();
    for (int i = 0; i < 100 && statuses().size() == before; ++i) EXPECT_TRUE(pass());
    return shell.sleeps;
  }

  std::vector<std::string> started;
  std::function<bool()> pass;
};

TEST_F(UpdateThreadTest, ChecksTenSecondsAfterStartThenEveryFourHoursOfWallClock) {
  start(feed.config());
  EXPECT_THAT(started, ElementsAre("updater / failed to spawn thread"));
  EXPECT_THAT(passes_until_checked(), ElementsAre(kFirstWaitMs));
  EXPECT_THAT(statuses(), ElementsAre(kChecking, kUpToDate));
  EXPECT_EQ(passes_until_checked(), std::vector<int64_t>(48, kWaitStepMs));
}

TEST_F(UpdateThreadTest, SkippingTheFirstWaitChecksAtOnce) {
  UpdaterConfig config = feed.config();
  config.skip_first_wait = true;
  start(config);
  EXPECT_TRUE(pass());
  EXPECT_TRUE(shell.sleeps.empty());
  EXPECT_THAT(statuses(), ElementsAre(kChecking, kUpToDate));
}

TEST_F(UpdateThreadTest, TheThreadEndsAtItsNextPassOnceTheCafeQuits) {
  start(feed.config());
  EXPECT_TRUE(pass());  // the first wait
  app.state().quitting = true;
  EXPECT_FALSE(pass());
  EXPECT_THAT(shell.sleeps, ElementsAre(kFirstWaitMs));
  EXPECT_TRUE(statuses().empty());  // no check after quitting
}

TEST_F(UpdateThreadTest, AClockSetBackWaitsUntilFourHoursAfterTheCheck) {
  UpdaterConfig config = feed.config();
  config.skip_first_wait = true;
  start(config);
  ASSERT_TRUE(pass());  // the first check
  ASSERT_TRUE(pass());  // one step of the wait
  shell.wall_now -= 3'600'000;
  EXPECT_EQ(passes_until_checked().size(), 60u - 1);  // five hours after the check
}

TEST_F(UpdateThreadTest, WithoutPeriodicChecksNoThreadStartsButTheCommandsWork) {
  UpdaterConfig config = feed.config();
  config.periodic_checks = false;
  start(config);
  EXPECT_TRUE(started.empty());
  EXPECT_EQ(invoke("update_status"), status_text("idle"));
  EXPECT_EQ(invoke("check_update"), kUpToDate);
}

TEST_F(UpdateThreadTest, AThreadThatCannotStartIsFatalAndTheStateStays) {
  auto refuse = [](const char*, const char* error, const std::function<bool()>&) {
    // What start_polling_thread throws when the system has no thread to give.
    throw std::runtime_error(std::string(error) + ": Resource temporarily unavailable");
  };
  try {
    start_updater(app, feed.config(), refuse);
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "failed to spawn thread: Resource temporarily unavailable");
  }
  EXPECT_EQ(invoke("update_status"), status_text("idle"));
}

// The environment's three switches count when present, whatever their value.
TEST(UpdaterSwitches, TheEnvironmentTurnsThemOnByBeingPresent) {
  const char* names[] = {"SORVANE_NO_UPDATE", "SORVANE_UPDATE_NOW", "SORVANE_UPDATE_AUTOINSTALL"};
  struct Row {
    const char* name;
    const char* value;  // null: absent
    bool periodic, skip_first_wait, autoinstall;
  } rows[] = {
      {"none", nullptr, true, false, false},
      {"SORVANE_NO_UPDATE", "", false, false, false},
      {"SORVANE_NO_UPDATE", "0", false, false, false},
      {"SORVANE_UPDATE_NOW", "", true, true, false},
      {"SORVANE_UPDATE_AUTOINSTALL", "", true, false, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.name) + "=" + (row.value ? row.value : "(absent)"));
    for (const char* n : names) unsetenv(n);
    if (row.value) setenv(row.name, row.value, 1);
    UpdaterConfig config = product_updater_config();
    EXPECT_EQ(config.periodic_checks, row.periodic);
    EXPECT_EQ(config.skip_first_wait, row.skip_first_wait);
    EXPECT_EQ(UpdateClient(config).autoinstall(), row.autoinstall);
  }
  // Autoinstall is read as a download finishes, not at start.
  UpdaterConfig config = product_updater_config();
  setenv("SORVANE_UPDATE_AUTOINSTALL", "", 1);
  EXPECT_TRUE(UpdateClient(config).autoinstall());
  for (const char* n : names) unsetenv(n);
}

using UpdateTurnTest = UpdaterFixture;

TEST_F(UpdateTurnTest, AWaitingUpdateSkipsTheCheck) {
  download_next();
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
  EXPECT_EQ(statuses().back(), kUpToDate);
}

}  // namespace
}  // namespace sorvane
