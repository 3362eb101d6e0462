// Processes in memory for tests: a table of what runs which file, and a
// clock that moves only when something sleeps, so no test waits.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/processes.h"

namespace sorvane {

class FakeProcesses final : public Processes {
 public:
  struct Process {
    std::string file;
    int parent = 0;
    // How long after its kill it has ended (its last thread gone), and what
    // goes with it then (its files, say).
    int64_t ends_after_ms = 0;
    std::function<void()> on_end;
  };
  void start(int pid, Process process) { table_[pid] = std::move(process); }

  std::vector<int> running(const std::string& path) override {
    std::vector<int> found;
    for (const auto& [pid, p] : table_) {
      if (p.file == path && !killed_.contains(pid)) found.push_back(pid);
    }
    return found;
  }
  bool runs_file(int pid, const std::string& path) override {
    auto it = table_.find(pid);
    return it != table_.end() && it->second.file == path && !killed_.contains(pid);
  }
  int parent_of(int pid) override {
    auto it = table_.find(pid);
    return it == table_.end() ? 0 : it->second.parent;
  }
  bool ended(int pid) override { return !table_.contains(pid); }
  void kill(int pid) override {
    if (table_.contains(pid) && !killed_.contains(pid)) {
      killed_[pid] = now_ + table_[pid].ends_after_ms;
      kills.push_back(pid);
    }
    settle();
  }
  int64_t monotonic_ms() override { return now_; }
  void sleep_ms(int64_t ms) override {
    now_ += ms;
    settle();
  }

  std::vector<int> kills;  // in the order they came

 private:
  // Killed processes whose end has come go, and what goes with them.
  void settle() {
    for (auto it = killed_.begin(); it != killed_.end();) {
      if (it->second > now_) {
        ++it;
        continue;
      }
      auto process = table_.extract(it->first);
      it = killed_.erase(it);
      if (process.mapped().on_end) process.mapped().on_end();
    }
  }
  std::map<int, Process> table_;
  std::map<int, int64_t> killed_;  // pid: when it has ended
  int64_t now_ = 0;
};

}  // namespace sorvane
