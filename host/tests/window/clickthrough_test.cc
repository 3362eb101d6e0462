#include "window/clickthrough.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "window_fixture.h"

namespace sorvane {
namespace {

using testing::WindowScene;

TEST(HitTest, Table) {
  HitMask mask;
  mask.rects = {{10, 20, 30, 40}};
  PointI inner{100, 200};
  struct Row {
    PointF cursor;
    bool hit;
  };
  for (auto r : {Row{{110, 220}, true}, Row{{139.5, 259.5}, true}, Row{{140, 230}, false}, Row{{120, 260}, false},
                 Row{{109.9, 230}, false}}) {
    SCOPED_TRACE(::testing::Message() << r.cursor.x << "," << r.cursor.y);
    EXPECT_EQ(hit_mask_contains(mask, r.cursor, inner), r.hit);
  }
  mask.origin = {5, 7};
  EXPECT_FALSE(hit_mask_contains(mask, {110, 220}, inner));
  EXPECT_TRUE(hit_mask_contains(mask, {115, 227}, inner));
}

TEST(HitTest, EmptyAndNotANumberRectanglesNeverHit) {
  PointI inner{0, 0};
  for (MaskRect r : {MaskRect{0, 0, 0, 10}, MaskRect{0, 0, 10, -1}, MaskRect{NAN, 0, 10, 10}, MaskRect{0, 0, NAN, 10},
                     MaskRect{0, NAN, 10, 10}, MaskRect{0, 0, 10, NAN}}) {
    HitMask mask;
    mask.rects = {r};
    EXPECT_FALSE(hit_mask_contains(mask, {1, 1}, inner));
  }
  HitMask mask;
  mask.rects = {{0, 0, 10, 10}};
  EXPECT_FALSE(hit_mask_contains(mask, {NAN, 1}, inner));
  mask.origin = {NAN, 0};
  EXPECT_FALSE(hit_mask_contains(mask, {1, 1}, inner));
}

struct PollerTest : WindowScene {
  ClickthroughPoller poller{app};
  PollerTest() {
    shell.visible = true;
    shell.outer_pos = {100, 200};
    HitMask mask;
    mask.rects = {{10, 20, 30, 40}};
    set_hit_mask(app, mask);
  }
  void cursor_in() { shell.cursor = {120, 230}; }
  void cursor_out() { shell.cursor = {500, 500}; }
  // The switch requests of one pass: "catch", "pass" or "" for none.
  std::string run() {
    shell.calls.clear();
    EXPECT_TRUE(poller.pass());
    if (shell.calls.empty()) return "";
    EXPECT_EQ(shell.calls, std::vector<std::string>{"set_ignore_cursor_events"});
    return shell.ignore_cursor ? "pass" : "catch";
  }
};

TEST_F(PollerTest, EnteringAndLeavingWithOnePassOfGrace) {
  cursor_in();
  EXPECT_EQ(run(), "catch");
  EXPECT_EQ(run(), "");
  cursor_out();
  EXPECT_EQ(run(), "");  // grace: still catching
  EXPECT_EQ(run(), "pass");
  EXPECT_EQ(run(), "");
  cursor_in();
  EXPECT_EQ(run(), "catch");
  cursor_out();
  EXPECT_EQ(run(), "");
  cursor_in();  // back within the grace pass: no switch at all
  EXPECT_EQ(run(), "");
  EXPECT_EQ(poller.misses(), 0u);
}

TEST_F(PollerTest, NoMaskFirstCatchesThenPasses) {
  set_hit_mask(app, HitMask{});
  cursor_in();
  EXPECT_EQ(run(), "catch");
  EXPECT_EQ(run(), "pass");
}

TEST_F(PollerTest, HiddenWindowMakesNoTestAndNoSwitch) {
  cursor_in();
  EXPECT_EQ(run(), "catch");
  shell.visible = false;
  cursor_out();
  EXPECT_EQ(run(), "");
  EXPECT_EQ(run(), "");
  EXPECT_EQ(poller.misses(), 0u);
  shell.visible = true;
  EXPECT_EQ(run(), "");  // the grace pass again after showing
  EXPECT_EQ(run(), "pass");
}

TEST_F(PollerTest, FailedSwitchIsRetriedUntilItWorksOrIsNoLongerWanted) {
  cursor_in();
  EXPECT_EQ(run(), "catch");
  cursor_out();
  run();
  shell.failures["set_ignore_cursor_events"] = "X error";
  for (int i = 0; i < 3; ++i) {
    shell.calls.clear();
    poller.pass();
    EXPECT_EQ(shell.calls, std::vector<std::string>{"set_ignore_cursor_events"});  // asked every pass
  }
  EXPECT_EQ(poller.applied_ignore(), false);
  shell.failures.clear();
  EXPECT_EQ(run(), "pass");
  EXPECT_EQ(poller.applied_ignore(), true);

  // Failing while the cursor comes back: the wish returns to the remembered
  // state, so the requests stop.
  cursor_in();
  shell.failures["set_ignore_cursor_events"] = "X error";
  shell.calls.clear();
  poller.pass();
  EXPECT_EQ(shell.calls.size(), 1u);
  cursor_out();
  shell.calls.clear();
  poller.pass();  // the grace pass still wants catching
  EXPECT_EQ(shell.calls.size(), 1u);
  shell.calls.clear();
  poller.pass();
  poller.pass();
  EXPECT_TRUE(shell.calls.empty());
}

TEST_F(PollerTest, SleepsFirstRestsAndSettlesDragsWhileHiddenAndStopsOnQuitOnlyWithAWindow) {
  shell.visible = false;
  shell.size = {612, 868};
  {
    MutexLock lock(st->drag_started_mu);
    st->drag_started = shell.monotonic_ms();
  }
  {
    MutexLock lock(st->last_drag_move_mu);
    st->last_drag_move = shell.monotonic_ms();
  }
  for (int i = 0; i < 5; ++i) poller.pass();
  // Hidden, the poll rests after the first pass; a drag still settles.
  EXPECT_EQ(shell.sleeps,
            (std::vector<int64_t>{kClickthroughPeriodMs, kClickthroughRestPeriodMs, kClickthroughRestPeriodMs,
                                  kClickthroughRestPeriodMs, kClickthroughRestPeriodMs}));
  EXPECT_EQ(shell.emitted_events(), std::vector<std::string>{"window://drag-settled"});

  st->quitting = true;
  shell.window_exists = false;
  EXPECT_TRUE(poller.pass());  // quitting is only looked at when the window exists
  shell.window_exists = true;
  EXPECT_FALSE(poller.pass());
}

TEST_F(PollerTest, RestsWhileThePointerStaysPutAwayFromTheWindow) {
  auto periods = [&](int n) {
    std::vector<int64_t> out;
    for (int i = 0; i < n; ++i) {
      poller.pass();
      out.push_back(poller.period_ms());
    }
    return out;
  };
  cursor_out();
  auto still = periods(static_cast<int>(kClickthroughStillPasses) + 2);
  EXPECT_EQ(still.front(), kClickthroughPeriodMs);
  EXPECT_EQ(still.back(), kClickthroughRestPeriodMs);
  EXPECT_EQ(run(), "");
  // The first pass that sees the pointer move is back at the full rate.
  shell.cursor = {510, 500};
  EXPECT_EQ(periods(1), std::vector<int64_t>{kClickthroughPeriodMs});
  // Resting still over the window (between hit rectangles) keeps the full rate.
  shell.cursor = {300, 250};
  auto over = periods(static_cast<int>(kClickthroughStillPasses) + 2);
  EXPECT_EQ(over.back(), kClickthroughPeriodMs);
  EXPECT_EQ(shell.sleeps.back(), kClickthroughPeriodMs);
  // Hidden: the pass ends early and rests, wherever the pointer is; shown
  // again under a pointer over the window, the full rate is back at once.
  shell.visible = false;
  EXPECT_EQ(periods(1), std::vector<int64_t>{kClickthroughRestPeriodMs});
  shell.visible = true;
  EXPECT_EQ(periods(1), std::vector<int64_t>{kClickthroughPeriodMs});
}

TEST_F(PollerTest, AShellThatWakesOnChangesRestsUntilThenAndNeverAtFullRate) {
  shell.watches_changes = true;
  cursor_out();
  for (uint32_t i = 0; i < kClickthroughStillPasses + 3; ++i) poller.pass();
  // Only rests are watched, and a still pointer is watched from where it is.
  ASSERT_EQ(shell.watched_sleeps.size(), 2u);
  for (const auto& rest : shell.watched_sleeps) {
    EXPECT_EQ(rest.ms, kClickthroughWatchedRestMs);
    EXPECT_EQ(rest.pointer_at, std::optional<PointF>(shell.cursor));
  }
  EXPECT_EQ(std::count(shell.sleeps.begin(), shell.sleeps.end(), kClickthroughPeriodMs),
            static_cast<long>(kClickthroughStillPasses + 1));
  // Hidden, only the window's change ends the rest, wherever the pointer goes.
  shell.watched_sleeps.clear();
  shell.visible = false;
  poller.pass();  // ends the rest the still pointer began
  poller.pass();
  ASSERT_EQ(shell.watched_sleeps.size(), 2u);
  EXPECT_EQ(shell.watched_sleeps[1].pointer_at, std::nullopt);
  // Over the window the pointer is never watched, only polled.
  shell.visible = true;
  shell.cursor = {300, 250};
  shell.watched_sleeps.clear();
  for (uint32_t i = 0; i < kClickthroughStillPasses + 3; ++i) poller.pass();
  EXPECT_EQ(shell.watched_sleeps.size(), 1u);  // the rest the hidden pass asked for
  EXPECT_EQ(poller.period_ms(), kClickthroughPeriodMs);
}

// The page hears where the pointer is from the poll, in its own pixels, and
// only when that changed: moves outside the window and a pointer at rest
// send nothing.
TEST_F(PollerTest, TellsThePageWhereThePointerIsWhenItChanges) {
  shell.scale = 2;
  auto reports = [&] {
    std::vector<std::string> out;
    for (const auto& e : shell.emitted) {
      if (e.event == kPointerEvent) out.push_back(e.payload.dump());
    }
    shell.emitted.clear();
    return out;
  };
  cursor_out();
  poller.pass();
  EXPECT_TRUE(reports().empty()) << "the page assumes outside until told";
  shell.cursor = {300, 250};  // over the window's clear part
  poller.pass();
  poller.pass();
  EXPECT_EQ(reports(), std::vector<std::string>{R"({"inside":true,"x":100.0,"y":25.0})"});
  cursor_in();
  poller.pass();
  EXPECT_EQ(reports(), std::vector<std::string>{R"({"inside":true,"x":10.0,"y":15.0})"});
  cursor_out();
  poller.pass();
  shell.cursor = {600, 600};
  poller.pass();
  EXPECT_EQ(reports(), std::vector<std::string>{R"({"inside":false,"x":200.0,"y":150.0})"});
  // Hidden under the pointer: it is no longer in the window; a failed send is sent again.
  cursor_in();
  poller.pass();
  reports();
  shell.visible = false;
  shell.failures["emit"] = "no page";
  poller.pass();
  shell.failures.clear();
  poller.pass();
  poller.pass();
  EXPECT_EQ(reports(), std::vector<std::string>{R"({"inside":false,"x":0.0,"y":0.0})"});
}

// The shell sends an event into the page whether or not it listens yet: a
// report sent before the page's first listen (at start, or after a reload)
// is lost. Once the page listens, a pointer resting in the window is
// reported again, once, without having to move.
TEST_F(PollerTest, APageThatListensLaterHearsWhereThePointerRests) {
  auto reports = [&] {
    size_t n = std::count_if(shell.emitted.begin(), shell.emitted.end(),
                             [](const FakeShell::Emitted& e) { return e.event == kPointerEvent; });
    shell.emitted.clear();
    return n;
  };
  cursor_in();
  poller.pass();
  EXPECT_EQ(reports(), 1u);  // unheard: nobody listens yet
  poller.pass();
  EXPECT_EQ(reports(), 0u);
  shell.listens += 3;  // the page is up and listens
  poller.pass();
  EXPECT_EQ(reports(), 1u);
  poller.pass();
  poller.pass();
  EXPECT_EQ(reports(), 0u) << "at rest, once is enough";
  shell.listens += 1;  // reloaded
  poller.pass();
  EXPECT_EQ(reports(), 1u);
}

TEST(MaskReaderTest, RectsAndOrigin) {
  auto same = [](const char* text) {
    auto r = mask_rects_from_json(Json::parse(text));
    return r.ok() ? std::optional(*r) : std::nullopt;
  };
  std::vector<MaskRect> want = {{10, 20, 30, 40}};
  EXPECT_EQ(same(R"([[10,20,30,40]])"), want);
  EXPECT_EQ(same(R"([{"x":10,"y":20,"w":30,"h":40}])"), want);
  EXPECT_EQ(same(R"([{"x":1,"y":2,"w":3,"h":4,"z":9}])"), (std::vector<MaskRect>{{1, 2, 3, 4}}));
  EXPECT_EQ(same(R"([[0.5,-2,1e1,4]])"), (std::vector<MaskRect>{{0.5, -2, 10, 4}}));
  EXPECT_EQ(same("[]"), std::vector<MaskRect>{});

  struct Bad {
    const char* text;
    const char* error;
  };
  for (auto b : {Bad{R"([[10,20,30]])", "invalid length 3, expected struct MaskRect with 4 elements"},
                 Bad{R"([[10,20,30,40,50]])", "invalid length 5, expected fewer elements in array"},
                 Bad{R"([{"x":1,"y":2,"w":3}])", "missing field `h`"}, Bad{R"([{"y":2}])", "missing field `x`"},
                 Bad{R"([[1,2,3,"4"]])", "invalid type: string \"4\", expected f64"},
                 Bad{R"([[1,2,3,4],5])", "invalid type: integer `5`, expected struct MaskRect"},
                 Bad{R"({"x":1})", "invalid type: map, expected a sequence"}}) {
    SCOPED_TRACE(b.text);
    auto r = mask_rects_from_json(Json::parse(b.text));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), b.error);
  }

  EXPECT_EQ(*mask_point_from_json(Json::parse("[5,7]")), (MaskPoint{5, 7}));
  EXPECT_EQ(*mask_point_from_json(Json::parse(R"({"x":5,"y":7.5})")), (MaskPoint{5, 7.5}));
  EXPECT_EQ(mask_point_from_json(Json::parse("[5]")).error(),
            "invalid length 1, expected struct Point with 2 elements");
  EXPECT_EQ(mask_point_from_json(Json::parse("null")).error(), "invalid type: null, expected struct Point");
}

}  // namespace
}  // namespace sorvane
