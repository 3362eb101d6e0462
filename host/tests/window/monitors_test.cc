/*
 * Pins down how monitors are named, measured and chosen. The early tests call the pure helpers
 * with hand-built monitors, while the later ones go through list_monitors and host_work_area with
 * the fake shell's monitor list, window position and injected failures. Both routes meet in the
 * same rules: a reported work area is first reduced to the usable one, and a window is matched to
 * a monitor by its rectangle, with the primary monitor as the fallback. Expected heights such as
 * 1032 and 1020 come from that reduction.
 */
#include "window/monitors.h"

#include <gtest/gtest.h>

#include "platform/page_json.h"
#include "window_fixture.h"

namespace sorvane {
namespace {

using testing::monitor_1080;
using testing::WindowScene;

// Work height equals the full 1080, so nothing appears reserved and usable_work_area has to
// subtract its own allowance. The monitor is primary unless a test clears the flag.
PlatformMonitor full_area(double scale, std::string name = "") {
  auto m = monitor_1080(std::move(name), {0, 0, 1920, 1080}, 1080, scale);
  return m;
}

// Unnamed monitors are told apart by their top-left corner, sign included, so one placed left of
// or above the origin still gets a distinct id.
TEST(MonitorTest, IdsUseTheNameElseThePosition) {
  EXPECT_EQ(monitor_id(monitor_1080("DP-2")), "DP-2");
  EXPECT_EQ(monitor_id(monitor_1080("", {-1920, 0, 1920, 1080})), "monitor@-1920,0");
  EXPECT_EQ(monitor_id(monitor_1080("", {0, -1080, 1920, 1080})), "monitor@0,-1080");
}

TEST(MonitorTest, UsableWorkAreaTakesTheTaskbarAllowanceOnlyWhenTheAreaIsTheWholeMonitor) {
  struct Row {
    double scale;
    int64_t h;
  };
  // The allowance is 48 times the scale: 1.25 gives 60, so 1080 - 60 = 1020. A factor below 1
  // counts as 1, which is why 0.75 also ends at 1032.
  for (auto [scale, h] : {Row{1, 1032}, Row{1.25, 1020}, Row{1.5, 1008}, Row{2, 984}, Row{0.75, 1032}}) {
    SCOPED_TRACE(scale);
    EXPECT_EQ(usable_work_area(full_area(scale)), (RectI{0, 0, 1920, h}));
  }
  EXPECT_EQ(usable_work_area(monitor_1080()), (RectI{0, 0, 1920, 1040}));  // panel already reserved
  // Taking 48 from a height of 40 would go negative; the result is held at 1 so the area never
  // becomes empty.
  auto thin = monitor_1080("", {0, 0, 1920, 40}, 40);
  EXPECT_EQ(usable_work_area(thin).h, 1);
  auto huge_scale = full_area(1e300);
  EXPECT_EQ(usable_work_area(huge_scale).h, 1);  // no overflow on a silly factor
}

TEST(MonitorTest, MonitorForRectPrefersTheCentreThenTheLargestOverlap) {
  auto a = monitor_1080("A", {0, 0, 1920, 1080});
  auto b = monitor_1080("B", {1920, 0, 1920, 1080}, 1040, 1, false);
  // The monitors share the edge x = 1920, and that column belongs to B, so a one-pixel shift of
  // the centre changes the answer.
  Monitors both = {a, b};
  EXPECT_EQ(monitor_for_rect({1620, 500, 600, 200}, both)->name, "B");  // centre (1920, 600)
  EXPECT_EQ(monitor_for_rect({1619, 500, 600, 200}, both)->name, "A");  // centre (1919, 600)
  // Centre below both monitors: overlap decides; equal overlaps go to the later one.
  EXPECT_EQ(monitor_for_rect({1820, 1000, 200, 400}, both)->name, "B");
  // Centre (1900, 1200) is on neither monitor. A overlaps 120 x 80 = 9600 pixels and B 80 x 80 =
  // 6400, so A wins although B is later in the list.
  EXPECT_EQ(monitor_for_rect({1800, 1000, 200, 400}, both)->name, "A");
  EXPECT_EQ(monitor_for_rect({5000, 5000, 10, 10}, both), std::nullopt);
  // A 601-wide rectangle's centre is 300 to the right: at x 1619 it is 1919, on A.
  EXPECT_EQ(monitor_for_rect({1619, 0, 601, 10}, both)->name, "A");
}

TEST(MonitorTest, FallbackIsThePrimaryElseTheFirst) {
  auto a = monitor_1080("A", {0, 0, 1920, 1080}, 1040, 1, false);
  auto b = monitor_1080("B", {1920, 0, 1920, 1080}, 1040, 1, true);
  EXPECT_EQ(fallback_monitor({a, b})->name, "B");
  // With no primary left, list order decides; an empty list yields no monitor at all.
  b.primary = false;
  EXPECT_EQ(fallback_monitor({a, b})->name, "A");
  EXPECT_EQ(fallback_monitor({}), std::nullopt);
}

using MonitorCommandTest = WindowScene;

TEST_F(MonitorCommandTest, ListMonitorsAnswersTheCompactRecords) {
  shell.monitor_list = {full_area(1.0)};
  auto got = list_monitors(app);
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(monitors_compact_text(*got),
            R"([{"id":"monitor@0,0","name":"","scaleFactor":1.0,"workArea":{"x":0,"y":0,"w":1920,"h":1032},)"
            R"("rect":{"x":0,"y":0,"w":1920,"h":1080},"primary":true}])");
  // The compact text and the page's JSON must agree byte for byte, including key order and the 1.0
  // scale.
  EXPECT_EQ(page_json_text(monitors_to_json(*got)), monitors_compact_text(*got));

  shell.monitor_list = {full_area(1.25, "eDP-1"), monitor_1080("", {1920, 0, 1920, 1080}, 1040, 1.5, false)};
  got = list_monitors(app);
  ASSERT_TRUE(got.ok());
  ASSERT_EQ(got->size(), 2u);
  EXPECT_EQ((*got)[0].work_area.h, 1020);
  EXPECT_TRUE((*got)[0].primary);
  EXPECT_EQ((*got)[1].id, "monitor@1920,0");
  EXPECT_FALSE((*got)[1].primary);
  EXPECT_NE(monitors_compact_text(*got).find("\"scaleFactor\":1.25"), std::string::npos);
}

TEST_F(MonitorCommandTest, ListMonitorsWithoutPrimaryAndOnFailure) {
  auto m = full_area(1.0);
  m.primary = false;
  shell.monitor_list = {m};
  ASSERT_TRUE(list_monitors(app).ok());
  EXPECT_FALSE((*list_monitors(app))[0].primary);
  // The monitor is still in the list, yet the shell's error text is passed on unchanged instead of
  // a stale answer.
  shell.monitor_error = "display closed";
  auto got = list_monitors(app);
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.error(), "display closed");
}

TEST_F(MonitorCommandTest, HostWorkAreaFollowsTheWindowElseThePrimary) {
  auto b = monitor_1080("B", {1920, 0, 2560, 1440}, 1400, 1, false);
  shell.monitor_list = {monitor_1080("A"), b};
  shell.outer_pos = {2000, 100};
  EXPECT_EQ(host_work_area(app), (ScreenRect{1920, 0, 2560, 1400}));
  shell.outer_pos = {9000, 9000};  // on no monitor
  EXPECT_EQ(host_work_area(app), (ScreenRect{0, 0, 1920, 1040}));
  shell.outer_pos = {2000, 100};
  // The window is back over B, but without its size no rectangle can be formed, so the primary's
  // area is used. The failure stays set for the steps below.
  shell.failures["outer_size"] = "gone";
  EXPECT_EQ(host_work_area(app), (ScreenRect{0, 0, 1920, 1040}));
  shell.monitor_list.clear();
  EXPECT_EQ(host_work_area(app), std::nullopt);
  // A failed monitor query gives no area, just as an empty list does; the error text is not
  // reported here.
  shell.monitor_error = "x";
  EXPECT_EQ(host_work_area(app), std::nullopt);
}

}  // namespace
}  // namespace sorvane
