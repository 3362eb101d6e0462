// One table of Shell answers that every shell must give alike: the tray's
// errors, the units of window geometry and the window state calls. Run on
// FakeShell (fake_shell_parity_test.cc) and on LinuxShell under a private
// Xvfb (linux_shell_parity_test.cc). The window starts hidden, at scale 1,
// with no tray.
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
  const std::vector<TrayItem> items = {
      {Kind::kNormal, "toggle", "Hide café"}, {Kind::kCheck, "lock", "Lock position"},
      {Kind::kSeparator, "", ""},             {Kind::kNormal, "quit", "Quit"}};
  const Row rows[] = {
      {"title before the tray", [&] { return error_of(shell.set_tray_title("x")); }, "no tray icon"},
      {"text before the tray", [&] { return error_of(shell.set_tray_item_text("toggle", "x")); }, "no tray item toggle"},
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
      {"insert past the end", [&] { return error_of(shell.insert_tray_item(5, items[0])); },
       "no tray menu position 5"},
      {"insert at the end", [&] { return error_of(shell.insert_tray_item(4, {Kind::kNormal, "more", "More"})); },
       "ok"},
      {"inserted item is there", [&] { return error_of(shell.set_tray_item_enabled("more", false)); }, "ok"},
      {"remove past the end", [&] { return error_of(shell.remove_tray_item(5)); }, "no tray menu position 5"},
      {"remove the separator", [&] { return error_of(shell.remove_tray_item(2)); }, "ok"},
      {"later entries moved up", [&] { return error_of(shell.remove_tray_item(3)); }, "ok"},
      {"removed item is gone", [&] { return error_of(shell.set_tray_item_text("more", "x")); }, "no tray item more"},
  };
  for (const Row& row : rows) EXPECT_EQ(row.call(), row.want) << row.name;
}

inline void expect_window_parity(Shell& shell) {
  EXPECT_TRUE(shell.has_window("overlay"));
  EXPECT_FALSE(shell.has_window("main"));
  EXPECT_EQ(shell.window_scale_factor().value(), 1.0);
  EXPECT_FALSE(shell.window_visible().value());

  // Focusing never shows a window the visibility rule keeps hidden.
  ASSERT_TRUE(shell.focus_window());
  EXPECT_FALSE(shell.window_visible().value());
  ASSERT_TRUE(shell.show_window());
  EXPECT_TRUE(shell.window_visible().value());
  ASSERT_TRUE(shell.hide_window());
  EXPECT_FALSE(shell.window_visible().value());

  ASSERT_TRUE(shell.set_always_on_top(true));
  ASSERT_TRUE(shell.set_ignore_cursor_events(true));
  ASSERT_TRUE(shell.set_ignore_cursor_events(false));

  // Physical pixels in, the same physical pixels back (scale 1).
  ASSERT_TRUE(shell.set_size(SizeU{612, 868}));
  EXPECT_EQ(shell.inner_size().value(), (SizeU{612, 868}));
  ASSERT_TRUE(shell.set_position(PointI{100, 40}));
  EXPECT_EQ(shell.outer_position().value(), (PointI{100, 40}));
  EXPECT_EQ(shell.inner_position().value(), (PointI{100, 40}));  // no frame
}

}  // namespace sorvane::testing
