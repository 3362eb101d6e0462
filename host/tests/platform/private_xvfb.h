// A private Xvfb for the Linux shell's display tests. A server started at
// the same moment elsewhere may take the same display number, so a failed
// start is tried again; tests run in parallel processes, each trying display
// numbers of its own.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace sorvane::testing {

class PrivateXvfb {
 public:
  // Starts the server; display() is empty when no attempt worked.
  PrivateXvfb() {
    // A busy machine sometimes loses a start; a short pause before the next try helps.
    for (int attempt = 0; attempt < 20 && display_.empty(); ++attempt) {
      if (attempt > 0) usleep(200 * 1000);
      start(attempt);
    }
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
    std::string number_read = read_line(fds[0]);
    close(fds[0]);
    if (number_read.empty()) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
      return;
    }
    pid_ = pid;
    display_ = ":" + number_read;
  }

  // The server writes its number and the newline in two writes; closing the
  // pipe between them kills it ("Cannot write display number"), so the whole
  // line is read before the pipe is closed.
  static std::string read_line(int fd) {
    std::string line;
    char c = 0;
    for (;;) {
      ssize_t n = read(fd, &c, 1);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return {};
      if (c == '\n') return line;
      line += c;
    }
  }

  pid_t pid_ = -1;
  std::string display_;
};

}  // namespace sorvane::testing
