// LinuxShell gives the answers FakeShell gives (see shell_parity.h), on a
// private Xvfb with a built strip window (the page is never loaded).
#include <stdlib.h>

#include <filesystem>

#include "platform/linux/linux_shell.h"
#include "private_xvfb.h"
#include "scratch_dir.h"
#include "shell_parity.h"

namespace sorvane {
namespace {

// GTK opens one display per process: the server and the shell are the
// suite's, and each test gets a fresh process from ctest.
class LinuxShellParity : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    xvfb = std::make_unique<testing::PrivateXvfb>();
    if (xvfb->display().empty()) return;
    home = std::filesystem::temp_directory_path() / ("sorvane-parity-" + std::to_string(getpid()));
    std::filesystem::create_directories(home / "run");
    setenv("DISPLAY", xvfb->display().c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (home / "run").c_str(), 1);
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    AppContext context;
    context.identifier = "app.sorvane.parity";
    context.product_name = "Sorvane";
    context.window.label = "overlay";
    context.window.page = "index.html";
    context.window.title = "Sorvane";
    context.window.width = 864;
    context.window.height = 144;
    shell = std::make_unique<LinuxShell>(LinuxShellOptions{});
    auto built = shell->build(context, ShellHandlers{});
    if (!built) build_error = built.error();
  }
  static void TearDownTestSuite() { testing::remove_scratch(home); }
  void SetUp() override {
    ASSERT_FALSE(xvfb->display().empty()) << "Xvfb did not start";
    ASSERT_EQ(build_error, "");
  }

  static inline std::unique_ptr<testing::PrivateXvfb> xvfb;
  static inline std::filesystem::path home;
  static inline std::unique_ptr<LinuxShell> shell;
  static inline std::string build_error;
};

TEST_F(LinuxShellParity, TrayAnswersLikeTheFake) { testing::expect_tray_parity(*shell); }

// ctest runs this suite a second time with GDK_SCALE=2.
TEST_F(LinuxShellParity, WindowCallsAnswerLikeTheFake) {
  const char* gdk_scale = getenv("GDK_SCALE");
  testing::expect_window_parity(*shell, gdk_scale ? atoi(gdk_scale) : 1);
}

TEST_F(LinuxShellParity, ProcessCallsAnswerLikeTheFake) { testing::expect_process_parity(*shell); }

}  // namespace
}  // namespace sorvane
