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
  FakeShell shell;
  testing::expect_window_parity(shell);
}

}  // namespace
}  // namespace sorvane
