// The updater component: reads the release feed, downloads and verifies
// packages. Its settings are the product's; only tests build it with
// another endpoint, certificate authority, key or limits.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/result.h"
#include "updater/https_fetch.h"
#include "updater/update_status.h"

namespace sorvane {

struct UpdaterConfig {
  std::string feed_url;
  std::string public_key;  // base64 of a minisign public-key file
  std::string ca_file;     // empty: the system's certificate store
  long connect_timeout_s = 30;
  long low_speed_time_s = 60;
  long min_bytes_per_s = 2048;  // slower than this over low_speed_time_s ends a request
  long feed_timeout_s = 120;
  uint64_t feed_max_bytes = uint64_t{1} << 20;
  uint64_t package_max_bytes = uint64_t{512} << 20;
  // The desktop's proxies for an address (Shell::proxies_for); unset: the
  // updater asks its shell.
  std::function<std::vector<std::string>(std::string_view url)> proxies;

  // When the checks run and what a finished download does.
  bool periodic_checks = true;        // false: no update thread
  bool skip_first_wait = false;       // the first check at once, not after 10 s
  std::function<bool()> autoinstall;  // asked as each download finishes; unset: never
  // Whether a verified package can run here, asked before it is announced as
  // ready; unset: every package (the install checks it again either way).
  std::function<Status(std::string_view package)> accepts_package;
  // Told each step an install reaches: "placed" (the new program is on disk,
  // not started yet), "started" (it runs, and has not announced itself),
  // "proved" (it announced itself; this process ends next). Only the test build listens, to stop the café there.
  std::function<void(std::string_view step)> install_step;
  // How long a new program runs on trial, from its page's load, before it
  // replaces the old one on disk: minutes, so that a release that fails
  // soon after its start never gets there.
  int64_t trial_ms = 300'000;
};

// https://<product host><feed path>, our key, the system's store, and the
// three switches the environment gives when this runs (each only for being
// present, whatever its value): SORVANE_NO_UPDATE turns the periodic checks
// off, SORVANE_UPDATE_NOW skips the first wait, and SORVANE_UPDATE_AUTOINSTALL,
// read as each download finishes, installs it at once.
UpdaterConfig product_updater_config();

// The feed key for this build's platform.
inline constexpr std::string_view kPlatformKey = "linux-x86_64";

struct UpdateError {
  // kConnect and kTimeout come from the network; kDownloadStatus is a package
  // request answered with a non-success status.
  enum class Kind { kConnect, kTimeout, kDownloadStatus, kOther };
  Kind kind = Kind::kOther;
  std::string text;
};

// "offline" for network failures and refused downloads, else "error".
std::string_view failure_reason(const UpdateError& error);

struct NoUpdate {};
using CheckOutcome = std::variant<NoUpdate, UpdateDescriptor, UpdateError>;

class UpdateClient {
 public:
  explicit UpdateClient(UpdaterConfig config);

  // Asks the feed whether a version newer than `current` is out.
  CheckOutcome check(std::string_view current) const;
  // Fetches the package, reporting each chunk, and verifies it before
  // handing the bytes back.
  std::variant<std::string, UpdateError> download(const UpdateDescriptor& update, const ChunkFn& on_chunk) const;
  // The package against the descriptor's signature and our key, and the
  // signature's trusted comment against the offered version and platform.
  Status verify(const UpdateDescriptor& update, std::string_view bytes) const;
  bool autoinstall() const { return config_.autoinstall && config_.autoinstall(); }
  int64_t trial_ms() const { return config_.trial_ms; }
  void install_step(std::string_view step) const {
    if (config_.install_step) config_.install_step(step);
  }

 private:
  FetchRequest request(std::string url, std::string accept, long timeout_s, uint64_t max_bytes) const;
  UpdaterConfig config_;
};

// Reads a feed answer: strict JSON with "version" (a semantic version of at
// most 64 characters) and the package for kPlatformKey under "platforms"
// (also "<key>-<installer>") or "url"/"signature" at the top. None when the
// version is not newer than `current`.
Result<std::optional<UpdateDescriptor>> read_release(std::string_view body, std::string_view current);

}  // namespace sorvane
