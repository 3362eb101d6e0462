/*
 * Runs or joins a local HTTPS release feed and makes signed packages for it, with python3 and
 * minisign started through the shell. The constructor settles where the keys lie and which port
 * answers, then gives this process its own folder and URL prefix, both named by its pid. route()
 * and clear() keep the answers in routes_ and mirror them to routes.json in that folder. A test
 * usually writes a package, signs it, puts the signature into a release record and routes that
 * record. The destructor removes only what this process made.
 */
#include "loopback_feed.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sodium.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace sorvane::testing {
std::string encode_base64(std::string_view bytes) {
  // The length from sodium counts the terminating zero: 3 bytes give 5, and the resize below
  // leaves the 4 characters.
  std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating zero
  return out;
}

void run_tool(const std::string& command) {
  // The pid in the name keeps test programs running at the same time from writing over each
  // other's log. It is read before it is removed, so the exception can carry the tool's output.
  std::string log = "/tmp/sorvane-tool-" + std::to_string(getpid()) + ".log";
  int rc = std::system((command + " >" + log + " 2>&1").c_str());
  std::string output = read_file(log);
  std::remove(log.c_str());
  if (rc != 0) throw std::runtime_error("failed: " + command + "\n" + output);
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

LoopbackFeed& LoopbackFeed::shared() {
  static LoopbackFeed feed;  // its server and folder go when the program ends
  return feed;
}

namespace {
std::string fixture_script() { return std::string(SORVANE_TEST_SOURCE) + "/updater/feed_fixture.py"; }
}  // namespace

LoopbackFeed::LoopbackFeed() {
  // Under ctest the fixture "updater_feed" has made the keys and started one
  // server for the whole run; a test program started by hand makes its own.
  const char* run_wide = std::getenv("SORVANE_LOOPBACK_FEED");
  // A variable that is set but empty counts as not set.
  if (run_wide != nullptr && *run_wide != '\0') {
    keys_ = run_wide;
    port_ = std::atoi(read_file(keys_ + "/port").c_str());
    // read_file gives an empty string for a missing file and atoi makes that 0, so a missing port
    // file ends here too.
    if (port_ <= 0) throw std::runtime_error("no feed runs in " + keys_ + " (ctest starts it: fixture updater_feed)");
  } else {
    char tmpl[] = "/tmp/sorvane-feed-XXXXXX";
    keys_ = mkdtemp(tmpl);
    own_keys_ = true;
    run_tool("python3 " + fixture_script() + " keys " + keys_);
    std::ofstream(keys_ + "/routes.json") << "{}";
    start_server();
  }
  // This program's answers and files, apart from any other program's.
  const std::string name = std::to_string(getpid());
  // For pid 4242, url("/feed") ends in "/ns/4242/feed" and the answers lie in keys_/ns/4242.
  prefix_ = "/ns/" + name;
  dir_ = keys_ + "/ns/" + name;
  std::filesystem::create_directories(dir_);
  clear();
}

void LoopbackFeed::start_server() {
  const std::string d = keys_;
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) throw std::runtime_error("pipe");
  pid_ = fork();
  if (pid_ == 0) {
    // A blocked signal stays blocked across fork and exec. With an empty mask the server can get
    // the SIGTERM the destructor sends before it waits.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    dup2(in[0], 0);
    dup2(out[1], 1);
    // The child drops the parent's ends. If it kept the write end of its own stdin, it would never
    // see end of file there.
    close(in[1]);
    close(out[0]);
    std::string script = std::string(SORVANE_TEST_SOURCE) + "/updater/feed_server.py";
    execl("/usr/bin/python3", "python3", script.c_str(), (d + "/server.pem").c_str(), (d + "/server.key").c_str(),
          (d + "/routes.json").c_str(), static_cast<char*>(nullptr));
    // Reached only when execl fails. The parent then reads end of file instead of a port and
    // throws; _exit skips the exit handlers copied from the parent.
    _exit(127);
  }
  // Without closing its copy of out[1], the parent would wait forever in the read below if the
  // child died before printing its port.
  close(in[0]);
  close(out[1]);
  stdin_fd_ = in[1];
  // The port's line; the pipe stays open for the server's life.
  stdout_fd_ = out[0];
  std::string line;
  char c = 0;
  while (read(stdout_fd_, &c, 1) == 1 && c != '\n') line.push_back(c);
  port_ = std::atoi(line.c_str());
  if (port_ <= 0) throw std::runtime_error("the feed server did not start");
}

LoopbackFeed::~LoopbackFeed() {
  // pid_ stays -1 when the server belongs to the whole run, so that server is left running.
  if (pid_ > 0) {
    close(stdin_fd_);
    close(stdout_fd_);
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  std::error_code ignored;  // a folder already gone is what we want
  std::filesystem::remove_all(own_keys_ ? keys_ : dir_, ignored);
}

std::string LoopbackFeed::url(std::string_view path) const {
  return "https://127.0.0.1:" + std::to_string(port_) + prefix_ + std::string(path);
}

void LoopbackFeed::route(const std::string& path, const Json& answer) {
  routes_[path] = answer;
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // rename puts it in place. A reader sees the old answers or the new ones, never half a file.
  std::ofstream(dir_ + "/routes.json.tmp") << routes_.dump();
  std::rename((dir_ + "/routes.json.tmp").c_str(), (dir_ + "/routes.json").c_str());
}

void LoopbackFeed::clear() {
  routes_ = Json::object();
  std::ofstream(dir_ + "/routes.json") << "{}";
}

std::string LoopbackFeed::write_file(const std::string& name, std::string_view bytes) const {
  std::string path = dir_ + "/" + name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

std::string release_comment(const std::string& version) {
  return "version:" + version + " platform:" + std::string(kPlatformKey);
}

std::string LoopbackFeed::sign(const std::string& path, const std::string& version, const SignAs& as) const {
  std::string sig = path + ".minisig";
  std::string comment = as.comment.value_or(release_comment(version));
  // The single quotes pass the comment as one argument, spaces and tabs included. Signing the same
  // path again reuses the .minisig file, so callers keep the returned string, not the file.
  run_tool(std::string("minisign -S ") + (as.legacy ? "-l " : "") + "-s " + keys_ +
           (as.other_key ? "/other.key" : "/test.key") + " -m " + path + " -x " + sig + " -t '" + comment + "'");
  return encode_base64(read_file(sig));
}

std::string LoopbackFeed::public_key(bool other_key) const {
  return encode_base64(read_file(keys_ + (other_key ? "/other.pub" : "/test.pub")));
}

UpdaterConfig LoopbackFeed::config() const {
  UpdaterConfig config;
  config.feed_url = url("/feed");
  config.public_key = public_key();
  config.ca_file = ca_file();
  config.connect_timeout_s = 15;  // a loaded machine (or a sanitizer build) can take seconds over a TLS handshake
  config.low_speed_time_s = 1;
  config.feed_timeout_s = 10;
  return config;
}

Json LoopbackFeed::release(const std::string& version, const std::string& signature) const {
  // The signature goes in as given, unchecked against the version, so a test can offer a pair that
  // does not match. The package address is fixed, so the test has to route "/pkg" itself.
  return Json{{"version", version},
              {"notes", "Cats."},
              {"pub_date", "2026-12-14T12:00:00Z"},
              {"platforms", {{"linux-x86_64", {{"url", url("/pkg")}, {"signature", signature}}}}}};
}

}  // namespace sorvane::testing
