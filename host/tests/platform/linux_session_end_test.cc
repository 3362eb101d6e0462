#include <gio/gio.h>
#include <glib-unix.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/session_end.h"

namespace sorvane {
namespace {

// A child process whose output lines the test reads as they come.
struct Child {
  GPid pid = 0;
  int in = -1;
  int out = -1;
  std::string text;

  explicit Child(std::vector<std::string> argv) {
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (std::string& arg : argv) args.push_back(arg.data());
    args.push_back(nullptr);
    GError* error = nullptr;
    bool started = g_spawn_async_with_pipes(nullptr, args.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &pid,
                                            &in, &out, nullptr, &error);
    EXPECT_TRUE(started) << (error ? error->message : "");
    if (out >= 0) g_unix_set_fd_nonblocking(out, TRUE, nullptr);
  }
  ~Child() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
    if (in >= 0) close(in);
    if (out >= 0) close(out);
  }
  void read_more() {
    char buffer[512];
    ssize_t n = 0;
    while ((n = read(out, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  }
  int count(const std::string& line) const {
    int found = 0;
    for (size_t at = 0; (at = text.find(line + "\n", at)) != std::string::npos; at += line.size()) {
      if (at == 0 || text[at - 1] == '\n') ++found;
    }
    return found;
  }
  void send(const std::string& word) {
    std::string line = word + "\n";
    EXPECT_EQ(write(in, line.data(), line.size()), static_cast<ssize_t>(line.size()));
  }
};

// Turns the main context until done says so, or fails after 20 s (a busy
// machine starts a bus slowly).
bool turn_until(const std::function<bool()>& done) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    g_usleep(5'000);
  }
  return true;
}

// A private session bus with the tests' stand-in session manager on it,
// and a watch registered with it. One per process: the session bus is one
// connection per process.
struct SessionScene {
  Child bus{{"dbus-daemon", "--session", "--nofork", "--print-address=1"}};
  GDBusConnection* connection = nullptr;
  std::unique_ptr<Child> manager;
  std::unique_ptr<SessionEndWatch> watch;
  int ends = 0;

  SessionScene() {
    EXPECT_TRUE(turn_until([&] {
      bus.read_more();
      return bus.text.find('\n') != std::string::npos;
    }));
    std::string address = bus.text.substr(0, bus.text.find('\n'));
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/system_bus_socket", 1);
    // The watch's connection too: the bus ending with the test is no SIGTERM.
    connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (connection != nullptr) g_dbus_connection_set_exit_on_close(connection, FALSE);
    manager = std::make_unique<Child>(std::vector<std::string>{SORVANE_FAKE_SESSION_SERVICES, "session"});
    EXPECT_TRUE(heard("ready"));
    watch = std::make_unique<SessionEndWatch>(SessionEndNames{"app.sorvane.cafe", "Sorvane"}, [this] { ++ends; });
    EXPECT_TRUE(heard("registered app.sorvane.cafe"));
  }
  ~SessionScene() {
    watch.reset();
    manager.reset();
    if (connection != nullptr) g_object_unref(connection);
  }
  bool heard(const std::string& line, int times = 1) {
    return turn_until([&] {
      manager->read_more();
      return manager->count(line) >= times;
    });
  }
  // Every signal sent so far has reached the watch: the manager's signals
  // come in order, and the watch answers a query as it gets it.
  void signals_through(int queries_sent) {
    manager->send("query");
    EXPECT_TRUE(heard("response true ", queries_sent + 1));
  }
};

struct Row {
  const char* name;
  std::vector<const char*> sent;
  int ends;
  const char* at_exit;  // what the watch's let_go says
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

class SessionEnd : public ::testing::TestWithParam<Row> {};

// What each of the session manager's signals does, and what the café
// answers as it ends: EndSession is answered only then, so the session
// waits for the café's last save; Stop, or a plain quit, leaves the
// session manager instead.
TEST_P(SessionEnd, EachSignalOfTheSessionManager) {
  const Row& row = GetParam();
  SessionScene scene;
  int queries = 0;
  for (const char* word : row.sent) {
    scene.manager->send(word);
    queries += std::string_view(word) == "query" ? 1 : 0;
  }
  scene.signals_through(queries);
  EXPECT_EQ(scene.ends, row.ends);
  const int before = scene.manager->count(row.at_exit);
  scene.watch->let_go();
  scene.watch->let_go();  // once only
  scene.manager->read_more();
  EXPECT_EQ(scene.manager->count(row.at_exit), before + 1);
}

INSTANTIATE_TEST_SUITE_P(Signals, SessionEnd,
                         ::testing::Values(Row{"Query", {"query"}, 0, "unregistered"},
                                           Row{"QueryThenCancel", {"query", "cancel"}, 0, "unregistered"},
                                           Row{"QueryThenEnd", {"query", "end"}, 1, "response true "},
                                           Row{"Stop", {"stop"}, 1, "unregistered"},
                                           Row{"Nothing", {}, 0, "unregistered"}),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// With no session bus at all the watch starts, ends nothing and lets go
// without a word.
TEST(SessionEndWithoutBus, NoBusIsNoTrouble) {
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/session_bus_socket", 1);
  setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/system_bus_socket", 1);
  int ends = 0;
  SessionEndWatch watch(SessionEndNames{"app.sorvane.cafe", "Sorvane"}, [&] { ++ends; });
  for (int i = 0; i < 50; ++i) {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    g_usleep(2'000);
  }
  watch.let_go();
  EXPECT_EQ(ends, 0);
}

}  // namespace
}  // namespace sorvane
