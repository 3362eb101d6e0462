// FakeShell gives the answers LinuxShell gives (see shell_parity.h).
#include "platform/fake/fake_shell.h"
#include "shell_parity.h"

namespace sorvane {
namespace {

TEST(FakeShellParity, TrayAnswersLikeTheRealShell) {
  FakeShell shell;
  testing::expect_tray_parity(shell);
}

TEST(FakeShellParity, WindowCallsAnswerLikeTheRealShell) {
  // Each scale gets a fresh shell, so nothing recorded at scale 1 carries over to scale 2.
  for (int scale : {1, 2}) {
    SCOPED_TRACE(::testing::Message() << "scale " << scale);
    FakeShell shell;
    shell.scale = scale;
    testing::expect_window_parity(shell, scale);
  }
}

TEST(FakeShellParity, ProcessCallsAnswerLikeTheRealShell) {
  FakeShell shell;
  testing::expect_process_parity(shell);
  // The shared process checks must leave no started process on record, so the calls they make are
  // ones that start nothing.
  EXPECT_TRUE(shell.started.empty());
}

}  // namespace
}  // namespace sorvane
