// The in-memory Files of every host test, with failure switches and a crash
// and reboot model. Flushed file contents survive a reboot; directory changes
// (creations, renames, removals) survive only once their folder was flushed,
// except that reboot(k) lets the first k unflushed changes through in order,
// which covers every state a journalling file system can come back in.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"

namespace sorvane::testing {

class MemoryFiles : public Files {
 public:
  // Switches: the call "<op> <path>" fails with this text and changes nothing
  // (ops: read, create_dirs, write_synced, rename, sync_dir, remove).
  std::map<std::string, std::string> failures;
  // Set: every write_synced creates (or empties) its file, then fails with
  // this text, as on a full disk.
  std::optional<std::string> disk_full;
  // Every call made, as "<op> <path>" ("rename a -> b" for renames).
  std::vector<std::string> calls;
  // Paths of the write_synced calls that succeeded, in order.
  std::vector<std::string> written;

  // Crash before mutating step n (0-based; a write is two steps: create, then
  // fill and flush). From then on every call fails as if the process died.
  void crash_at(int n) { crash_at_ = n; }
  bool crashed() const { return crashed_; }
  int steps() const { return steps_; }
  // Fails mutating step n with text, once, without changing anything.
  void fail_step(int n, std::string text) {
    fail_step_ = n;
    fail_text_ = std::move(text);
  }

  // A file that is already on disk and durable.
  void put(const std::string& path, const std::string& content) {
    int node = new_inode();
    inodes_[node] = {content, content};
    names_[path] = node;
    durable_[path] = node;
    add_dirs(parent(path));
  }
  std::optional<std::string> get(const std::string& path) const {
    auto it = names_.find(path);
    if (it == names_.end()) return std::nullopt;
    return inodes_.at(it->second).data;
  }
  // Every file name, sorted.
  std::vector<std::string> list() const {
    std::vector<std::string> out;
    for (const auto& [name, node] : names_) out.push_back(name);
    return out;
  }
  size_t unflushed_changes() const { return pending_.size(); }

  // Power comes back: the first `keep` unflushed directory changes persist,
  // the rest are lost, and file bytes fall back to what was flushed.
  void reboot(size_t keep = 0) {
    for (size_t i = 0; i < pending_.size() && i < keep; ++i) apply(durable_, pending_[i]);
    pending_.clear();
    names_ = durable_;
    std::map<int, Node> live;
    for (const auto& [name, node] : names_) {
      live[node] = {inodes_[node].synced, inodes_[node].synced};
    }
    inodes_ = std::move(live);
    crashed_ = false;
    crash_at_ = -1;
  }

  Result<std::string> read(const std::string& path) override {
    calls.push_back("read " + path);
    if (crashed_) return fail("crashed");
    if (auto s = switched("read " + path); !s) return fail(s.error());
    auto it = names_.find(path);
    if (it == names_.end()) return fail("cannot open " + path + ": No such file or directory");
    if (inodes_[it->second].data.size() > kMaxFileBytes) return fail(too_large_text(path));
    return inodes_[it->second].data;
  }

  // A file read would take: there, within the limit, and no "read <path>" switch.
  bool readable(const std::string& path) override {
    auto it = names_.find(path);
    return !crashed_ && it != names_.end() && !failures.count("read " + path) &&
           inodes_.at(it->second).data.size() <= kMaxFileBytes;
  }
  bool exists(const std::string& path) override { return names_.count(path) > 0 || dirs_.count(path) > 0; }
  bool is_directory(const std::string& path) override { return dirs_.count(path) > 0; }
  // A folder, as a stray one a user or another program left in the data folder.
  void put_dir(const std::string& path) { add_dirs(path); }

  Status create_dirs(const std::string& path) override {
    calls.push_back("create_dirs " + path);
    if (auto s = step("create_dirs " + path); !s) return s;
    if (names_.count(path)) return fail("cannot create " + path + ": File exists");
    add_dirs(path);
    return {};
  }

  Status write_synced(const std::string& path, std::string_view content) override {
    calls.push_back("write_synced " + path);
    return write_synced_quiet(path, content);
  }

  Status write_synced_quiet(const std::string& path, std::string_view content) {
    if (auto s = step("write_synced " + path); !s) return s;
    if (auto dir = parent(path); !dir.empty() && !dirs_.count(dir))
      return fail("cannot create " + path + ": No such file or directory");
    if (dirs_.count(path)) return fail("cannot create " + path + ": Is a directory");
    auto it = names_.find(path);
    int node;
    if (it == names_.end()) {
      node = new_inode();
      names_[path] = node;
      pending_.push_back({Change::kLink, path, "", node});
    } else {
      node = it->second;
    }
    inodes_[node] = {"", ""};  // truncated
    if (auto s = step(""); !s) return s;
    if (disk_full) return fail(*disk_full);
    inodes_[node] = {std::string(content), std::string(content)};
    written.push_back(path);
    return {};
  }

