/*
 * Checks which plugin commands a page may call, and that the generated context carries matching
 * grants. Each row of a table goes through check_plugin_command, which weighs the command, the
 * calling window's label and whether the page is local. Separate tests cover how plugin commands
 * are told apart by name and what the default capability holds.
 */
#include <gtest/gtest.h>

#include "context/context.h"
#include "tests/context/test_support.h"

namespace sorvane {
namespace {

// One request and its expected verdict; name only labels a failure.
struct Call {
  const char* name;
  std::string_view command;
  std::string_view window;
  bool local;
  bool allowed;
};

TEST(PluginGrant, OnlyEventSubscriptionsFromTheStripPage) {
  // The refused listen and unlisten rows each change one thing from an allowed row, the label or
  // the local flag, so a failure points at the condition that broke.
  const Call calls[] = {
      {"subscribe from the strip page", kListenCommand, "overlay", true, true},
      {"unsubscribe from the strip page", kUnlistenCommand, "overlay", true, true},
      {"subscribe from another window", kListenCommand, "main", true, false},
      {"label match is exact", kListenCommand, "overlay2", true, false},
      {"label match is case-sensitive", kListenCommand, "Overlay", true, false},
      {"subscribe from a remote page", kListenCommand, "overlay", false, false},
      {"unsubscribe from a remote page", kUnlistenCommand, "overlay", false, false},
      {"emit to the host", "shell.event.emit", "overlay", true, false},
      {"emit to another window", "shell.event.emit_to", "overlay", true, false},
      {"window plugin", "shell.window.show", "overlay", true, false},
      {"updater's own check", "shell.updater.check", "overlay", true, false},
  };
  for (const Call& c : calls) {
    SCOPED_TRACE(c.name);
    Status status = check_plugin_command(c.command, c.window, c.local);
    EXPECT_EQ(status.ok(), c.allowed);
    if (!status.ok()) {
      // A refusal must quote the command it turned down.
      EXPECT_NE(status.error().find(std::string(c.command)), std::string::npos) << status.error();
      EXPECT_NE(status.error().find("not allowed"), std::string::npos) << status.error();
    }
  }
}

TEST(PluginGrant, HostCommandsAreNotPluginCommands) {
  EXPECT_TRUE(is_plugin_command(kListenCommand));
  EXPECT_TRUE(is_plugin_command("shell.window.show"));
  // The last two names show that the dot belongs to the prefix: "shell" alone and
  // "shellevent.listen" both lack "shell.".
  for (const char* own : {"save_game", "load_game", "fit_window", "shell", "shellevent.listen"}) {
    SCOPED_TRACE(own);
    EXPECT_FALSE(is_plugin_command(own));
  }
}

TEST(PluginGrant, ContextCarriesTheDefaultCapability) {
  AppContext context = generated_context(testing::kNoAssets);
  EXPECT_EQ(context.capability.identifier, "default");
  ASSERT_EQ(context.capability.grants.size(), 2u);
  for (const CommandGrant& g : context.capability.grants) {
    // Grants are tied to the window by its label, so renaming one without the other fails here.
    EXPECT_EQ(g.window, context.window.label);
    EXPECT_TRUE(g.local_only);
  }
}

}  // namespace
}  // namespace sorvane
