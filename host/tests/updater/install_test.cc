// The toast, the install thread and the tray's update actions.
#include <gmock/gmock.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <numeric>

#include "app/tray_menu.h"
#include "base/quit.h"
#include "platform/fake/fake_processes.h"
#include "updater/package_file.h"
#include "updater/updater_flow.h"
#include "updater_fixture.h"

namespace sorvane {
namespace {

// Nothing else runs: a start finds no program of ours to stop.
FakeProcesses& no_processes() {
  static FakeProcesses none;
  return none;
}

using namespace std::string_literals;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::kAfterNext;
using testing::kNext;
using testing::UpdaterFixture;

class InstallTest : public UpdaterFixture {
 protected:
  InstallTest() : package(testing::elf_program(kNext)) {}

  // The shell's process and lock calls, in order.
  std::vector<std::string> process_calls() const {
    std::vector<std::string> out;
    for (const auto& c : shell.calls) {
      for (const char* name :
           {"release_instance_lock", "start_detached", "await_successor", "take_instance_lock", "exit", "hide"}) {
        if (c == name) out.push_back(c);
      }
    }
    return out;
  }
  bool emitted_failed() const {
    for (const auto& s : statuses()) {
      if (s.find("\"failed\"") != std::string::npos) return true;
    }
    return false;
  }
  // Puts a package in `pending` as a finished download would, signed for the next release.
  void pending_package(const std::string& bytes) {
    std::string path = feed.write_file("pending-package", bytes);
    MutexLock lock(up->pending_mu);
    up->pending = PendingUpdate{UpdateDescriptor{kNext, feed.url("/pkg"), feed.sign(path, kNext)}, bytes};
  }
  // This process ends as far as the install's marker is concerned: the
  // holds a program keeps until it exits go.
  void drop_marker_holds() const {
    const std::string marker = marker_path(exe_dir + "/sorvane");
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
      std::error_code error;
      std::string aim = std::filesystem::read_symlink(fd.path(), error);
      if (!error && aim.starts_with(marker)) ::close(std::stoi(fd.path().filename()));
    }
  }
  // Runs an install the user asked for; the line it writes.
  std::string install_from_tray() {
    ::testing::internal::CaptureStderr();
    on_tray_menu_event(app, "update");
    shell.run_tasks();
    return ::testing::internal::GetCapturedStderr();
  }

