// Crash-test driver: saves n = next, next + 1, ... into a data directory on the
// real disk until it is killed, printing each n once its save returned.
// Usage: save_crash_driver DIR [DIE_AFTER]
// With DIE_AFTER it kills itself with SIGKILL at the DIE_AFTER-th place where
// a file change begins (or is half done), which lands the kill on an exact
// step of a save.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "app/save_store.h"

namespace {

using namespace sorvane;

class DyingFiles : public Files {
 public:
  DyingFiles(Files& real, long die_after) : real_(real), left_(die_after) {}
  Result<std::string> read(const std::string& path) override { return real_.read(path); }
  bool readable(const std::string& path) override { return real_.readable(path); }
  bool exists(const std::string& path) override { return real_.exists(path); }
  bool is_directory(const std::string& path) override { return real_.is_directory(path); }
  bool is_special(const std::string& path) override { return real_.is_special(path); }
  Status make_private(const std::string& path) override { return real_.make_private(path); }
  Status create_dirs(const std::string& path) override { return step(), real_.create_dirs(path); }
  // A write is two places to die: before it starts, and halfway through
  // (half the bytes on disk, as when a process dies inside its write loop).
  Status write_synced(const std::string& path, std::string_view content) override {
    step();
    if (left_ == 0) {
      (void)real_.write_synced(path, content.substr(0, content.size() / 2));
      step();
    }
    step();
    return real_.write_synced(path, content);
  }
  Status rename(const std::string& from, const std::string& to) override { return step(), real_.rename(from, to); }
  Status sync_dir(const std::string& path) override { return step(), real_.sync_dir(path); }
  Status remove(const std::string& path) override { return step(), real_.remove(path); }

 private:
  void step() {
    if (left_ >= 0 && left_-- == 0) ::kill(::getpid(), SIGKILL);
  }
  Files& real_;
  long left_;
};

}  // namespace

// The save for n: its pad is derived from n, so a torn or mixed file shows.
sorvane::Json crash_save(long n) {
  return sorvane::Json{{"n", n}, {"pad", std::string(size_t{16} * 1024, static_cast<char>('a' + n % 26))}};
}

namespace {

int run(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s DIR [DIE_AFTER]\n", argv[0]);
    return 2;
  }
  std::string dir = argv[1];
  long die_after = argc > 2 ? std::strtol(argv[2], nullptr, 10) : -1;
  DyingFiles files(posix_files(), die_after);

  long n = 1;
  if (auto last = load_game(files, dir); last && last->save) n = (*last->save)["n"].get<long>() + 1;
  for (;; ++n) {
    if (auto s = save_game(files, dir, crash_save(n)); !s) {
      std::fprintf(stderr, "save %ld failed: %s\n", n, s.error().c_str());
      return 1;
    }
    std::string line = std::to_string(n) + "\n";
    if (::write(STDOUT_FILENO, line.data(), line.size()) < 0) return 1;
  }
}

}  // namespace

// A save that cannot be read or written ends the run with its reason, as a
// failed save does.
int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "save_crash_driver: %s\n", e.what());
    return 1;
  }
}