  Result<bool> write_new(const std::string& path, std::string_view content) override {
    if (names_.count(path) || dirs_.count(path)) {
      calls.push_back("write_new " + path + " (exists)");
      return false;
    }
    calls.push_back("write_new " + path);
    if (auto s = write_synced_quiet(path, content); !s) return fail(s.error());
    return true;
  }

  Status rename(const std::string& from, const std::string& to) override {
    calls.push_back("rename " + from + " -> " + to);
    if (auto s = step("rename " + from); !s) return s;
    if (dirs_.count(to)) return fail("cannot rename " + from + ": Is a directory");
    if (dirs_.count(from)) return rename_dir(from, to);
    auto it = names_.find(from);
    if (it == names_.end()) return fail("cannot rename " + from + ": No such file or directory");
    int node = it->second;
    names_.erase(it);
    names_[to] = node;
    pending_.push_back({Change::kRename, from, to, node});
    return {};
  }

  Status sync_dir(const std::string& path) override {
    calls.push_back("sync_dir " + path);
    if (auto s = step("sync_dir " + path); !s) return s;
    std::vector<Change> rest;
    for (const auto& c : pending_) {
      if (parent(c.path) == path || (c.kind == Change::kRename && parent(c.to) == path)) {
        apply(durable_, c);
      } else {
        rest.push_back(c);
      }
    }
    pending_ = std::move(rest);
    return {};
  }

  Status remove(const std::string& path) override {
    calls.push_back("remove " + path);
    if (auto s = step("remove " + path); !s) return s;
    if (names_.erase(path)) pending_.push_back({Change::kUnlink, path, "", 0});
    return {};
  }

 private:
  struct Node {
    std::string data;
    std::string synced;
  };
  struct Change {
    enum Kind { kLink, kRename, kUnlink } kind;
    std::string path;
    std::string to;
    int node;
  };

  // Folders move at once and durably, with what they hold: only stray ones
  // are ever renamed.
  Status rename_dir(const std::string& from, const std::string& to) {
    auto moved = [&](const std::string& path) -> std::optional<std::string> {
      if (path == from) return to;
      if (path.rfind(from + "/", 0) == 0) return to + path.substr(from.size());
      return std::nullopt;
    };
    for (auto* names : {&names_, &durable_}) {
      std::map<std::string, int> next;
      for (const auto& [name, node] : *names) next[moved(name).value_or(name)] = node;
      *names = std::move(next);
    }
    std::map<std::string, bool> dirs;
    for (const auto& [dir, on] : dirs_) dirs[moved(dir).value_or(dir)] = on;
    dirs_ = std::move(dirs);
    return {};
  }

  static std::string parent(const std::string& path) { return std::filesystem::path(path).parent_path().string(); }

  static void apply(std::map<std::string, int>& names, const Change& c) {
    switch (c.kind) {
      case Change::kLink:
        names[c.path] = c.node;
        break;
      case Change::kRename:
        names.erase(c.path);
        names[c.to] = c.node;
        break;
      case Change::kUnlink:
        names.erase(c.path);
        break;
    }
  }

  void add_dirs(std::string path) {
    while (!path.empty() && path != "/") {
      dirs_[path] = true;
      path = parent(path);
    }
  }

  int new_inode() { return next_inode_++; }

  Status switched(const std::string& key) {
    auto it = failures.find(key);
    if (it != failures.end()) return fail(it->second);
    return {};
  }

  // One mutating step: crash, injected step failure, then the named switch.
  Status step(const std::string& key) {
    if (crashed_) return fail("crashed");
    int n = steps_++;
    if (n == crash_at_) {
      crashed_ = true;
      return fail("crashed");
    }
    if (n == fail_step_) {
      fail_step_ = -1;
      return fail(fail_text_);
    }
    if (!key.empty()) return switched(key);
    return {};
  }

  std::map<std::string, int> names_;
  std::map<std::string, int> durable_;
  std::map<int, Node> inodes_;
  std::map<std::string, bool> dirs_;
  std::vector<Change> pending_;
  int next_inode_ = 1;
  int steps_ = 0;
  int crash_at_ = -1;
  bool crashed_ = false;
  int fail_step_ = -1;
  std::string fail_text_;
};

}  // namespace sorvane::testing
