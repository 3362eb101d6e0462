/*
 * Answers questions about other processes from /proc: which ones run a given file, who the parent
 * is, and whether one has fully ended. Files are matched through stat on the exe link, while
 * parent and end checks parse the stat entry. Nothing is cached, so an answer may be outdated by
 * the time the caller acts on it.
 */
#include "platform/linux/linux_processes.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace sorvane {
namespace {

std::string proc(int pid, const char* entry) { return "/proc/" + std::to_string(pid) + "/" + entry; }

// Inode numbers repeat across file systems, so the device has to match too.
bool same_file(const struct stat& a, const struct stat& b) { return a.st_ino == b.st_ino && a.st_dev == b.st_dev; }

// How many threads process pid still has, the ended leader included.
int threads_of(int pid) {
  int count = 0;
  // Skips "." and "..". A process already gone has no task folder and counts 0, which ended()
  // accepts like 1.
  if (DIR* tasks = ::opendir(proc(pid, "task").c_str())) {
    while (dirent* e = ::readdir(tasks)) count += e->d_name[0] != '.';
    ::closedir(tasks);
  }
  return count;
}

class LinuxProcesses final : public Processes {
 public:
  std::vector<int> running(const std::string& path) override {
    std::vector<int> found;
    struct stat file {};
    // Following links to the inode lets another path to the same file match, but not a process
    // whose file was since replaced at this path.
    if (::stat(path.c_str(), &file) != 0) return found;
    DIR* all = ::opendir("/proc");
    if (!all) return found;
    while (dirent* e = ::readdir(all)) {
      // Names that are not numbers, such as "self", give 0 and are skipped below.
      int pid = std::atoi(e->d_name);
      struct stat exe {};
      if (pid <= 0 || pid == ::getpid()) continue;
      if (::stat(proc(pid, "exe").c_str(), &exe) == 0 && same_file(exe, file)) found.push_back(pid);
    }
    ::closedir(all);
    return found;
  }

  bool runs_file(int pid, const std::string& path) override {
    struct stat file {
    }, exe{};
    return pid > 0 && ::stat(path.c_str(), &file) == 0 && ::stat(proc(pid, "exe").c_str(), &exe) == 0 &&
           same_file(exe, file);
  }

  int parent_of(int pid) override {
    auto stat = read_proc_stat(pid);
    return stat ? stat->ppid : 0;
  }

  // A zombie's program link goes first, so that alone is no sign: a leader
  // that ended first shows as a zombie while its other threads still close.
  bool ended(int pid) override {
    auto stat = read_proc_stat(pid);
    return !stat || (stat->state == 'Z' && threads_of(pid) <= 1);
  }

  void kill(int pid) override { ::kill(pid, SIGKILL); }

  int64_t monotonic_ms() override {
    using std::chrono::milliseconds, std::chrono::steady_clock;
    return std::chrono::duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  }

  void sleep_ms(int64_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

}  // namespace

std::optional<ProcStat> read_proc_stat(int pid) {
  std::ifstream file(proc(pid, "stat"));
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // For "42 (a) b) S 7" the scan starts after the second ')' and reads 'S' and 7.
  size_t close = text.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  ProcStat stat;
  if (std::sscanf(text.c_str() + close + 1, " %c %d", &stat.state, &stat.ppid) != 2) return std::nullopt;
  return stat;
}

Processes& linux_processes() {
  static LinuxProcesses processes;
  return processes;
}

}  // namespace sorvane
