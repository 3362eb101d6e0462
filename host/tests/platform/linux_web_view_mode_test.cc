// Which compositing the strip's web view uses: an explicit choice wins, then
// software GL or a machine without a GPU render node paints directly.
#include "platform/linux/web_view_mode.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace sorvane {
namespace {

TEST(WebViewMode, ChoosesByOverrideThenSoftwareThenRenderNode) {
  struct Case {
    const char* override_value;
    const char* libgl_software;
    bool render_node;
    Compositing want;
  } cases[] = {
      {nullptr, nullptr, true, Compositing::kAccelerated},
      {nullptr, nullptr, false, Compositing::kDirect},
      {nullptr, "1", true, Compositing::kDirect},
      {nullptr, "true", true, Compositing::kDirect},
      {nullptr, "0", true, Compositing::kAccelerated},
      {nullptr, "", true, Compositing::kAccelerated},
      {"on", "1", false, Compositing::kAccelerated},
      {"off", nullptr, true, Compositing::kDirect},
      {"maybe", nullptr, false, Compositing::kDirect},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.override_value ? c.override_value : "(unset)") << " / "
                                    << (c.libgl_software ? c.libgl_software : "(unset)") << " / " << c.render_node);
    EXPECT_EQ(choose_compositing(c.override_value, c.libgl_software, c.render_node), c.want);
  }
}

TEST(WebViewMode, FindsRenderNodesOnly) {
  auto dir = std::filesystem::temp_directory_path() / ("sorvane-dri-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  EXPECT_FALSE(has_render_node(dir.string()));
  std::ofstream(dir / "card0").put('x');
  EXPECT_FALSE(has_render_node(dir.string()));
  std::ofstream(dir / "renderD128").put('x');
  EXPECT_TRUE(has_render_node(dir.string()));
  EXPECT_FALSE(has_render_node((dir / "missing").string()));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace sorvane
