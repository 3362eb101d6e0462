// A private Xvfb for the Linux shell's display tests. A server started at
// the same moment elsewhere may take the same display number, so a failed
// start is tried again; tests run in parallel processes, each trying display
// numbers of its own.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace sorvane::testing {

class PrivateXvfb {
 public:
  // Starts the server; display() is empty when no attempt worked.
  PrivateXvfb() {
    for (int attempt = 0; attempt < 8 && display_.empty(); ++attempt) start(attempt);
  }
  // The server outlives every connection: Xlib ends a process whose server
  // vanished, so it is stopped only at the very end.
  ~PrivateXvfb() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& display() const { return display_; }

 private:
  void start(int attempt) {
    std::string number = ":" + std::to_string(300 + (getpid() * 13 + attempt * 101) % 600);
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_t pid = fork();
    if (pid == 0) {
      // A shell made earlier in this process blocked the quit signals; the
      // server must not inherit that, or it could not be stopped.
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      close(fds[0]);
      std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", number.c_str(), "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten",
             "tcp", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    char buf[16] = {};
    ssize_t n = read(fds[0], buf, sizeof(buf) - 1);
    close(fds[0]);
    if (n <= 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
      return;
    }
    pid_ = pid;
    display_ = ":" + std::string(buf, std::strcspn(buf, "\n"));
  }

  pid_t pid_ = -1;
  std::string display_;
};

}  // namespace sorvane::testing
