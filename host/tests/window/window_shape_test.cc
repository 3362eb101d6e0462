#include "window/window_shape.h"

#include <gtest/gtest.h>

#include <cmath>

#include "window/clickthrough.h"
#include "window/drag.h"
#include "window_fixture.h"

namespace sorvane {
namespace {

using testing::WindowScene;

TEST(ShapeRects, WholePixelsGrownOutwardPlusTheOrigin) {
  struct Row {
    const char* name;
    MaskRect rect;
    MaskPoint origin;
    std::vector<RectI> want;
  };
  const Row rows[] = {
      {"whole pixels", {10, 20, 30, 40}, {0, 0}, {{10, 20, 30, 40}}},
      {"origin added", {10, 20, 30, 40}, {5, 7}, {{15, 27, 30, 40}}},
      {"halves grow outward", {10.5, 20.5, 3, 3}, {0, 0}, {{10, 20, 4, 4}}},
      {"a sliver keeps one pixel", {3.2, 3.2, 0.1, 0.1}, {0, 0}, {{3, 3, 1, 1}}},
      {"negative origin", {0, 0, 4, 4}, {-1.5, 0}, {{-2, 0, 5, 4}}},
      {"empty", {10, 10, 0, 5}, {0, 0}, {}},
      {"negative size", {10, 10, -4, 5}, {0, 0}, {}},
      {"not a number", {NAN, 10, 4, 5}, {0, 0}, {}},
      {"infinite", {0, 0, INFINITY, 5}, {0, 0}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(shape_rects(HitMask{{row.rect}, row.origin, 1, std::nullopt}), row.want);
  }
}

struct WindowShapeTest : WindowScene {
  void compositor(bool running) {
    shell.composited = running;
    on_overlay_window_event(app, "overlay", WindowEvent{WindowEvent::Kind::kCompositingChanged, {}, 1.0});
  }
  static HitMask room_and_bar() { return HitMask{{{0, 300, 612, 568}, {200, 250, 210, 28}}, {0, 0}, 2, std::nullopt}; }
};

// A compositor that ignores alpha reports itself like any other, so the cut
// stays whether one runs or not.
TEST_F(WindowShapeTest, CutToTheMaskWithOrWithoutACompositor) {
  const std::vector<RectI> cut = {{0, 300, 612, 568}, {200, 250, 210, 28}};
  set_hit_mask(app, room_and_bar());
  EXPECT_EQ(shell.shape, cut);

  compositor(false);
  EXPECT_EQ(shell.shape, cut);

  // The cut follows the page's next mask.
  set_hit_mask(app, HitMask{{{0, 300, 612, 568}}, {0, 0}, 2, std::nullopt});
  EXPECT_EQ(shell.shape, (std::vector<RectI>{{0, 300, 612, 568}}));

  compositor(true);
  EXPECT_EQ(shell.shape, (std::vector<RectI>{{0, 300, 612, 568}}));
}

TEST_F(WindowShapeTest, TheCutFollowsWhatThePageDrawsNotTheHitMargin) {
  // A card that catches the mouse 6 px beyond its edges draws only itself.
  HitMask mask{{{94, 44, 212, 112}, {0, 300, 612, 568}}, {0, 0}, 1, std::nullopt};
  mask.shape = std::vector<MaskRect>{{100, 50, 200, 100}, {0, 300, 612, 568}};
  set_hit_mask(app, mask);
  EXPECT_EQ(shell.shape, (std::vector<RectI>{{100, 50, 200, 100}, {0, 300, 612, 568}}));
  // The window takes the pointer over the margin too, before any poll switches it.
  EXPECT_EQ(shell.catch_rects, (std::vector<RectI>{{94, 44, 212, 112}, {0, 300, 612, 568}}));
  // An empty drawn shape is a page that drew nothing yet: whole, not invisible.
  mask.shape = std::vector<MaskRect>{};
  set_hit_mask(app, mask);
  EXPECT_EQ(shell.shape, std::nullopt);
}

TEST_F(WindowShapeTest, APageThatDrewNothingYetLeavesTheWindowWhole) {
  set_hit_mask(app, HitMask{});
  EXPECT_EQ(shell.shape, std::nullopt);
  set_hit_mask(app, HitMask{{{0, 0, 0, 0}}, {0, 0}, 1, std::nullopt});
  EXPECT_EQ(shell.shape, std::nullopt);
}

TEST_F(WindowShapeTest, AFailureLeavesALineAndTheWindowAsItWas) {
  set_hit_mask(app, room_and_bar());
  ASSERT_TRUE(shell.shape);
  shell.failures = {{"set_window_shape", "no screen"}};
  ::testing::internal::CaptureStderr();
  set_hit_mask(app, HitMask{{{0, 300, 612, 568}}, {0, 0}, 2, std::nullopt});
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[sorvane] failed to shape the window: no screen\n");
  EXPECT_EQ(shell.shape, (std::vector<RectI>{{0, 300, 612, 568}, {200, 250, 210, 28}}));
}

TEST_F(WindowShapeTest, NoWindowNoCut) {
  shell.window_exists = false;
  set_hit_mask(app, room_and_bar());
  EXPECT_EQ(std::count(shell.calls.begin(), shell.calls.end(), "set_window_shape"), 0);
}

}  // namespace
}  // namespace sorvane
