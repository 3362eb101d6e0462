// A release feed for tests: an HTTPS server on 127.0.0.1 (feed_server.py)
// with a certificate from a throw-away CA made by openssl, and minisign key
// pairs to sign packages with (feed_fixture.py). Under ctest one server and
// one set of keys serve the whole run (the fixture "updater_feed", found
// through SORVANE_LOOPBACK_FEED), each test program under a path of its own;
// a test program started by hand makes its own. Nothing leaves the machine.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/shell.h"
#include "updater/update_client.h"

namespace sorvane::testing {

class LoopbackFeed {
 public:
  static LoopbackFeed& shared();
  ~LoopbackFeed();

  std::string url(std::string_view path) const;
  // Sets the answer for a path (see feed_server.py); clear() drops them all.
  void route(const std::string& path, const Json& answer);
  void clear();
  // A file in the feed's folder; returns its path.
  std::string write_file(const std::string& name, std::string_view bytes) const;
  struct SignAs {
    bool legacy = false;                   // the legacy "Ed" form over the whole file
    bool other_key = false;                // a key the updater does not trust
    std::optional<std::string> comment{};  // default: release_comment(version)
  };
  // Base64 of a minisign signature of the file for release `version`.
  std::string sign(const std::string& path, const std::string& version) const { return sign(path, version, {}); }
  std::string sign(const std::string& path, const std::string& version, const SignAs& as) const;
  // Base64 of the public-key file, as the updater takes it.
  std::string public_key(bool other_key = false) const;
  std::string ca_file() const { return keys_ + "/ca.pem"; }
  // This program's own folder of the feed (its answers, its packages).
  const std::string& dir() const { return dir_; }
  // The updater's settings for this feed: "/feed", our test key, the test
  // CA, one-second stall limits.
  UpdaterConfig config() const;
  // A feed record offering `version`, with the package at /pkg.
  Json release(const std::string& version, const std::string& signature) const;

 private:
  LoopbackFeed();
  void start_server();
  std::string keys_;       // the CA, the certificate and the minisign keys
  bool own_keys_ = false;  // made by this program, and removed with it
  std::string dir_;        // keys_/ns/<pid>
  std::string prefix_;     // "/ns/<pid>", before every path of ours
  Json routes_;
  int port_ = 0;
  int pid_ = -1;
  int stdin_fd_ = -1;
  int stdout_fd_ = -1;
};

// The trusted comment a release is signed with.
std::string release_comment(const std::string& version);

// Runs a command line; fails the test with its output when it fails.
void run_tool(const std::string& command);
std::string read_file(const std::string& path);
std::string encode_base64(std::string_view bytes);

}  // namespace sorvane::testing
