// The toast, the install thread and the tray's update actions.
#include <dirent.h>
#include <sys/stat.h>

#include <fstream>

#include <gmock/gmock.h>

#include "updater/updater_flow.h"
#include "updater_fixture.h"

namespace sorvane {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::UpdaterFixture;

constexpr char kPackage[] = "#!/bin/sh\necho 0.1.28\n";

class InstallTest : public UpdaterFixture {
 protected:
  InstallTest() {
    char tmpl[] = "/tmp/sorvane-exe-XXXXXX";
    exe_dir = mkdtemp(tmpl);
    shell.exe_path = exe_dir + "/sorvane";
    std::ofstream(shell.exe_path) << "old program";
    chmod(shell.exe_path.c_str(), 0751);
  }
  ~InstallTest() override { std::system(("rm -rf " + exe_dir).c_str()); }

  std::vector<std::string> files_in_exe_dir() const {
    std::vector<std::string> names;
    DIR* d = opendir(exe_dir.c_str());
    while (dirent* e = readdir(d)) {
      if (e->d_name[0] != '.' || (std::string(e->d_name) != "." && std::string(e->d_name) != "..")) {
        names.emplace_back(e->d_name);
      }
    }
    closedir(d);
    return names;
  }
  // The shell's process calls, in order.
  std::vector<std::string> process_calls() const {
    std::vector<std::string> out;
    for (const auto& c : shell.calls) {
      if (c == "release_instance_lock" || c == "start_detached" || c == "exit" || c == "hide") out.push_back(c);
    }
    return out;
  }
  bool emitted_failed() const {
    for (const auto& s : statuses()) {
      if (s.find("\"failed\"") != std::string::npos) return true;
    }
    return false;
  }

  std::string exe_dir;
};

TEST_F(InstallTest, NothingPendingAnswersFalseAndSendsNothing) {
  EXPECT_EQ(invoke("apply_update"), "false");
  EXPECT_TRUE(shell.emitted.empty());
  EXPECT_TRUE(shell.tasks.empty());
}

TEST_F(InstallTest, TheNewProgramReplacesTheFileThenTakesOver) {
  download_0_1_28(kPackage);
  shell.emitted.clear();
  shell.sleeps.clear();
  EXPECT_EQ(invoke("apply_update"), "true");  // also runs the install task
  EXPECT_EQ(shell.emitted_events(), std::vector<std::string>{"updater://installing"});
  EXPECT_THAT(shell.sleeps, ElementsAre(kInstallDelayMs));
  EXPECT_EQ(testing::read_file(shell.exe_path), kPackage);
  struct stat st {};
  stat(shell.exe_path.c_str(), &st);
  EXPECT_EQ(st.st_mode & 07777, 0751u);
  EXPECT_THAT(files_in_exe_dir(), ElementsAre("sorvane"));  // no temporary file stays
  EXPECT_THAT(process_calls(), ElementsAre("release_instance_lock", "start_detached", "exit"));
  EXPECT_THAT(shell.started, ElementsAre(shell.exe_path));
  EXPECT_EQ(shell.exit_code, 0);
  EXPECT_TRUE(app.state().quitting);
  EXPECT_EQ(invoke("update_pending"), "null");
}

TEST_F(InstallTest, TwoQuickAppliesStartOneInstall) {
  download_0_1_28(kPackage);
  EXPECT_TRUE(apply_pending_update(app, true));
  EXPECT_FALSE(apply_pending_update(app, true));
  EXPECT_EQ(shell.tasks.size(), 1u);
}

TEST_F(InstallTest, AReportedFailureKeepsTheCafeRunningAndSaysSo) {
  download_0_1_28(kPackage);
  shell.failures["start_detached"] = "Permission denied";
  ::testing::internal::CaptureStderr();
  on_tray_menu_event(app, "update");
  shell.run_tasks();
  EXPECT_THAT(::testing::internal::GetCapturedStderr(),
              HasSubstr("[sorvane] update install failed: cannot start " + shell.exe_path + ": Permission denied\n"));
  EXPECT_EQ(statuses().back(), R"({"state":"failed","current":"0.1.27","reason":"install"})");
  EXPECT_EQ(shell.tray_item("update"), nullptr);
  EXPECT_EQ(shell.tray_items.front().id, "toggle");  // the separator went too
  EXPECT_EQ(shell.tray_title, "Sorvane");
  EXPECT_EQ(shell.tray_item("check_update")->text, "Couldn\u2019t check for updates \u00b7 try again");
  EXPECT_EQ(invoke("update_pending"), "null");
  EXPECT_FALSE(shell.exit_code);
  EXPECT_FALSE(app.state().quitting);
}

TEST_F(InstallTest, APackageChangedWhileWaitingIsRefusedAtInstall) {
  download_0_1_28(kPackage);
  {
    MutexLock lock(up->pending_mu);
    up->pending->bytes[3] ^= 1;
  }
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(apply_pending_update(app, true));
  shell.run_tasks();
  EXPECT_THAT(::testing::internal::GetCapturedStderr(),
              HasSubstr("update install failed: the update package's signature does not verify"));
  EXPECT_EQ(testing::read_file(shell.exe_path), "old program");
  EXPECT_THAT(process_calls(), ElementsAre());
}

TEST_F(InstallTest, QuittingWithAFailingInstallStillQuits) {
  download_0_1_28(kPackage);
  shell.emitted.clear();
  shell.visible = true;
  shell.failures["executable_path"] = "no executable";
  ::testing::internal::CaptureStderr();
  on_tray_menu_event(app, "quit");
  EXPECT_FALSE(shell.visible);  // hidden at once
  shell.run_tasks();
  EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("[sorvane] update install failed: no executable\n"));
  EXPECT_THAT(process_calls(), ElementsAre("hide", "exit"));
  EXPECT_EQ(shell.exit_code, 0);
  EXPECT_TRUE(app.state().quitting);
  EXPECT_FALSE(emitted_failed());
}

