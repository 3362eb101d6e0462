#include "window/fullscreen.h"

#include <gtest/gtest.h>

#include "window_fixture.h"

namespace sorvane {
namespace {

using testing::monitor_1080;
using testing::WindowScene;

// The other fields keep their defaults, so a table row changes just the properties it is about.
ForegroundWindow front(RectI rect) {
  ForegroundWindow w;
  w.visible = true;
  w.rect = rect;
  return w;
}

TEST(ForegroundTest, Table) {
  Monitors monitors = {monitor_1080("A"), monitor_1080("B", {1920, 0, 1920, 1080}, 1040, 1, false)};
  // The strip runs from x 1308 to 1920 and so lies wholly on A. That is why a window covering B
  // alone answers kNo.
  RectI strip{1308, 172, 612, 868};
  auto with = [](ForegroundWindow w, auto change) {
    change(w);
    return w;
  };
  struct Row {
    const char* name;
    std::optional<ForegroundWindow> window;
    // kNo and kUndecided must stay apart: on kNo the detector shows a hidden strip again, while an
    // undecided pass leaves it as it is.
    FullscreenAnswer want;
  };
  const Row rows[] = {
      {"borderless covering A", front({0, 0, 1920, 1080}), FullscreenAnswer::kYes},
      {"overhanging A", front({-8, -8, 1936, 1096}), FullscreenAnswer::kYes},
      {"one pixel short", front({0, 0, 1920, 1079}), FullscreenAnswer::kNo},
      {"maximised with a title bar",
       with(front({-8, -8, 1936, 1056}),
            [](auto& w) {
              // From y -8 a height of 1056 ends at 1048, so 32 pixels of A stay free at the bottom
              // although the other three sides overhang.
              w.maximized = true;
              w.has_caption = true;
            }),
       FullscreenAnswer::kNo},
      {"maximised without caption", with(front({0, 0, 1920, 1080}), [](auto& w) { w.maximized = true; }),
       FullscreenAnswer::kYes},
      {"covering the other monitor", front({1920, 0, 1920, 1080}), FullscreenAnswer::kNo},
      {"desktop", with(front({0, 0, 1920, 1080}), [](auto& w) { w.kind = ForegroundKind::kDesktop; }),
       FullscreenAnswer::kNo},
      {"dock", with(front({0, 0, 1920, 1080}), [](auto& w) { w.kind = ForegroundKind::kDock; }), FullscreenAnswer::kNo},
      {"minimised", with(front({0, 0, 1920, 1080}), [](auto& w) { w.minimized = true; }), FullscreenAnswer::kNo},
      {"invisible", with(front({0, 0, 1920, 1080}), [](auto& w) { w.visible = false; }), FullscreenAnswer::kNo},
      {"the strip itself", with(front({0, 0, 1920, 1080}), [](auto& w) { w.is_own = true; }),
       FullscreenAnswer::kUndecided},
      {"nothing in front", std::nullopt, FullscreenAnswer::kUndecided},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(foreground_is_fullscreen(r.window, strip, monitors), r.want);
  }
  // Without the strip's rectangle the monitor comparison is skipped.
  EXPECT_EQ(foreground_is_fullscreen(front({1920, 0, 1920, 1080}), std::nullopt, monitors), FullscreenAnswer::kYes);
  // No monitor to measure against: undecided.
  EXPECT_EQ(foreground_is_fullscreen(front({0, 0, 1920, 1080}), strip, {}), FullscreenAnswer::kUndecided);
}

TEST(ForegroundTest, NearestMonitorWithoutOverlap) {
  Monitors monitors = {monitor_1080("A"), monitor_1080("B", {1920, 0, 1920, 1080}, 1040, 1, false)};
  // The answer is an index into the list. x 4000 is past B's right edge at 3840, and the next
  // rectangle is left of and below A, so with no shared area the closer monitor has to win.
  EXPECT_EQ(nearest_monitor({4000, 10, 10, 10}, monitors), 1u);
  EXPECT_EQ(nearest_monitor({-500, 2000, 10, 10}, monitors), 0u);
  EXPECT_EQ(nearest_monitor({1900, 0, 100, 10}, monitors), 1u);  // 80 of 100 columns on B
}

struct DetectorTest : WindowScene {
  FullscreenDetector detector{app};
  DetectorTest() {
    st->fitted = true;
    shell.visible = true;
    shell.size = {612, 868};
    shell.outer_pos = {1308, 172};
  }
  // Events pile up over a test, so the counts include earlier passes unless shell.emitted is
  // cleared.
  std::vector<std::string> fullscreen_events() {
    std::vector<std::string> out;
    for (const auto& e : shell.emitted) {
      if (e.event == "system://fullscreen") out.push_back(e.payload.dump());
    }
    return out;
  }
};

TEST_F(DetectorTest, HidesOnceAndShowsAgain) {
  shell.foreground = front({0, 0, 1920, 1080});
  EXPECT_TRUE(detector.pass());
  EXPECT_TRUE(detector.pass());
  EXPECT_EQ(fullscreen_events(), std::vector<std::string>{R"({"fullscreen":true})"});
  EXPECT_FALSE(shell.visible);
  EXPECT_EQ(shell.sleeps, (std::vector<int64_t>{2000, 2000}));

  shell.foreground = std::nullopt;  // a moment of doubt changes nothing
  detector.pass();
  EXPECT_FALSE(shell.visible);

  shell.foreground = front({0, 0, 1920, 1080});
  // The desktop covers the monitor too, but its kind makes the answer a definite no, and that
  // brings the strip back.
  shell.foreground->kind = ForegroundKind::kDesktop;
  detector.pass();
  EXPECT_EQ(fullscreen_events(), (std::vector<std::string>{R"({"fullscreen":true})", R"({"fullscreen":false})"}));
  EXPECT_TRUE(shell.visible);
}

TEST_F(DetectorTest, TurningTheSettingOffWhileHiddenShowsAtOnce) {
  shell.foreground = front({0, 0, 1920, 1080});
  detector.pass();
  shell.emitted.clear();
  set_hide_on_fullscreen(app, false);
  EXPECT_EQ(fullscreen_events(), std::vector<std::string>{R"({"fullscreen":false})"});
  EXPECT_TRUE(shell.visible);
  set_hide_on_fullscreen(app, false);  // not hidden any more: nothing
  detector.pass();                     // setting off: no test
  set_hide_on_fullscreen(app, true);   // nothing until a pass finds a covering window
  // The list was cleared after the first pass, so this one event is the command's own, sent
  // without waiting for a pass.
  EXPECT_EQ(fullscreen_events().size(), 1u);
  detector.pass();
  EXPECT_EQ(fullscreen_events().size(), 2u);
}

TEST_F(DetectorTest, PassWithSettingOffClearsAFlagSetJustBefore) {
  st->hidden_for_fullscreen = true;  // a pass that raced the command
  st->hide_on_fullscreen = false;
  shell.visible = false;
  detector.pass();
  EXPECT_EQ(fullscreen_events(), std::vector<std::string>{R"({"fullscreen":false})"});
  EXPECT_TRUE(shell.visible);
}

TEST_F(DetectorTest, UsersHideWinsButEventsStillFollowTheFrontWindow) {
  st->hidden_by_user = true;
  shell.visible = false;
  shell.foreground = front({0, 0, 1920, 1080});
  detector.pass();
  // 800 by 600 covers no monitor, so the second event says false; the strip still stays hidden
  // because hidden_by_user is set.
  shell.foreground = front({0, 0, 800, 600});
  detector.pass();
  EXPECT_EQ(fullscreen_events().size(), 2u);
  EXPECT_FALSE(shell.visible);
}

TEST_F(DetectorTest, RescuesEveryPassAndEndsOnQuit) {
  st->hide_on_fullscreen = false;
  // The rescue does not hang on the fullscreen setting, which is off here.
  shell.outer_pos = {3000, 3000};
  detector.pass();
  EXPECT_EQ(shell.outer_pos, (PointI{1308, 172}));
  shell.window_exists = false;
  EXPECT_TRUE(detector.pass());
  st->quitting = true;
  EXPECT_FALSE(detector.pass());  // ends even without the window
}

}  // namespace
}  // namespace sorvane
