// The updater's records: the status every listener sees, the toast settings
// the page pushes, what a check finds and what a download leaves waiting.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sorvane {

struct UpdateStatus {
  std::string state;    // "idle", "checking", "upToDate", "downloading", "ready", "failed"
  std::string current;  // the running version, always
  std::optional<std::string> version{};
  std::optional<uint8_t> progress{};
  // With "failed" only: "offline", "error", "install", or "readonly" (this
  // copy cannot replace itself: its folder takes no new file, or a package
  // manager owns it).
  std::optional<std::string> reason{};
  bool operator==(const UpdateStatus&) const = default;
};

// The page's toast texts, exactly as sent; empty means the default.
struct NotifySettings {
  bool enabled = false;
  std::string title;
  std::string body;
};

// A newer release as the feed describes it.
struct UpdateDescriptor {
  std::string version;
  std::string url;        // https
  std::string signature;  // base64 of a minisign signature file
};

// A downloaded, verified package waiting to be installed.
struct PendingUpdate {
  UpdateDescriptor descriptor;
  std::string bytes;
};

// The compact JSON texts, keys in record order, absent fields left out:
// {"state":"downloading","current":"0.1.27","version":"0.1.28","progress":45}.
std::string write_update_status(const UpdateStatus& status);
std::string write_update_ready(std::string_view version);

}  // namespace sorvane
