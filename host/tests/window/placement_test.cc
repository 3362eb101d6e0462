/*
 * Covers where the window goes, from the clamping arithmetic up to complete fit_window calls. A
 * first fit limits the size, picks the stored or the bottom-right place, moves there, shows the
 * window and sets the fitted flag. Later fits start from the window's current position instead,
 * find the monitor under its centre, align to the stored edge and save the layout if it changed.
 * The tests therefore depend on call order: a second fit with the same arguments takes a different
 * path from the first. Moves, resizes and layout writes are counted to prove that unneeded ones
 * are skipped.
 */
#include "window/placement.h"

#include <gtest/gtest.h>

#include "window/layout.h"
#include "window_fixture.h"

namespace sorvane {
namespace {

using testing::kDataDir;
using testing::monitor_1080;
using testing::WindowScene;

// For a 612 x 868 window in this area the largest x is 1920 - 612 = 1308 and the largest y is 1040
// - 868 = 172. An edge fixes one coordinate and the other is merely clamped; a free window has
// both clamped.
TEST(PlacementHelpersTest, ClampAndAlign) {
  RectI area{0, 0, 1920, 1040};
  EXPECT_EQ(clamp_into_area({-50, 500, 612, 868}, area), (PointI{0, 172}));
  EXPECT_EQ(clamp_into_area({1500, -3, 612, 868}, area), (PointI{1308, 0}));
  EXPECT_EQ(clamp_into_area({700, 100, 1920, 2000}, area), (PointI{0, 0}));  // not smaller: the area's corner
  EXPECT_EQ(align_to_edge({100, 0, 612, 868}, area, DockEdge::kBottom), (PointI{100, 172}));
  EXPECT_EQ(align_to_edge({1500, 500, 612, 868}, area, DockEdge::kTop), (PointI{1308, 0}));
  EXPECT_EQ(align_to_edge({100, 50, 612, 868}, area, DockEdge::kRight), (PointI{1308, 50}));
  EXPECT_EQ(align_to_edge({100, 50, 612, 868}, area, DockEdge::kLeft), (PointI{0, 50}));
  EXPECT_EQ(align_to_edge({-100, 900, 612, 868}, area, DockEdge::kFree), (PointI{0, 172}));
  // 64-bit arithmetic: positions far outside 32 bits still clamp correctly.
  EXPECT_EQ(clamp_into_area({int64_t{1} << 40, -(int64_t{1} << 40), 612, 868}, area), (PointI{1308, 0}));
}

// The saved x of 2000 fits on B and is kept, while the top edge overrides the saved y of 900 with
// 0. When the monitor id is not in the list, the saved x and edge are ignored too and the fallback
// area's bottom right is used.
TEST(PlacementHelpersTest, PlaceFromLayout) {
  std::vector<MonitorArea> list = {{"A", {0, 0, 1920, 1040}}, {"B", {1920, 0, 2560, 1400}}};
  RectI fallback{0, 0, 1920, 1040};
  WindowLayout saved;
  saved.monitor_id = "B";
  saved.edge = DockEdge::kTop;
  saved.x = 2000;
  saved.y = 900;
  auto p = place_from_layout(saved, list, fallback, 612, 868);
  EXPECT_TRUE(p.found);
  EXPECT_EQ(p.pos, (PointI{2000, 0}));
  EXPECT_EQ(p.edge, DockEdge::kTop);
  saved.monitor_id = "b";  // compared exactly
  p = place_from_layout(saved, list, fallback, 612, 868);
  EXPECT_FALSE(p.found);
  EXPECT_EQ(p.pos, (PointI{1308, 172}));
  EXPECT_EQ(place_from_layout(std::nullopt, list, fallback, 4000, 2000).pos, (PointI{0, 0}));
}

struct FitTest : WindowScene {
  // A failed ASSERT_TRUE here leaves just this helper, so the calling test carries on. Tests that
  // expect an error call fit_window directly.
  void fit(uint32_t w, uint32_t h, uint8_t scale) { ASSERT_TRUE(fit_window(app, w, h, scale).ok()); }
};

TEST_F(FitTest, FirstFitWithoutStoredPlaceGoesBottomRightShowsAndStoresNothing) {
  fit(612, 868, 3);
  EXPECT_EQ(shell.resizes, (std::vector<SizeU>{SizeU{612, 868}}));
  EXPECT_EQ(shell.moves, (std::vector<PointI>{PointI{1308, 172}}));
  EXPECT_TRUE(shell.visible);
  EXPECT_TRUE(st->fitted);
  EXPECT_EQ(layout(), WindowLayout{});
  EXPECT_TRUE(files.list().empty());
  // The target of the program's own move is recorded under its mutex, with the same coordinates
  // that were sent to the shell.
  MutexLock lock(st->programmatic_move_mu);
  EXPECT_EQ(st->programmatic_move, (std::pair<int32_t, int32_t>{1308, 172}));
}

TEST_F(FitTest, RequestLargerThanTheAreaIsLimitedAndPlacedAtTheTopLeft) {
  // The size is cut to the 1920 x 1040 work area first; a window that fills the area can then sit
  // nowhere but its corner.
  fit(4000, 2000, 4);
  EXPECT_EQ(shell.size, (SizeU{1920, 1040}));
  EXPECT_EQ(shell.outer_pos, (PointI{0, 0}));
}

TEST_F(FitTest, ZeroSizeCountsAsOne) {
  fit(0, 0, 1);
  EXPECT_EQ(shell.size, (SizeU{1, 1}));
}

TEST_F(FitTest, LaterCallsStoreOnlyChangesAndMoveOnlyWhenNeeded) {
  fit(612, 868, 3);
  // The window already stands at 1308,172, so recording the monitor costs one write and no move.
  fit(612, 868, 3);  // later call: stores the monitor it sits on
  EXPECT_EQ(layout().monitor_id, "monitor@0,0");
  EXPECT_EQ(layout_writes(), 1u);
  EXPECT_EQ(shell.moves.size(), 1u);

  fit(612, 868, 4);  // only a new scale
  EXPECT_EQ(shell.moves.size(), 1u);
  EXPECT_EQ(layout_writes(), 2u);
  EXPECT_EQ(read_layout_file(files, kDataDir)->scale, 4);

  fit(612, 868, 4);  // identical
  EXPECT_EQ(layout_writes(), 2u);
  EXPECT_EQ(shell.moves.size(), 1u);
  EXPECT_EQ(shell.resizes.size(), 1u);
  EXPECT_EQ(std::count(shell.calls.begin(), shell.calls.end(), "show"), 1);  // later calls never show
}

TEST_F(FitTest, FirstFitUsesTheStoredPlaceOnItsMonitor) {
  WindowLayout saved;
  saved.monitor_id = "monitor@0,0";
  saved.x = 100;
  set_layout(saved);
  // The stored x of 100 is kept and y becomes 1040 - 868 = 172. Unlike a first fit without a
  // stored place, this one saves the resulting position and scale, both in memory and on disk.
  fit(612, 868, 3);
  EXPECT_EQ(shell.outer_pos, (PointI{100, 172}));
  WindowLayout want = saved;
  want.y = 172;
  want.scale = 3;
  EXPECT_EQ(layout(), want);
  EXPECT_EQ(read_layout_file(files, kDataDir), want);
}

TEST_F(FitTest, UnknownStoredMonitorFallsBackThenLaterCallStoresThePresentOne) {
  WindowLayout saved;
  saved.monitor_id = "HDMI-9";
  saved.edge = DockEdge::kTop;
  saved.x = 40;
  set_layout(saved);
  // The stored layout must survive a missing monitor untouched: the window goes to the fallback
  // place, but nothing is written on this call.
  fit(612, 868, 3);
  EXPECT_EQ(shell.outer_pos, (PointI{1308, 172}));
  EXPECT_EQ(layout(), saved);
  EXPECT_EQ(layout_writes(), 0u);

  // Now the monitor under the window is taken over. The stored top edge sets y to 0, while x stays
  // at the current 1308 rather than returning to the stored 40.
  fit(612, 868, 3);
  EXPECT_EQ(shell.outer_pos, (PointI{1308, 0}));  // re-anchored to the stored top edge
  EXPECT_EQ(layout().monitor_id, "monitor@0,0");
  EXPECT_EQ(layout().edge, DockEdge::kTop);
}

TEST_F(FitTest, LaterCallsFollowTheMonitorHoldingTheCentre) {
  shell.monitor_list.push_back(monitor_1080("DP-2", {1920, 0, 1920, 1080}, 1080, 1.0, false));
  fit(612, 868, 3);
  // The centre is at 1800 + 306 = 2106, past DP-2's left edge at 1920. Clamping then raises x to
  // 1920 and lowers y to 1032 - 868 = 164.
  shell.outer_pos = {1800, 172};  // dragged so the centre is on DP-2
  WindowLayout l = layout();
  l.edge = DockEdge::kFree;
  set_layout(l);
  fit(612, 868, 3);
  EXPECT_EQ(layout().monitor_id, "DP-2");
  EXPECT_EQ(shell.outer_pos, (PointI{1920, 164}));  // clamped into DP-2's usable area (1032 high)
}

// Each failure is cleared before the next is set, so one call fails on the monitor query, one on
// the current size and one on the resize. None may set the fitted flag, or the next call would
// skip the first placement and the show that belongs to it.
TEST_F(FitTest, FailuresBeforeTheFirstPlacementLeaveItForTheNextCall) {
  shell.monitor_error = "no display";
  auto s = fit_window(app, 612, 868, 3);
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error(), "no display");
  shell.monitor_error.clear();
  shell.failures["inner_size"] = "size unknown";
  EXPECT_EQ(fit_window(app, 612, 868, 3).error(), "size unknown");
  shell.failures.clear();
  shell.failures["set_size"] = "refused";
  EXPECT_EQ(fit_window(app, 612, 868, 3).error(), "refused");
  EXPECT_FALSE(st->fitted);
  EXPECT_FALSE(shell.visible);
}

// An empty list differs from a failed query. The resize has already happened when the call is
// rejected, and the fitted flag is set although the window was neither placed nor shown.
TEST_F(FitTest, FirstCallWithoutMonitorsRejectsAndEndsTheFirstCallState) {
  shell.monitor_list.clear();
  auto s = fit_window(app, 612, 868, 3);
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error(), "no monitors");
  EXPECT_EQ(shell.size, (SizeU{612, 868}));  // no monitor: no size limit
  EXPECT_TRUE(st->fitted);
  EXPECT_FALSE(shell.visible);
}

