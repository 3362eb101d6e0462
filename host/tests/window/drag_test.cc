#include "window/drag.h"

#include <gtest/gtest.h>

#include <cmath>

#include "window/placement.h"
#include "window_fixture.h"

namespace sorvane {
namespace {

using testing::monitor_1080;
using testing::WindowScene;

struct DragTest : WindowScene {
  DragTest() {
    shell.size = {612, 868};
    shell.outer_pos = {1308, 172};
  }
  void move_to(PointI p) {
    shell.outer_pos = p;
    WindowEvent e;
    e.kind = WindowEvent::Kind::kMoved;
    e.position = p;
    on_overlay_window_event(app, "overlay", e);
  }
  // The poller's next tick, `ms` after now.
  void poll_after(int64_t ms) {
    shell.sleep_ms(ms);
    settle_drag(app);
  }
  // The user presses, drags to `p` and lets go; the poller then runs until
  // the drag has settled.
  void drag_to(PointI p) {
    auto started = start_drag(app);
    ASSERT_TRUE(started.ok() && *started);
    shell.sleep_ms(30);
    move_to(p);
    for (int i = 0; i < 10; ++i) poll_after(60);
  }
  bool pending() {
    MutexLock lock(st->drag_started_mu);
    return st->drag_started.has_value();
  }
  size_t settled_events() {
    auto names = shell.emitted_events();
    return std::count(names.begin(), names.end(), "window://drag-settled");
  }
};

TEST_F(DragTest, SnappingTable) {
  struct Row {
    PointI drop;
    PointI end;
    DockEdge edge;
  };
  const Row rows[] = {
      {{20, 160}, {0, 172}, DockEdge::kBottom},   {{700, 100}, {700, 100}, DockEdge::kFree},
      {{1300, 30}, {1308, 30}, DockEdge::kRight}, {{1300, 10}, {1308, 0}, DockEdge::kTop},
      {{-50, 500}, {0, 172}, DockEdge::kBottom},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(::testing::Message() << r.drop.x << "," << r.drop.y);
    shell.moves.clear();
    shell.emitted.clear();
    shell.calls.clear();
    drag_to(r.drop);
    // One release handed to the page per drag, whatever the snap did.
    EXPECT_EQ(std::count(shell.calls.begin(), shell.calls.end(), "end_move_drag"), 1);
    EXPECT_EQ(shell.outer_pos, r.end);
    EXPECT_EQ(shell.moves.size(), r.drop == r.end ? 0u : 1u);
    WindowLayout l = layout();
    EXPECT_EQ(l.edge, r.edge);
    EXPECT_EQ((PointI{l.x, l.y}), r.end);
    EXPECT_EQ(l.monitor_id, "monitor@0,0");
    ASSERT_EQ(shell.emitted.size(), 1u);
    EXPECT_EQ(shell.emitted[0].event, "window://drag-settled");
    EXPECT_TRUE(shell.emitted[0].payload.is_null());
    EXPECT_FALSE(pending());
  }
}

TEST(SnapTest, EdgesTiesAndScale) {
  RectI area{0, 0, 1920, 1040};
  auto s = snap_to_edges({24, 100, 1872, 868}, area, 24);  // 24 from both sides: left wins
  EXPECT_EQ(s.pos, (PointI{0, 100}));
  EXPECT_EQ(s.edge, DockEdge::kLeft);
  s = snap_to_edges({700, 24, 612, 992}, area, 24);  // 24 from top and bottom: bottom wins
  EXPECT_EQ(s.pos, (PointI{700, 48}));
  EXPECT_EQ(s.edge, DockEdge::kBottom);
  s = snap_to_edges({1300, 30, 612, 868}, area, snap_distance(1.5));
  EXPECT_EQ(s.pos, (PointI{1308, 0}));
  EXPECT_EQ(s.edge, DockEdge::kTop);
  s = snap_to_edges({5, 5, 612, 868}, area, 24);  // a corner: both axes snap, top reported
  EXPECT_EQ(s.pos, (PointI{0, 0}));
  EXPECT_EQ(s.edge, DockEdge::kTop);

  const std::pair<double, int64_t> distances[] = {{1, 24}, {1.25, 30}, {1.5, 36}, {1.75, 42}, {2, 48}, {NAN, 0}};
  for (auto [scale, d] : distances) EXPECT_EQ(snap_distance(scale), d) << scale;
}

TEST_F(DragTest, PressWithoutMoveEndsQuietly) {
  ASSERT_TRUE(*start_drag(app));
  EXPECT_EQ(shell.calls.back(), "start_move_drag");
  settle_drag(app);  // the button is already up
  poll_after(240);
  EXPECT_TRUE(pending());  // not yet 250 ms
  poll_after(10);
  EXPECT_FALSE(pending());
  EXPECT_TRUE(shell.emitted.empty());
  EXPECT_TRUE(shell.moves.empty());
  EXPECT_EQ(layout_writes(), 0u);
  // The window manager kept the release from the page even so.
  EXPECT_EQ(shell.calls.back(), "end_move_drag");
}

// The page names where the press was; the window manager is handed that
// point, on the screen, however far the pointer has gone since.
TEST_F(DragTest, TheWindowManagerIsHandedThePressPoint) {
  shell.inner_offset = {0, 20};
  struct Case {
    const char* name;
    double scale;
    std::optional<MaskPoint> pressed;
    std::optional<PointI> grabbed;
  };
  const Case cases[] = {
      {"no press point: where the pointer is", 1, std::nullopt, std::nullopt},
      {"page pixels at scale 1", 1, MaskPoint{100, 700.5}, PointI{1408, 892}},
      {"page pixels at scale 2", 2, MaskPoint{100, 300.25}, PointI{1508, 792}},
      {"not a number: where the pointer is", 1, MaskPoint{NAN, 3}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shell.scale = c.scale;
    ASSERT_TRUE(*start_drag(app, c.pressed));
    EXPECT_EQ(shell.drags_grabbed.back(), c.grabbed);
  }
}

TEST_F(DragTest, LockedLayoutRefusesTheDrag) {
  WindowLayout l;
  l.locked = true;
  set_layout(l);
  auto r = start_drag(app);
  ASSERT_TRUE(r.ok());
  EXPECT_FALSE(*r);
  EXPECT_FALSE(pending());
  EXPECT_TRUE(shell.calls.empty());
}

TEST_F(DragTest, FailedSystemDragRejectsAndEndsAsADragWithoutMove) {
  shell.failures["start_move_drag"] = "no pointer grab";
  auto r = start_drag(app);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "no pointer grab");
  EXPECT_TRUE(pending());
  settle_drag(app);
  poll_after(250);
  EXPECT_FALSE(pending());
  EXPECT_TRUE(shell.emitted.empty());
}

TEST_F(DragTest, WaitsForTheButtonAndForQuiet) {
  ASSERT_TRUE(*start_drag(app));
  shell.button_down = true;
  move_to({20, 160});
  poll_after(1000);
  EXPECT_TRUE(pending());  // button still down
  shell.button_down = false;
  move_to({21, 160});  // released just after a last small move
  settle_drag(app);
  poll_after(200);
  EXPECT_TRUE(pending());
  poll_after(60);
  EXPECT_FALSE(pending());
  EXPECT_EQ(shell.outer_pos, (PointI{0, 172}));
  EXPECT_EQ(settled_events(), 1u);
}

TEST_F(DragTest, HostsOwnMoveDuringADragIsNotCounted) {
  ASSERT_TRUE(*start_drag(app));
  set_window_position(app, 1308, 172);
  move_to({1308, 172});  // the event of our own move
  {
    MutexLock lock(st->programmatic_move_mu);
    EXPECT_TRUE(st->programmatic_move.has_value());  // the record stays
  }
  settle_drag(app);
  poll_after(300);
  EXPECT_EQ(settled_events(), 0u);  // counted as a drag without a move

  ASSERT_TRUE(*start_drag(app));
  move_to({700, 100});  // a real move clears the record and counts
  {
    MutexLock lock(st->programmatic_move_mu);
    EXPECT_FALSE(st->programmatic_move.has_value());
  }
  settle_drag(app);
  poll_after(300);
  EXPECT_EQ(settled_events(), 1u);
}

TEST_F(DragTest, MoveReportedJustAfterTheReleaseStillCounts) {
  // The window manager tells of the move only after the button is up, and
  // the press itself is older than the quiet.
  ASSERT_TRUE(*start_drag(app));
  shell.button_down = true;
  poll_after(2000);
  shell.button_down = false;
  settle_drag(app);
  EXPECT_TRUE(pending());  // the release alone does not end the drag
  shell.sleep_ms(60);
  move_to({700, 100});
  poll_after(200);
  EXPECT_TRUE(pending());
  poll_after(60);
  EXPECT_FALSE(pending());
  EXPECT_EQ(settled_events(), 1u);
  EXPECT_EQ(layout_writes(), 1u);
}

TEST_F(DragTest, MovesOutsideADragAndBeforeSetUpChangeNothing) {
  move_to({5, 5});
  poll_after(300);
  EXPECT_TRUE(shell.emitted.empty());
  MutexLock lock(st->last_drag_move_mu);
  EXPECT_FALSE(st->last_drag_move.has_value());
}

TEST_F(DragTest, DropMostlyOnASecondMonitorStoresThatMonitor) {
  shell.monitor_list.push_back(monitor_1080("DP-2", {1920, 0, 2560, 1440}, 1400, 2.0, false));
  drag_to({1700, 300});  // centre at x 2006
  EXPECT_EQ(layout().monitor_id, "DP-2");
  EXPECT_EQ(shell.outer_pos, (PointI{1920, 300}));  // clamped in, 0 from the left edge
  EXPECT_EQ(layout().edge, DockEdge::kLeft);
}

TEST_F(DragTest, ScaleChangeOfTheStripIsAnnounced) {
  WindowEvent e;
  e.kind = WindowEvent::Kind::kScaleChanged;
  e.scale_factor = 1.5;
  on_overlay_window_event(app, "other", e);
  EXPECT_TRUE(shell.emitted.empty());
  on_overlay_window_event(app, "overlay", e);
  ASSERT_EQ(shell.emitted.size(), 1u);
  EXPECT_EQ(shell.emitted[0].event, "window://scale-changed");
  EXPECT_EQ(shell.emitted[0].payload.dump(), R"({"scaleFactor":1.5})");
  EXPECT_TRUE(shell.resizes.empty());
}

TEST(DragBeforeSetUpTest, MoveEventWithoutStateIsPassedOver) {
  FakeShell shell;
  testing::MemoryFiles files;
  App app(shell, files);
  WindowEvent e;
  e.kind = WindowEvent::Kind::kMoved;
  on_overlay_window_event(app, "overlay", e);  // must not throw
}

}  // namespace
}  // namespace sorvane
