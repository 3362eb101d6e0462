/*
 * Checks when the window is shown, hidden or pulled back onto a screen. Visibility is derived from
 * three flags in the shared state: fitted, hidden by the user and hidden for fullscreen. Callers
 * change a flag and then ask for the result to be applied, and the decision is made on the main
 * thread from the flags as they stand at that moment. Showing also restores the stored keep-on-top
 * choice. The rescue tests move a fitted window that lies outside the monitors and leave it alone
 * when it is still partly visible or when needed facts are missing.
 */
#include "window/visibility.h"

#include <gtest/gtest.h>

#include "app/startup.h"
#include "window/tray.h"
#include "window/visibility.h"
#include "window_fixture.h"

namespace sorvane {
namespace {

using testing::WindowScene;

struct VisibilityTest : WindowScene {
  // Shows and hides are added together, so a wrong extra request in either direction is noticed.
  long requests() {
    return std::count(shell.calls.begin(), shell.calls.end(), "show") +
           std::count(shell.calls.begin(), shell.calls.end(), "hide");
  }
};

TEST_F(VisibilityTest, FollowsTheThreeFlags) {
  struct Row {
    bool fitted, by_user, for_fullscreen, want;
  };
  // The window is wanted only when it is fitted and neither hide flag is set. Each row runs from
  // both starting states, so the unfitted row also proves that an already visible window gets
  // hidden.
  for (auto r : {Row{false, false, false, false}, Row{true, false, false, true}, Row{true, true, false, false},
                 Row{true, false, true, false}, Row{true, true, true, false}}) {
    SCOPED_TRACE(::testing::Message() << r.fitted << r.by_user << r.for_fullscreen);
    for (bool was_visible : {false, true}) {
      shell.visible = was_visible;
      shell.calls.clear();
      st->fitted = r.fitted;
      st->hidden_by_user = r.by_user;
      st->hidden_for_fullscreen = r.for_fullscreen;
      apply_visibility(app);
      EXPECT_EQ(shell.visible, r.want);
      EXPECT_EQ(requests(), was_visible == r.want ? 0 : 1);  // no request when already right
    }
  }
}

TEST_F(VisibilityTest, UnreadableVisibilityStillRequests) {
  st->fitted = true;
  shell.visible = true;
  shell.failures["window_visible"] = "unknown";
  apply_visibility(app);
  // When the current state is unknown, the request is sent rather than skipped. Keep-on-top is
  // applied before the show, and the exact list fixes that order.
  EXPECT_EQ(shell.calls, (std::vector<std::string>{"set_always_on_top", "show"}));
}

// The fake drops keep-above on hide, as X11 window managers do; the stored
// choice comes back with every show, from the tray and from a second launch.
TEST_F(VisibilityTest, KeepOnTopComesBackWithEveryShow) {
  // Both values are tried, so a show that always switched keep-on-top on would fail as well.
  for (bool on_top : {true, false}) {
    SCOPED_TRACE(on_top);
    WindowLayout l;
    l.on_top = on_top;
    set_layout(l);
    st->fitted = true;
    shell.on_top = on_top;
    shell.visible = true;
    set_window_hidden(app, true);
    EXPECT_FALSE(shell.visible);
    set_window_hidden(app, false);
    EXPECT_TRUE(shell.visible);
    EXPECT_EQ(shell.on_top, on_top);
    set_window_hidden(app, true);
    // A second launch counts as a wish to see the window: it overrides the user's hide and must
    // restore keep-on-top just as the tray does.
    on_second_instance(app, {}, {});
    EXPECT_TRUE(shell.visible);
    EXPECT_EQ(shell.on_top, on_top);
  }
}

// A main thread that runs queued work late and newest first, as when a
// second caller's request overtakes the first one's.
class LateMainShell : public FakeShell {
 public:
  std::vector<std::function<void()>> queued;
  // The function is copied because the queue outlives the call that passed the reference.
  void run_on_main(const std::function<void()>& fn) override { queued.push_back(fn); }
  void drain_newest_first() {
    while (!queued.empty()) {
      // Taken off the queue before it runs, so work that it queues itself is kept and drained in
      // the same loop.
      auto fn = queued.back();
      queued.pop_back();
      fn();
    }
  }
};

TEST(VisibilityRaceTest, DecidesFromTheFlagsWhenItRunsOnTheMainThread) {
  LateMainShell shell;
  testing::MemoryFiles files;
  App app(shell, files);
  auto& st = app.manage(std::make_unique<AppState>(testing::kDataDir, WindowLayout{}));
  st.fitted = true;
  apply_visibility(app);  // the first fit wants the window shown...
  st.hidden_by_user = true;
  apply_visibility(app);  // ...and the tray hides it before that ran
  // The later request runs first, then the earlier one. If the earlier call had fixed its decision
  // when it was made, its show would now run last and undo the user's hide; reading the flags at
  // this point gives hidden both times.
  shell.drain_newest_first();
  EXPECT_FALSE(shell.visible);
  EXPECT_EQ(std::count(shell.calls.begin(), shell.calls.end(), "show"), 0);
}

struct RescueTest : WindowScene {
  RescueTest() {
    st->fitted = true;
    shell.size = {612, 868};
  }
};

TEST_F(RescueTest, OffscreenWindowReturnsToTheBottomRightInOnePass) {
  shell.outer_pos = {3000, 3000};
  rescue_offscreen(app);
  // The target is 1920 - 612 = 1308 and 1040 - 868 = 172, reached in a single move and recorded as
  // the program's own.
  EXPECT_EQ(shell.moves, (std::vector<PointI>{PointI{1308, 172}}));
  MutexLock lock(st->programmatic_move_mu);
  EXPECT_EQ(st->programmatic_move, (std::pair<int32_t, int32_t>{1308, 172}));
}

TEST_F(RescueTest, EdgeContactIsOutsideOnePixelIsInside) {
  struct Row {
    PointI pos;
    bool rescued;
  };
  // At x = -612 the window's right edge is exactly 0, which only touches the monitor and counts as
  // outside. At y = -867 the bottom edge is at 1, so one row is still visible and no move is made.
  for (auto r : {Row{{1920, 0}, true}, Row{{0, 1080}, true}, Row{{-612, 0}, true}, Row{{1919, 0}, false},
                 Row{{0, -867}, false}}) {
    SCOPED_TRACE(::testing::Message() << r.pos.x << "," << r.pos.y);
    shell.moves.clear();
    shell.outer_pos = r.pos;
    rescue_offscreen(app);
    EXPECT_EQ(shell.moves.size(), r.rescued ? 1u : 0u);
  }
}

TEST_F(RescueTest, LargeWindowsGoToTheAreasLeftOrTop) {
  shell.outer_pos = {5000, 0};
  shell.size = {2000, 2000};
  rescue_offscreen(app);
  EXPECT_EQ(shell.outer_pos, (PointI{0, 0}));
  shell.outer_pos = {5000, 0};
  // Each axis is handled separately: the width exceeds 1920, so x falls to 0, while the height
  // fits and y becomes 1040 - 500 = 540.
  shell.size = {2000, 500};
  rescue_offscreen(app);
  EXPECT_EQ(shell.outer_pos, (PointI{0, 540}));
}

// One obstacle is lifted before the next is set, so the unfitted window, the unreadable size and
// the empty monitor list each have to prevent the move alone.
TEST_F(RescueTest, NothingBeforeTheFirstFitOrWithoutAnswers) {
  shell.outer_pos = {3000, 3000};
  st->fitted = false;
  rescue_offscreen(app);
  st->fitted = true;
  shell.failures["outer_size"] = "gone";
  rescue_offscreen(app);
  shell.failures.clear();
  shell.monitor_list.clear();
  rescue_offscreen(app);
  EXPECT_TRUE(shell.moves.empty());
}

}  // namespace
}  // namespace sorvane
