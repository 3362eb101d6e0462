// One table of Shell answers that every shell must give alike: the tray's
// errors, the units of window geometry and the window state calls. Run on
// FakeShell (fake_shell_parity_test.cc) and on LinuxShell under a private
// Xvfb (linux_shell_parity_test.cc), at scale 1 and at scale 2. The window
// starts hidden, with no tray.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/shell.h"

namespace sorvane::testing {

inline std::string error_of(const Status& s) { return s ? "ok" : s.error(); }
template <class T>
std::string error_of(const Result<T>& r) {
  return r ? "ok" : r.error();
}

inline void expect_tray_parity(Shell& shell) {
  using Kind = TrayItem::Kind;
  struct Row {
    const char* name;
    std::function<std::string()> call;
    std::string want;
  };
  const std::vector<TrayItem> items = {{Kind::kNormal, "toggle", "Hide café"},
                                       {Kind::kCheck, "lock", "Lock position"},
                                       {Kind::kSeparator, "", ""},
                                       {Kind::kNormal, "quit", "Quit"}};
  const Row rows[] = {
      {"title before the tray", [&] { return error_of(shell.set_tray_title("x")); }, "no tray icon"},
      {"text before the tray", [&] { return error_of(shell.set_tray_item_text("toggle", "x")); },
       "no tray item toggle"},
      {"insert before the tray", [&] { return error_of(shell.insert_tray_item(0, items[0])); },
       "no tray menu position 0"},
      {"create", [&] { return error_of(shell.create_tray(items, "Sorvane")); }, "ok"},
      {"create twice", [&] { return error_of(shell.create_tray(items, "Sorvane")); }, "the tray icon already exists"},
      {"title", [&] { return error_of(shell.set_tray_title("Sorvane: paused")); }, "ok"},
      {"text of an unknown id", [&] { return error_of(shell.set_tray_item_text("nope", "x")); }, "no tray item nope"},
      {"text", [&] { return error_of(shell.set_tray_item_text("toggle", "Show café")); }, "ok"},
      {"enable an unknown id", [&] { return error_of(shell.set_tray_item_enabled("nope", false)); },
       "no tray item nope"},
      {"mark a normal item", [&] { return error_of(shell.set_tray_item_checked("toggle", true)); },
       "no check item toggle"},
      {"read the mark of a normal item", [&] { return error_of(shell.tray_item_checked("quit")); },
       "no check item quit"},
      {"mark", [&] { return error_of(shell.set_tray_item_checked("lock", true)); }, "ok"},
      {"read the mark", [&] { return shell.tray_item_checked("lock").value() ? "checked" : "clear"; }, "checked"},
      {"insert past the end", [&] { return error_of(shell.insert_tray_item(5, items[0])); }, "no tray menu position 5"},
      {"insert at the end",
       [&] {
         return error_of(shell.insert_tray_item(4, {Kind::kNormal, "more", "More"}));
       },
       "ok"},
      {"inserted item is there", [&] { return error_of(shell.set_tray_item_enabled("more", false)); }, "ok"},
      {"remove past the end", [&] { return error_of(shell.remove_tray_item(5)); }, "no tray menu position 5"},
      {"remove the separator", [&] { return error_of(shell.remove_tray_item(2)); }, "ok"},
      {"later entries moved up", [&] { return error_of(shell.remove_tray_item(3)); }, "ok"},
      {"removed item is gone", [&] { return error_of(shell.set_tray_item_text("more", "x")); }, "no tray item more"},
  };
  for (const Row& row : rows) EXPECT_EQ(row.call(), row.want) << row.name;
}

// `scale` is the window's whole scale factor (1, or 2 under GDK_SCALE=2).
inline void expect_window_parity(Shell& shell, int scale) {
  EXPECT_TRUE(shell.has_window("overlay"));
  EXPECT_FALSE(shell.has_window("main"));
  ASSERT_EQ(shell.window_scale_factor().value(), scale);
  EXPECT_FALSE(shell.window_visible().value());

  // Focusing never shows a window the visibility rule keeps hidden.
  ASSERT_TRUE(shell.focus_window());
  EXPECT_FALSE(shell.window_visible().value());
  // window_view() answers what the single reads answer, after every change.
  EXPECT_FALSE(shell.window_view().value().visible);
  ASSERT_TRUE(shell.show_window());
  EXPECT_TRUE(shell.window_visible().value());
  EXPECT_TRUE(shell.window_view().value().visible);
  ASSERT_TRUE(shell.hide_window());
  EXPECT_FALSE(shell.window_visible().value());
  EXPECT_FALSE(shell.window_view().value().visible);

  ASSERT_TRUE(shell.set_always_on_top(true));
  ASSERT_TRUE(shell.set_ignore_cursor_events(true));
  ASSERT_TRUE(shell.set_ignore_cursor_events(false));
  ASSERT_TRUE(shell.set_window_shape(std::vector<RectI>{{0, 100, 612, 768}}));
  ASSERT_TRUE(shell.set_window_shape(std::nullopt));
  EXPECT_TRUE(shell.compositing());

  // Physical pixels in, back as the whole application pixels the window got:
  // sizes round up (never less than asked, never empty), positions round down.
  struct SizeRow {
    SizeU request, at_1, at_2;
  };
  const SizeRow sizes[] = {
      {{612, 868}, {612, 868}, {612, 868}},
      {{613, 867}, {613, 867}, {614, 868}},
      {{1, 0}, {1, 1}, {2, 2}},
  };
  for (const SizeRow& row : sizes) {
    SCOPED_TRACE(::testing::Message() << "size " << row.request.w << "x" << row.request.h);
    ASSERT_TRUE(shell.set_size(row.request));
    EXPECT_EQ(shell.inner_size().value(), scale == 1 ? row.at_1 : row.at_2);
    EXPECT_EQ(shell.window_view().value().inner_size, scale == 1 ? row.at_1 : row.at_2);
  }
  struct PointRow {
    PointI request, at_1, at_2;
  };
  const PointRow points[] = {
      {{100, 40}, {100, 40}, {100, 40}},
      {{101, 41}, {101, 41}, {100, 40}},
      {{-101, -3}, {-101, -3}, {-102, -4}},
  };
  for (const PointRow& row : points) {
    SCOPED_TRACE(::testing::Message() << "position " << row.request.x << "," << row.request.y);
    ASSERT_TRUE(shell.set_position(row.request));
    PointI want = scale == 1 ? row.at_1 : row.at_2;
    EXPECT_EQ(shell.outer_position().value(), want);
    EXPECT_EQ(shell.inner_position().value(), want);  // no frame
    EXPECT_EQ(shell.window_view().value().inner_position, want);
  }
}

// Starting a program: what is refused before any platform call.
inline void expect_process_parity(Shell& shell) {
  EXPECT_EQ(error_of(shell.start_detached("sorvane")), "cannot start sorvane: not an absolute path");
  EXPECT_EQ(error_of(shell.start_detached("")), "cannot start : not an absolute path");
  EXPECT_EQ(error_of(shell.start_detached(std::string("/bin/true") + '\0' + " --x")),
            "cannot start a program whose path holds a NUL byte");
}

}  // namespace sorvane::testing
