#include <gtest/gtest.h>

#include "platform/linux/menu_label.h"

namespace sorvane {
namespace {

// The tray's longest entries once ran off a 1920 px screen under a tray host
// that cuts entries at its own width: they break into two lines at " · ",
// or else at a space, and a version from the feed cannot stretch an entry
// without bound.
TEST(MenuLabelTest, LongEntriesBreakAtTheJoinAndNoLineRunsOn) {
  struct Row {
    std::string text, shown;
  } rows[] = {
      {"Hide caf\u00e9", "Hide caf\u00e9"},
      {"Check for updates", "Check for updates"},
      {"Couldn\u2019t check for updates \u00b7 try again", "Couldn\u2019t check for updates\ntry again"},
      {"Up to date (0.1.27) \u00b7 check again", "Up to date (0.1.27)\ncheck again"},
      {"Updates can\u2019t be installed here", "Updates can\u2019t be installed\nhere"},
      {"Downloading update 0.1.28\u2026 42%", "Downloading update 0.1.28\u2026\n42%"},
      {"Restart to update (0.1.28)", "Restart to update (0.1.28)"},
      {"Restart to update (1.0.0-rc.1+build.20240101.abcdef)", "Restart to update\n(1.0.0-rc.1+build.2024010\u2026"},
      {"Sorvane:0123456789abcdefghijklmnop", "Sorvane:0123456789abcdefg\u2026"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(menu_label(row.text), row.shown);
  }
}

}  // namespace
}  // namespace sorvane