TEST_F(InstallTest, NotificationsOffShowNoToast) {
  download_0_1_28(kPackage);
  EXPECT_TRUE(shell.toasts.empty());
}

TEST_F(InstallTest, TheToastTakesThePagesTextsAndItsClickInstallsOrShowsTheCafe) {
  EXPECT_EQ(invoke("set_update_notify", Json{{"enabled", true}, {"title", "  Caf\u00e9 {version}  "}}), "null");
  download_0_1_28(kPackage);
  ASSERT_EQ(shell.toasts.size(), 1u);
  EXPECT_EQ(shell.toasts[0].app_id, "app.sorvane.cafe");
  EXPECT_EQ(shell.toasts[0].title, "Caf\u00e9 0.1.28");
  EXPECT_EQ(shell.toasts[0].body, "Restart the caf\u00e9 to update.");

  app.state().hidden_by_user = true;
  shell.toasts[0].on_activate();  // installs
  EXPECT_EQ(shell.tasks.size(), 1u);
  EXPECT_TRUE(app.state().hidden_by_user);
  shell.tasks.clear();
  shell.toasts[0].on_activate();  // nothing left: the café comes back
  EXPECT_FALSE(app.state().hidden_by_user);
  EXPECT_EQ(shell.tray_item("toggle")->text, "Hide caf\u00e9");
}

TEST_F(InstallTest, AToastThatCannotShowIsOneLine) {
  set_notify_settings(app, true, std::nullopt, std::nullopt);
  shell.failures["show_toast"] = "no notification server";
  ::testing::internal::CaptureStderr();
  download_0_1_28(kPackage);
  EXPECT_THAT(::testing::internal::GetCapturedStderr(),
              HasSubstr("[sorvane] update notification failed: no notification server\n"));
  EXPECT_EQ(invoke("update_pending"), "\"0.1.28\"");
}

TEST_F(InstallTest, AutoinstallStartsRightAfterTheAnnouncements) {
  setenv("SORVANE_UPDATE_AUTOINSTALL", "", 1);
  download_0_1_28(kPackage);
  unsetenv("SORVANE_UPDATE_AUTOINSTALL");
  auto events = shell.emitted_events();
  auto ready = std::find(events.begin(), events.end(), "updater://ready");
  ASSERT_NE(ready, events.end());
  EXPECT_EQ(*(ready + 1), "updater://installing");
  EXPECT_EQ(shell.exit_code, 0);
  EXPECT_EQ(testing::read_file(shell.exe_path), kPackage);
}

}  // namespace
}  // namespace sorvane