TEST_F(FitTest, LaterCallWithUnreadablePositionDoesNothing) {
  fit(612, 868, 3);
  shell.failures["outer_position"] = "gone";
  // The helper asserts success: a position that can't be read is not an error here, but without it
  // the call neither moves the window nor writes a layout.
  fit(300, 200, 5);
  EXPECT_EQ(shell.moves.size(), 1u);
  EXPECT_EQ(layout_writes(), 0u);
}

TEST_F(FitTest, FirstFitHonoursTheUsersHide) {
  // Set before the first fit, the user's choice outranks the show that normally ends it.
  st->hidden_by_user = true;
  fit(612, 868, 3);
  EXPECT_FALSE(shell.visible);
}

TEST_F(FitTest, FailedLayoutWriteIsLoggedAndKeptInMemory) {
  fit(612, 868, 3);
  // Armed after the first fit, so the failure hits the second call, the one that stores the
  // monitor. That call still succeeds, and the new layout stays in memory.
  fail_layout_writes("Read-only file system (os error 30)");
  ::testing::internal::CaptureStderr();
  fit(612, 868, 3);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "[sorvane] failed to save window layout: Read-only file system (os error 30)\n");
  EXPECT_EQ(layout().monitor_id, "monitor@0,0");
}

}  // namespace
}  // namespace sorvane