  std::string package;
};

TEST_F(InstallTest, NothingPendingAnswersFalseAndSendsNothing) {
  EXPECT_EQ(invoke("apply_update"), "false");
  EXPECT_TRUE(shell.emitted.empty());
  EXPECT_TRUE(shell.tasks.empty());
}

// The program at the path stays the old one: the new one is written beside
// it and started from there, and the install stays marked unproven until
// the new program's trial has ended well.
TEST_F(InstallTest, TheNewProgramStartsFromBesideTheOldOne) {
  download_next(package);
  shell.emitted.clear();
  shell.sleeps.clear();
  EXPECT_EQ(invoke("apply_update"), "true");  // also runs the install task
  EXPECT_EQ(shell.emitted_events(), std::vector<std::string>{"updater://installing"});
  // The page was asked for its last save, and had none: the quiet time passed.
  EXPECT_GE(std::accumulate(shell.sleeps.begin(), shell.sleeps.end(), int64_t{0}), kPageSaveWaitMs);
  EXPECT_EQ(testing::read_file(shell.exe_path), kOldProgram);
  EXPECT_EQ(testing::read_file(next_path(shell.exe_path)), package);
  struct stat st {};
  stat(next_path(shell.exe_path).c_str(), &st);
  EXPECT_EQ(st.st_mode & 07777, 0751u);
  EXPECT_THAT(files_in_exe_dir(), ElementsAre(".sorvane.next", ".sorvane.unproven", "sorvane"));
  EXPECT_EQ(testing::read_file(marker_path(shell.exe_path)), kNext + "\n");
  EXPECT_THAT(process_calls(), ElementsAre("release_instance_lock", "start_detached", "await_successor", "exit"));
  EXPECT_THAT(shell.started, ElementsAre(next_path(shell.exe_path)));
  // The new program's token: fresh and unguessable.
  ASSERT_EQ(shell.take_over_tokens.size(), 1u);
  EXPECT_THAT(shell.take_over_tokens[0], ::testing::MatchesRegex("[0-9a-f]{32}"));
  EXPECT_EQ(shell.exit_code, 0);
  EXPECT_TRUE(app.state().quitting);
  EXPECT_EQ(invoke("update_pending"), "null");
}

// A long save still being written when the install starts is written
// before the new program starts and reads the café.
TEST_F(InstallTest, TheNewProgramStartsAfterTheSaveOnItsWay) {
  download_next(package);
  auto save = std::make_unique<SaveInProgress>(app);
  int64_t ends_at = shell.mono_now + 3'000;
  bool ended_before_start = false;
  shell.after_sleep = [&] {
    if (save && shell.mono_now >= ends_at) {
      save.reset();
      ended_before_start = shell.started.empty();
    }
  };
  EXPECT_EQ(invoke("apply_update"), "true");
  shell.after_sleep = nullptr;
  EXPECT_TRUE(ended_before_start);
  EXPECT_THAT(shell.started, ElementsAre(next_path(shell.exe_path)));
}

// A save that never ends holds the install back only so long.
TEST_F(InstallTest, ASaveThatNeverEndsHoldsTheInstallOnlySoLong) {
  download_next(package);
  SaveInProgress stuck(app);
  int64_t begun = shell.mono_now;
  EXPECT_EQ(invoke("apply_update"), "true");
  EXPECT_THAT(shell.started, ElementsAre(next_path(shell.exe_path)));
  EXPECT_LE(shell.mono_now - begun, kQuitWaitLimitMs + 100);
}

// The page writes one save at a time: a long save on its way when an
// install is asked for is written first (the page's hide path runs after
// it), and only then does the page send the café as it was when it hid,
// late. Every install waits for that one, as the quit does, before the new
// program can read the café.
class InstallBarrierTest : public InstallTest, public ::testing::WithParamInterface<const char*> {
 protected:
  // Asks for the install the way the case names, and lets it run to its end.
  void install_as_asked() {
    const std::string how = GetParam();
    if (how == "apply_update") {
      EXPECT_EQ(invoke("apply_update"), "true");
    } else {
      on_tray_menu_event(app, how);
    }
    shell.run_tasks();
    shell.after_sleep = nullptr;
  }
};

TEST_P(InstallBarrierTest, WaitsForThePagesSaveSentAfterItsHide) {
  download_next(package);
  shell.hide_held = true;
  std::optional<SaveInProgress> long_save(std::in_place, app);
  const int64_t begun = shell.mono_now;
  bool late_save_first = false;
  bool late_saved = false;
  shell.after_sleep = [&] {
    int64_t now = shell.mono_now - begun;
    if (now >= 2'000 && long_save) long_save.reset();
    if (now >= 2'010 && shell.held_hide)
      std::exchange(shell.held_hide, nullptr)(PageHide::kNoWord);  // the page has hidden
    if (now >= 2'600 && !late_saved) {
      late_saved = true;
      { SaveInProgress hide_time_save(app); }  // the café as it was at the hide
      late_save_first = shell.started.empty() && !std::filesystem::exists(marker_path(shell.exe_path));
    }
  };
  install_as_asked();
  EXPECT_TRUE(late_save_first);
  EXPECT_EQ(shell.exit_code, 0);
}

// A page that answers its hide only once its last save is written, 3 s on
// (a busy page): the install waits for that answer, not for some quiet.
TEST_P(InstallBarrierTest, WaitsForThePagesAnswerPastAnyQuiet) {
  download_next(package);
  shell.hide_held = true;
  const int64_t begun = shell.mono_now;
  bool late_save_first = false;
  shell.after_sleep = [&] {
    if (shell.mono_now - begun < 3'000 || !shell.held_hide) return;
    { SaveInProgress hide_time_save(app); }
    late_save_first = shell.started.empty() && !std::filesystem::exists(marker_path(shell.exe_path));
    std::exchange(shell.held_hide, nullptr)(PageHide::kLastSaveWritten);
  };
  install_as_asked();
  EXPECT_TRUE(late_save_first);
  EXPECT_EQ(shell.exit_code, 0);
}

INSTANTIATE_TEST_SUITE_P(EveryInstall, InstallBarrierTest, ::testing::Values("apply_update", "update", "quit"));

// "Quit Sorvane" with an update waiting quits: nothing runs the new
// program now; it waits beside the old one, on a trial that has not begun,
// and the next start runs it.
TEST_F(InstallTest, QuittingWithAnUpdateWaitingLeavesItForTheNextStart) {
  download_next(package);
  shell.emitted.clear();
  shell.visible = true;
  ::testing::internal::CaptureStderr();
  on_tray_menu_event(app, "quit");
  EXPECT_FALSE(shell.visible);
  shell.run_tasks();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_THAT(process_calls(), ElementsAre("hide", "exit"));
  EXPECT_TRUE(shell.started.empty());
  EXPECT_EQ(shell.exit_code, 0);
  EXPECT_TRUE(app.state().quitting);
  EXPECT_EQ(testing::read_file(shell.exe_path), kOldProgram);
  EXPECT_EQ(testing::read_file(next_path(shell.exe_path)), package);
  EXPECT_EQ(testing::read_file(marker_path(shell.exe_path)), kNext + "\npaused 0\n");
  drop_marker_holds();
  InstallHold hold;
  EXPECT_TRUE(settle_install(no_processes(), shell.exe_path, false, hold).run_next);
  StartCheck resumed = settle_install(no_processes(), next_path(shell.exe_path), false, hold);
  ASSERT_TRUE(resumed.resumed);
  EXPECT_EQ(*resumed.resumed, (PausedTrial{0, false}));
}

TEST_F(InstallTest, TwoQuickAppliesStartOneInstall) {
  download_next(package);
  EXPECT_TRUE(apply_pending_update(app, true));
  EXPECT_FALSE(apply_pending_update(app, true));
  EXPECT_EQ(shell.tasks.size(), 1u);
}

// The pending update is taken when the install starts; a check meanwhile
// once downloaded the same release again. It waits for the install's end.
TEST_F(InstallTest, AChecksDuringAnInstallDownloadsNothing) {
  download_next(package);
  ASSERT_TRUE(apply_pending_update(app, true));
  shell.emitted.clear();
  EXPECT_EQ(write_update_status(check_for_update(app)), testing::status_text("ready", kNext));
  EXPECT_TRUE(statuses().empty());
  EXPECT_EQ(shell.tasks.size(), 1u);  // the install alone
  shell.failures["await_successor"] = "it ended at once with exit code 1";
  ::testing::internal::CaptureStderr();
  shell.run_tasks();
  ::testing::internal::GetCapturedStderr();
  // Failed: the next check asks the feed again.
  EXPECT_EQ(write_update_status(check_for_update(app)), testing::status_text("downloading", kNext));
}

// Whatever goes wrong, a café that keeps running keeps the old program on
// disk, byte for byte, and its single-instance lock.
TEST_F(InstallTest, AFailedInstallLeavesTheOldProgramAndTheLock) {
  std::string own = *read_own_header();
  std::string other_machine = package;
  other_machine[18] ^= 0x40;  // e_machine
  struct Row {
    const char* name;
    std::string package;
    std::function<void()> arrange;
    const char* line;
    std::vector<std::string> calls;
  } rows[] = {
      {"a Windows program",
       "MZ\x90\x00 signed but not ours"s,  // all of it: without s it ends at the NUL
       [] {},
       "the update is not a program for this computer: it is not an ELF executable",
       {}},
      {"a script",
       "#!/bin/sh\necho " + kNext + "\n",
       [] {},
       "the update is not a program for this computer: it is not an ELF executable",
       {}},
      {"another processor",
       other_machine,
       [] {},
       "the update is not a program for this computer: it is built for another processor",
       {}},
      {"the system refuses to start it",
       package,
       [&] { shell.failures["start_detached"] = "Exec format error"; },
       "cannot start NEXT: Exec format error",
       {"release_instance_lock", "start_detached", "take_instance_lock"}},
      {"it starts and dies at once",
       package,
       [&] { shell.failures["await_successor"] = "it ended at once with exit code 127"; },
       "the new program did not take over: it ended at once with exit code 127",
       {"release_instance_lock", "start_detached", "await_successor", "take_instance_lock"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    shell.failures.clear();
    shell.calls.clear();
    shell.emitted.clear();
    row.arrange();
    pending_package(row.package);
    std::string err = install_from_tray();
    std::string line = row.line;
    if (auto at = line.find("NEXT"); at != std::string::npos) line.replace(at, 4, next_path(shell.exe_path));
    EXPECT_THAT(err, HasSubstr("[sorvane] update install failed: " + line + "\n"));
    EXPECT_EQ(statuses().back(), testing::status_text("failed", std::nullopt, "install"));
    EXPECT_EQ(testing::read_file(shell.exe_path), kOldProgram);
    EXPECT_THAT(files_in_exe_dir(), ElementsAre("sorvane"));
    EXPECT_EQ(process_calls(), row.calls);
    EXPECT_TRUE(shell.holds_instance_lock);
    EXPECT_FALSE(shell.exit_code);
    EXPECT_FALSE(app.state().quitting);
  }
}

TEST_F(InstallTest, AReportedFailureIsShownInTheTrayAndTheStatus) {
  download_next(package);
  shell.failures["await_successor"] = "it ended at once with exit code 1";
  install_from_tray();
  EXPECT_EQ(shell.tray_item("update"), nullptr);
  EXPECT_EQ(shell.tray_items.front().id, "toggle");  // the separator went too
  EXPECT_EQ(shell.tray_title, "Sorvane");
  EXPECT_EQ(shell.tray_item("check_update")->text, "Couldn\u2019t check for updates \u00b7 try again");
  EXPECT_EQ(invoke("update_pending"), "null");
  // The page, hidden for its last save, is shown again: the café goes on.
  auto hid = std::find(shell.calls.begin(), shell.calls.end(), "hide_page");
  EXPECT_NE(std::find(hid, shell.calls.end(), "show_page"), shell.calls.end());
}

TEST_F(InstallTest, ALaunchThatTookTheLockMeanwhileEndsThisCafe) {
  download_next(package);
  shell.failures["await_successor"] = "it ended at once with exit code 1";
  shell.lock_taken_by_other = true;
  std::string err = install_from_tray();
  EXPECT_THAT(err, HasSubstr("[sorvane] cannot take the single-instance lock back: "));
  EXPECT_EQ(testing::read_file(shell.exe_path), kOldProgram);
  EXPECT_EQ(shell.exit_code, 0);
  EXPECT_TRUE(app.state().quitting);
}

TEST_F(InstallTest, ANewProgramLeftFromAnInstallCutShortIsReplaced) {
  std::ofstream(next_path(shell.exe_path)) << "stale";
  download_next(package);
  shell.failures["await_successor"] = "it ended at once with exit code 1";
  install_from_tray();
  EXPECT_EQ(testing::read_file(shell.exe_path), kOldProgram);
  EXPECT_THAT(files_in_exe_dir(), ElementsAre("sorvane"));
}

TEST_F(InstallTest, APackageChangedWhileWaitingIsRefusedAtInstall) {
  download_next(package);
  {
    MutexLock lock(up->pending_mu);
    up->pending->bytes.back() ^= 1;
  }
  std::string err = install_from_tray();
  EXPECT_THAT(err, HasSubstr("update install failed: the update package's signature does not verify"));
  EXPECT_EQ(testing::read_file(shell.exe_path), kOldProgram);
  EXPECT_THAT(process_calls(), ElementsAre());
}

TEST_F(InstallTest, QuittingWithAFailingInstallStillQuits) {
  download_next(package);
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

// The new program's side, running from beside the old one: once its page
// has loaded and it has run a while with its main loop answering, it holds
// the install and announces itself; unless the old program still runs and
// refused it (it is being stopped then), its trial follows, and once the
// page has saved and the trial's time has passed, it replaces the old
// program on disk. A page that never loads shows nothing.
TEST_F(InstallTest, ANewProgramReplacesTheOldOneAfterItsTrial) {
  using Answer = Shell::TakeOverAnswer;
  struct Row {
    const char* name;
    bool page_loads;
    Answer answer;
    bool confirmed;
  } rows[] = {
      {"acknowledged", true, Answer::kAcknowledged, true},
      {"the old program was killed meanwhile", true, Answer::kGone, true},
      {"refused", true, Answer::kRefused, false},
      {"the page never loads", false, Answer::kAcknowledged, false},
  };
  UpdaterConfig config = feed.config();
  config.trial_ms = 120'000;
  up = &manage_updater(app, config);
  const std::string target = shell.exe_path;
  shell.exe_path = next_path(target);
  shell.is_taking_over = true;
  note_page_saved(app, true);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::ofstream(target) << kOldProgram;
    std::ofstream(next_path(target)) << "new";
    std::ofstream(marker_path(target)) << kNext << "\n";
    up->page_loaded.store(false);
    shell.take_over_answer = row.answer;
    shell.calls.clear();
    shell.sleeps.clear();
    watch_take_over(app);
    if (row.page_loads) note_page_loaded(app);
    ::testing::internal::CaptureStderr();
    shell.run_tasks();
    ::testing::internal::GetCapturedStderr();
    bool announced = std::find(shell.calls.begin(), shell.calls.end(), "announce_take_over") != shell.calls.end();
    EXPECT_EQ(announced, row.page_loads);
    if (row.confirmed) {
      EXPECT_GE(std::accumulate(shell.sleeps.begin(), shell.sleeps.end(), int64_t{0}), config.trial_ms);
      EXPECT_THAT(files_in_exe_dir(), ElementsAre("sorvane"));
      EXPECT_EQ(testing::read_file(target), "new");
    } else {
      EXPECT_THAT(files_in_exe_dir(), ElementsAre(".sorvane.next", ".sorvane.unproven", "sorvane"));
      EXPECT_EQ(testing::read_file(target), kOldProgram);
    }
  }
  // A page with nothing to save: the trial runs twice as long.
  up->last_save.store(PageSave::kNone);
  std::ofstream(next_path(target)) << "new";
  std::ofstream(marker_path(target)) << kNext << "\n";
  shell.take_over_answer = Answer::kAcknowledged;
  shell.sleeps.clear();
  watch_take_over(app);
  note_page_loaded(app);
  shell.run_tasks();
  EXPECT_GE(std::accumulate(shell.sleeps.begin(), shell.sleeps.end(), int64_t{0}), 2 * config.trial_ms);
  EXPECT_THAT(files_in_exe_dir(), ElementsAre("sorvane"));

  shell.is_taking_over = false;
  watch_take_over(app);  // a plain start watches nothing
  EXPECT_TRUE(shell.tasks.empty());
}

// A quit, a logout or a shutdown 20 s into the trial ends the new program
// cleanly (end_process): its trial pauses, so the next start runs it again
// and it goes on from there, and nothing says it failed. Only a page whose
// last save failed is not kept: the next start drops it.
TEST_F(InstallTest, ACleanEndPausesTheTrialAndTheNextStartGoesOnWithIt) {
  struct Row {
    const char* name;
    std::optional<bool> saved;  // the page's last save: written, failed, or none yet
    bool kept;
  } rows[] = {
      {"after a save", true, true},
      {"with nothing saved yet", std::nullopt, true},
      {"after a failed save", false, false},
  };
  UpdaterConfig config = feed.config();
  config.trial_ms = 120'000;
  up = &manage_updater(app, config);
  const std::string target = shell.exe_path;
  const std::string next = next_path(target);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::ofstream(target) << kOldProgram;
    std::ofstream(next) << "new";
    std::ofstream(marker_path(target)) << kNext << "\n";
    shell.exe_path = next;
    shell.is_taking_over = true;
    up->page_loaded.store(false);
    up->last_save.store(PageSave::kNone);
    if (row.saved) note_page_saved(app, *row.saved);
    watch_take_over(app);
    note_page_loaded(app);
    const int64_t loaded = shell.mono_now;
    shell.after_sleep = [&] {
      if (shell.mono_now - loaded < 20'000) return;
      shell.after_sleep = nullptr;
      end_process(app);  // SIGTERM, the tray's quit, a logout
    };
    ::testing::internal::CaptureStderr();
    shell.run_tasks();
    std::string err = ::testing::internal::GetCapturedStderr();
    drop_marker_holds();
    EXPECT_EQ(testing::read_file(target), kOldProgram);  // not put in place
    EXPECT_THAT(files_in_exe_dir(), ElementsAre(".sorvane.next", ".sorvane.unproven", "sorvane"));

    // The next start: the old program at the path.
    shell.exe_path = target;
    shell.is_taking_over = false;
    ::testing::internal::CaptureStderr();
    InstallHold hold;
    StartCheck found = settle_install(no_processes(), target, false, hold);
    std::string said = ::testing::internal::GetCapturedStderr();
    if (!row.kept) {
      EXPECT_THAT(err, HasSubstr("[sorvane] the update's saves failed; the next start runs the program before it\n"));
      EXPECT_EQ(found.dropped, kNext);
      EXPECT_FALSE(found.run_next);
      EXPECT_THAT(files_in_exe_dir(), ElementsAre("sorvane"));
      continue;
    }
    EXPECT_EQ(err, "");
    EXPECT_EQ(said, "");
    EXPECT_TRUE(found.dropped.empty());
    EXPECT_TRUE(found.run_next);  // it runs the new program in its place

    // The new program again: it holds the install and goes on with its trial.
    StartCheck resumed = settle_install(no_processes(), next, false, hold);
    ASSERT_TRUE(resumed.resumed);
    const int64_t ran = resumed.resumed->ran_ms;
    EXPECT_GE(ran, 20'000);
    EXPECT_LT(ran, 20'000 + kProofMs);
    EXPECT_EQ(resumed.resumed->saved, row.saved.has_value());
    EXPECT_TRUE(hold.held());
    InstallHold second;
    EXPECT_FALSE(settle_install(no_processes(), target, false, second).run_next);  // a launch meanwhile changes nothing
    shell.exe_path = next;
    up->page_loaded.store(false);
    up->last_save.store(PageSave::kNone);  // a new process: its page has not saved yet
    shell.sleeps.clear();
    watch_resumed_trial(app, keep_trial_to_clean_exit(app, target, *resumed.resumed));
    note_page_loaded(app);
    shell.run_tasks();
    // The 20 s before the quit count, and so does the save before it.
    const int64_t slept = std::accumulate(shell.sleeps.begin(), shell.sleeps.end(), int64_t{0});
    const int64_t due = (row.saved ? 1 : 2) * config.trial_ms - ran;
    EXPECT_GE(slept, due);
    EXPECT_LT(slept, due + kProofMs + 1'000);
    EXPECT_THAT(files_in_exe_dir(), ElementsAre("sorvane"));
    EXPECT_EQ(testing::read_file(target), "new");
  }
}

// A resumed trial is paused again by a clean end at any moment of its run,
// from the process's start: while the window is still being built (a quit
// signal then, or the display lost, ends it at once), while its page loads,
// and during its trial. Its marker says so; between start and end it does
// not, so a crash drops the update.
TEST_F(InstallTest, AResumedTrialIsPausedAgainByACleanEndAtAnyMoment) {
  struct Row {
    const char* name;
    std::optional<int64_t> end_after_load_ms;  // none: before the updater runs
    int64_t ran_ms;
  } rows[] = {
      {"while the window is built", std::nullopt, 4'000},
      {"while its page proves itself", 1'000, 4'000},
      {"10 s into its trial", 10'000, 14'000},
  };
  UpdaterConfig config = feed.config();
  config.trial_ms = 120'000;
  up = &manage_updater(app, config);
  const std::string target = shell.exe_path;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::ofstream(next_path(target)) << "new";
    std::ofstream(marker_path(target)) << kNext << "\npaused 4000 saved\n";
    InstallHold hold;
    StartCheck resumed = settle_install(no_processes(), next_path(target), false, hold);
    ASSERT_TRUE(resumed.resumed);
    EXPECT_EQ(testing::read_file(marker_path(target)), kNext + "\n");
    shell.exe_path = next_path(target);
    up->page_loaded.store(false);
    up->last_save.store(PageSave::kNone);
    auto trial = keep_trial_to_clean_exit(app, target, *resumed.resumed);
    if (!row.end_after_load_ms) {
      end_at_once(app);
    } else {
      watch_resumed_trial(app, trial);
      note_page_loaded(app);
      const int64_t loaded = shell.mono_now;
      shell.after_sleep = [&] {
        if (shell.mono_now - loaded < *row.end_after_load_ms) return;
        shell.after_sleep = nullptr;
        end_process(app);
      };
      shell.run_tasks();
    }
    EXPECT_EQ(shell.exit_code, 0);
    EXPECT_EQ(testing::read_file(marker_path(target)), kNext + "\npaused " + std::to_string(row.ran_ms) + " saved\n");
    hold = InstallHold{};
    drop_marker_holds();
    shell.exe_path = target;
    shell.exit_code.reset();
  }
}

// Only a save that was written is proof: a release whose saves fail is
// not put in place, however long it runs.
TEST_F(InstallTest, FailedSavesAreNoProof) {
  UpdaterConfig config = feed.config();
  config.trial_ms = 120'000;
  up = &manage_updater(app, config);
  const std::string target = shell.exe_path;
  std::ofstream(next_path(target)) << "new";
  std::ofstream(marker_path(target)) << kNext << "\n";
  shell.exe_path = next_path(target);
  shell.is_taking_over = true;
  note_page_saved(app, false);
  watch_take_over(app);
  note_page_loaded(app);
  ::testing::internal::CaptureStderr();
  shell.run_tasks();
  EXPECT_THAT(::testing::internal::GetCapturedStderr(),
              HasSubstr("[sorvane] the update's saves fail; it is not put in place\n"));
  EXPECT_GE(shell.mono_now, 2 * config.trial_ms);
  EXPECT_EQ(testing::read_file(target), kOldProgram);
  EXPECT_THAT(files_in_exe_dir(), ElementsAre(".sorvane.next", ".sorvane.unproven", "sorvane"));
}

// Started at the path by an earlier release's install, which kept the old
// program beside it: proved once announced.
TEST_F(InstallTest, AProgramAnEarlierReleaseInstalledFinishesItsInstall) {
  std::ofstream(kept_path(shell.exe_path)) << "old";
  std::ofstream(marker_path(shell.exe_path)) << kNext << "\n";
  shell.is_taking_over = true;
  watch_take_over(app);
  note_page_loaded(app);
  shell.run_tasks();
  EXPECT_THAT(files_in_exe_dir(), ElementsAre("sorvane"));
  EXPECT_EQ(testing::read_file(shell.exe_path), kOldProgram);
}

// A start that dropped an install says so through the status once; a check
// in the same run does not fetch that version again.
TEST_F(InstallTest, ADroppedUpdateIsReportedAndNotFetchedAgain) {
  report_dropped_update(app, kNext);
  EXPECT_EQ(statuses(), std::vector<std::string>{testing::status_text("failed", std::nullopt, "install")});
  offer(kNext, package);
  EXPECT_EQ(write_update_status(check_for_update(app)), testing::status_text("failed", std::nullopt, "install"));
  shell.run_tasks();
  EXPECT_EQ(invoke("update_pending"), "null");
  offer(kAfterNext, testing::elf_program(kAfterNext));
  EXPECT_EQ(write_update_status(check_for_update(app)), testing::status_text("downloading", kAfterNext));
}

TEST_F(InstallTest, NotificationsOffShowNoToast) {
  download_next(package);
  EXPECT_TRUE(shell.toasts.empty());
}

TEST_F(InstallTest, TheToastTakesThePagesTextsAndItsClickInstallsOrShowsTheCafe) {
  EXPECT_EQ(invoke("set_update_notify", Json{{"enabled", true}, {"title", "  Caf\u00e9 {version}  "}}), "null");
  download_next(package);
  ASSERT_EQ(shell.toasts.size(), 1u);
  EXPECT_EQ(shell.toasts[0].text.app_name, "Sorvane");
  EXPECT_EQ(shell.toasts[0].text.desktop_entry, "app.sorvane.cafe");
  EXPECT_EQ(shell.toasts[0].text.title, "Caf\u00e9 " + kNext);
  EXPECT_EQ(shell.toasts[0].text.body, "Restart the caf\u00e9 to update.");

  app.state().hidden_by_user = true;
  shell.toasts[0].on_activate();  // installs
  EXPECT_EQ(shell.tasks.size(), 1u);
  EXPECT_TRUE(app.state().hidden_by_user);
  shell.tasks.clear();
  shell.toasts[0].on_activate();  // nothing left: the café comes back
  EXPECT_FALSE(app.state().hidden_by_user);
  EXPECT_EQ(shell.tray_item("toggle")->text, "Hide caf\u00e9");
}

// The first check may find the update before the page has said whether it
// wants to be told (at login the page comes up late): the toast once waited
// for nobody and was lost. Whichever comes first, the user is told once;
// the page saying it again (a reload) tells nobody twice, and an update an
// install took meanwhile is not told of. A setting turned on after the
// update was ready (the ready card's heads-up question, answered yes) is
// for the next update: the player is looking at this one.
TEST_F(InstallTest, AReadyUpdateIsToldOnceWhicheverOfItAndTheSettingComesFirst) {
  const Json on = Json{{"enabled", true}};
  EXPECT_EQ(invoke("set_update_notify", on), "null");
  download_next(package);
  ASSERT_EQ(shell.toasts.size(), 1u);  // on as it finished: told now
  EXPECT_EQ(shell.toasts[0].text.title, "Sorvane " + kNext + " is ready");
  EXPECT_EQ(invoke("set_update_notify", on), "null");
  EXPECT_EQ(shell.toasts.size(), 1u);
}

TEST_F(InstallTest, TurningTheSettingOnLaterToastsNothingForTheUpdateShown) {
  EXPECT_EQ(invoke("set_update_notify", Json{{"enabled", false}}), "null");
  download_next(package);
  EXPECT_TRUE(shell.toasts.empty());                                        // the page said no
  EXPECT_EQ(invoke("set_update_notify", Json{{"enabled", true}}), "null");  // "Yes" on the ready card
  EXPECT_TRUE(shell.toasts.empty());
  EXPECT_EQ(invoke("update_pending"), "\"" + kNext + "\"");

  // The next ready update is told of.
  ASSERT_TRUE(apply_pending_update(app, true));
  shell.tasks.clear();
  up->installing.store(false);
  offer(kAfterNext, testing::elf_program(kAfterNext));
  check_for_update(app);
  shell.run_tasks();
  ASSERT_EQ(shell.toasts.size(), 1u);
  EXPECT_EQ(shell.toasts[0].text.title, "Sorvane " + kAfterNext + " is ready");
}

TEST_F(InstallTest, AnUpdateReadyBeforeThePagesSettingIsToldWhenItArrives) {
  download_next(package);
  EXPECT_TRUE(shell.toasts.empty());
  EXPECT_EQ(invoke("set_update_notify", Json{{"enabled", true}, {"body", "Tap to update"}}), "null");
  ASSERT_EQ(shell.toasts.size(), 1u);
  EXPECT_EQ(shell.toasts[0].text.body, "Tap to update");
  EXPECT_EQ(invoke("set_update_notify", Json{{"enabled", true}}), "null");
  EXPECT_EQ(shell.toasts.size(), 1u);
  shell.toasts[0].on_activate();  // a click installs
  EXPECT_EQ(shell.tasks.size(), 1u);
}

TEST_F(InstallTest, AnUpdateAnInstallTookIsNotToldOfLater) {
  download_next(package);
  ASSERT_TRUE(apply_pending_update(app, true));  // the install has taken it
  EXPECT_EQ(invoke("set_update_notify", Json{{"enabled", true}}), "null");
  EXPECT_TRUE(shell.toasts.empty());
}

TEST_F(InstallTest, AToastThatCannotShowIsOneLine) {
  set_notify_settings(app, true, std::nullopt, std::nullopt);
  shell.failures["show_toast"] = "no notification server";
  ::testing::internal::CaptureStderr();
  download_next(package);
  EXPECT_THAT(::testing::internal::GetCapturedStderr(),
              HasSubstr("[sorvane] update notification failed: no notification server\n"));
  EXPECT_EQ(invoke("update_pending"), "\"" + kNext + "\"");
}

TEST_F(InstallTest, AutoinstallStartsRightAfterTheAnnouncements) {
  UpdaterConfig config = feed.config();
  config.autoinstall = [] { return true; };
  up = &manage_updater(app, config);
  download_next(package);
  auto events = shell.emitted_events();
  auto ready = std::find(events.begin(), events.end(), "updater://ready");
  ASSERT_NE(ready, events.end());
  EXPECT_EQ(*(ready + 1), "updater://installing");
  EXPECT_EQ(shell.exit_code, 0);
  EXPECT_EQ(testing::read_file(next_path(shell.exe_path)), package);
}

}  // namespace
}  // namespace sorvane
