/*
 * Exercises the tray menu from building it to the effects of its items. A pick goes through the
 * shell's item first and then to the menu handler, which changes the layout, tracking, visibility
 * or quit state and, for some items, emits an event to the page. Quitting and update checks are
 * queued as tasks, so their results appear after the fake shell runs them. The quit tests use the
 * fake's clock to check how long saving is waited for. Update labels are tested as a pure mapping
 * from status to text, apart from the tray that displays them.
 */
#include "window/tray.h"

#include <gtest/gtest.h>

#include <optional>

#include "app/tray_menu.h"
#include "base/quit.h"
#include "updater/updater.h"
#include "window/drag.h"
#include "window/layout.h"
#include "window/visibility.h"
#include "window_fixture.h"

namespace sorvane {
namespace {

using testing::kDataDir;
using testing::WindowScene;

struct TrayTest : WindowScene {
  void build() { ASSERT_TRUE(build_tray(app).ok()); }
  // The shell must register the click before the handler runs, because the handler takes the new
  // on or off value from the item's mark rather than flipping stored state.
  void pick(std::string_view id) {
    shell.pick_tray_item(id);
    on_tray_menu_event(app, id);
  }
  std::vector<std::string> order() {
    std::vector<std::string> ids;
    for (const auto& item : shell.tray_items) ids.push_back(item.kind == TrayItem::Kind::kSeparator ? "-" : item.id);
    return ids;
  }
};

TEST_F(TrayTest, MenuOrderLabelsAndMarksFromTheLayout) {
  WindowLayout l;
  l.locked = true;
  set_layout(l);
  // Tracking is off here, yet the pause item must start unmarked; lock and top, by contrast, take
  // their marks from the layout.
  st->tracking = false;  // the pause mark starts off whatever tracking is
  build();
  EXPECT_EQ(order(),
            (std::vector<std::string>{"toggle", "lock", "top", "pause", "-", "room", "-", "check_update", "quit"}));
  EXPECT_EQ(shell.tray_title, "Sorvane");
  EXPECT_EQ(shell.tray_item("toggle")->text, "Hide caf\xC3\xA9");
  EXPECT_EQ(shell.tray_item("check_update")->text, "Check for updates");
  EXPECT_EQ(shell.tray_item("quit")->text, "Quit Sorvane");
  EXPECT_TRUE(shell.tray_item("lock")->checked);
  EXPECT_FALSE(shell.tray_item("top")->checked);
  EXPECT_FALSE(shell.tray_item("pause")->checked);
  for (const auto& item : shell.tray_items) EXPECT_TRUE(item.enabled) << item.id;
  // The id of the toggle item is shared state guarded by this mutex, so it is read under the lock
  // even in a test.
  MutexLock lock(st->toggle_item_mu);
  EXPECT_EQ(st->toggle_item, "toggle");
}

TEST_F(TrayTest, BuildFailureIsReturned) {
  shell.failures["create_tray"] = "no indicator";
  auto s = build_tray(app);
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error(), "no indicator");
}

// The two picks return to the starting value, but each one is still saved and announced; the event
// carries the new state, not a bare change notice.
TEST_F(TrayTest, LockTwiceWritesAndAnnouncesEachTime) {
  build();
  pick("lock");
  EXPECT_TRUE(layout().locked);
  EXPECT_TRUE(read_layout_file(files, kDataDir)->locked);
  pick("lock");
  EXPECT_FALSE(layout().locked);
  EXPECT_FALSE(read_layout_file(files, kDataDir)->locked);
  EXPECT_EQ(layout_writes(), 2u);
  ASSERT_EQ(shell.emitted.size(), 2u);
  EXPECT_EQ(shell.emitted[0].event, "tray://lock");
  EXPECT_EQ(shell.emitted[0].payload.dump(), R"({"on":true})");
  EXPECT_EQ(shell.emitted[1].payload.dump(), R"({"on":false})");
  auto r = start_drag(app);  // the drag is refused only while locked
  EXPECT_TRUE(r.ok() && *r);
}

// A failed save is logged and does not undo the choice: both the window and the layout in memory
// change. Unlike lock and pause, this item emits no event.
TEST_F(TrayTest, KeepOnTopGoesOnTopEvenWhenTheFileCannotBeWritten) {
  build();
  fail_layout_writes("Read-only file system (os error 30)");
  ::testing::internal::CaptureStderr();
  pick("top");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "[sorvane] failed to save keep-on-top: Read-only file system (os error 30)\n");
  EXPECT_TRUE(shell.on_top);
  EXPECT_TRUE(layout().on_top);
  EXPECT_TRUE(shell.emitted.empty());
}

TEST_F(TrayTest, UnreadableMarkCountsAsOff) {
  build();
  // The click would have switched pause on. With the mark unreadable it is taken as off, so
  // tracking stays on and the page is told the same.
  shell.failures["tray_item_checked"] = "gone";
  pick("pause");
  EXPECT_TRUE(st->tracking);
  EXPECT_EQ(shell.emitted.back().payload.dump(), R"({"on":false})");
}

// The pause mark is the inverse of tracking: mark on means tracking off. Four picks give three
// events because an unknown id is ignored, and pausing is not part of the saved layout.
TEST_F(TrayTest, PauseRoomAndUnknownIds) {
  build();
  pick("pause");
  EXPECT_FALSE(st->tracking);
  pick("pause");
  EXPECT_TRUE(st->tracking);
  pick("room");
  pick("nonsense");
  ASSERT_EQ(shell.emitted.size(), 3u);
  EXPECT_EQ(shell.emitted[0].event, "tray://pause-tracking");
  EXPECT_EQ(shell.emitted[0].payload.dump(), R"({"on":true})");
  EXPECT_EQ(shell.emitted[1].payload.dump(), R"({"on":false})");
  EXPECT_EQ(shell.emitted[2].event, "tray://open-room");
  EXPECT_TRUE(shell.emitted[2].payload.is_null());
  EXPECT_EQ(layout_writes(), 0u);
}

