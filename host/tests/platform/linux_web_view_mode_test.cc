// Which compositing the strip's web view uses: an explicit choice wins, then
// software GL or a machine without a GPU render node paints directly, unless
// a compositor shows the window's clear parts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/linux/web_view_mode.h"

namespace sorvane {
namespace {

// Two tables check the choice of compositing, the second passing the result of software_gl on to
// choose_compositing, and a scratch directory checks the search for render nodes. The tests give
// every input as an argument, so the outcome does not depend on the machine's own environment or
// graphics devices.
TEST(WebViewMode, SoftwareGlWhenForcedOrWithoutRenderNode) {
  struct Case {
    // Null means the variable is unset, which is kept apart from an empty value.
    const char* libgl_software;
    bool render_node;
    bool want;
  } cases[] = {
      {nullptr, true, false}, {nullptr, false, true}, {"1", true, true},
      {"true", true, true},   {"0", true, false},     {"", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.libgl_software ? c.libgl_software : "(unset)") << " / " << c.render_node);
    // With a render node present, "0" and the empty string count as not forced, while "1" and
    // "true" force software GL.
    EXPECT_EQ(software_gl(c.libgl_software, c.render_node), c.want);
  }
}

TEST(WebViewMode, ChoosesByOverrideThenSoftwareThenCompositor) {
  struct Case {
    const char* override_value;
    const char* libgl_software;
    bool render_node;
    bool clear_shows_through;
    Compositing want;
  } cases[] = {
      {nullptr, nullptr, true, false, Compositing::kAccelerated},
      {nullptr, nullptr, false, false, Compositing::kDirect},
      {nullptr, "1", true, false, Compositing::kDirect},
      {nullptr, "true", true, false, Compositing::kDirect},
      {nullptr, "0", true, false, Compositing::kAccelerated},
      {nullptr, "", true, false, Compositing::kAccelerated},
      {"on", "1", false, false, Compositing::kAccelerated},
      {"off", nullptr, true, false, Compositing::kDirect},
      {"maybe", nullptr, false, false, Compositing::kDirect},
      // Painted directly, a compositor would keep showing what turned clear.
      {nullptr, nullptr, false, true, Compositing::kAccelerated},
      {nullptr, "1", true, true, Compositing::kAccelerated},
      {nullptr, nullptr, true, true, Compositing::kAccelerated},
      {"off", "1", false, true, Compositing::kDirect},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.override_value ? c.override_value : "(unset)") << " / "
                                    << (c.libgl_software ? c.libgl_software : "(unset)") << " / " << c.render_node
                                    << " / " << c.clear_shows_through);
    bool software = software_gl(c.libgl_software, c.render_node);
    // An override other than "on" or "off" is ignored: "maybe" without a render node gives
    // software true and so kDirect, as if unset. Clear parts showing through turn that same case
    // into kAccelerated, but "off" still wins over them.
    EXPECT_EQ(choose_compositing(c.override_value, software, c.clear_shows_through), c.want);
  }
}

TEST(WebViewMode, FindsRenderNodesOnly) {
  // The process id keeps test runs going on at the same time out of each other's directory.
  auto dir = std::filesystem::temp_directory_path() / ("sorvane-dri-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  EXPECT_FALSE(has_render_node(dir.string()));
  std::ofstream(dir / "card0").put('x');
  // A card node alone is not enough; only adding renderD128 beside it changes the answer.
  EXPECT_FALSE(has_render_node(dir.string()));
  std::ofstream(dir / "renderD128").put('x');
  EXPECT_TRUE(has_render_node(dir.string()));
  // A directory that does not exist answers false like an empty one, not with an exception.
  EXPECT_FALSE(has_render_node((dir / "missing").string()));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace sorvane