TEST_F(TrayTest, ToggleHidesShowsFocusesAndRelabels) {
  build();
  // Visibility is computed from the flags, and a window that was not fitted would stay hidden
  // whatever the user picks.
  st->fitted = true;
  shell.visible = true;
  pick("toggle");
  EXPECT_FALSE(shell.visible);
  EXPECT_EQ(shell.tray_item("toggle")->text, "Show caf\xC3\xA9");
  pick("toggle");
  EXPECT_TRUE(shell.visible);
  EXPECT_TRUE(shell.focused);
  EXPECT_EQ(shell.tray_item("toggle")->text, "Hide caf\xC3\xA9");

  // Hidden for a fullscreen window: the label follows the user's choice only.
  st->hidden_for_fullscreen = true;
  // The fullscreen flag hides the window here. Clearing the user's hide on the next line can't
  // bring it back, but the label still offers Hide, since the user has not hidden it.
  apply_visibility(app);
  set_window_hidden(app, false);
  EXPECT_FALSE(shell.visible);
  EXPECT_EQ(shell.tray_item("toggle")->text, "Hide caf\xC3\xA9");
}

TEST_F(TrayTest, QuitWithNothingPendingExitsZeroAfterThePagesSaveWindow) {
  build();
  pick("quit");
  EXPECT_EQ(shell.calls.back(), "hide_page");  // the page runs its hide path first
  EXPECT_FALSE(shell.exit_code.has_value());
  // The pick only queues the wait, so there is no exit code until the tasks run. With no save in
  // progress the wait is bounded, and at least 800 ms pass on the fake clock before the exit.
  shell.run_tasks();  // nothing answers a save: the wait ends on the clock
  EXPECT_TRUE(st->quitting);
  EXPECT_EQ(shell.exit_code, 0);
  EXPECT_GE(shell.monotonic_ms(), 800);
}

// "Quit Sorvane" waits like any quit for the page's last save: a long one
// already on its way when the quit comes does not end the wait, the one the
// page sends once it is answered does.
TEST_F(TrayTest, QuitWaitsForTheSaveThePageSendsAfterItsHide) {
  build();
  shell.hide_held = true;
  // Each object marks one save as running for as long as it lives, so emplace starts a save and
  // reset ends it. The hook captures both by reference, and they must outlive run_tasks.
  std::optional<SaveInProgress> before, after;
  // The times are compared exactly, so the wait's sleeps have to land on 10, 1500, 1520 and 1900.
  // The first save holds the quit well past 800 ms, the 20 ms gap after it must not end the wait,
  // and the exit comes at 1900, when the second save finishes.
  shell.after_sleep = [&](int64_t now) {
    if (now == 10) before.emplace(app);  // a long save on its way
    if (now == 1500) {
      before.reset();                      // written and answered;
      shell.held_hide(PageHide::kNoWord);  // the page's hide comes after it on the worker
    }
    if (now == 1520) after.emplace(app);  // the café as the page hid
    if (now == 1900) after.reset();
  };
  pick("quit");
  shell.run_tasks();
  EXPECT_EQ(shell.exit_code, 0);
  EXPECT_EQ(shell.monotonic_ms(), 1900);
}

TEST_F(TrayTest, CheckForUpdatesRunsAsATask) {
  build();
  pick("check_update");
  // The task is counted but not run, so no update check starts in this test.
  EXPECT_EQ(shell.tasks.size(), 1u);  // the menu event returns at once
}

// A percentage is shown only when the status has one. Of the failure reasons tried here, readonly
// has its own text and the others share one. The item is disabled while checking, while
// downloading and once an update is ready, and stays clickable in the other states so the user can
// check again.
TEST(TrayUpdateLabel, FollowsTheUpdaterState) {
  struct Row {
    UpdateStatus status;
    std::string text;
    bool enabled;
  } rows[] = {
      {{"idle", "1.3.2"}, "Check for updates", true},
      {{"checking", "1.3.2"}, "Checking for updates\u2026", false},
      {{"downloading", "1.3.2", "1.4.0", 42}, "Downloading update 1.4.0\u2026 42%", false},
      {{"downloading", "1.3.2", "1.4.0"}, "Downloading update 1.4.0\u2026", false},
      {{"ready", "1.3.2", "1.4.0"}, "Update 1.4.0 downloaded", false},
      {{"upToDate", "1.3.2"}, "Up to date (1.3.2) \u00b7 check again", true},
      {{"failed", "1.3.2", std::nullopt, std::nullopt, "install"},
       "Couldn\u2019t check for updates \u00b7 try again",
       true},
      {{"failed", "1.3.2", std::nullopt, std::nullopt, "offline"},
       "Couldn\u2019t check for updates \u00b7 try again",
       true},
      {{"failed", "1.3.2", std::nullopt, std::nullopt, "readonly"}, "Updates can\u2019t be installed here", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    TrayLabel label = update_item_text(row.status);
    EXPECT_EQ(label.text, row.text);
    EXPECT_EQ(label.enabled, row.enabled);
  }
}

// No tray has been built, so these three calls must return without touching the shell, rather than
// act on items that don't exist yet.
TEST_F(TrayTest, UpdateMarksWaitForTheTray) {
  set_update_item(app, update_item_text(UpdateStatus{"checking", "1.3.2"}));
  show_update_ready_in_tray(app, "0.1.28");
  reset_tray_tooltip(app);
  EXPECT_TRUE(shell.calls.empty());
  EXPECT_TRUE(shell.tray_items.empty());
}

}  // namespace
}  // namespace sorvane
