// Toasts through libnotify, against a small notification server of the
// test's own on a private session bus.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "platform/linux/linux_shell.h"

namespace sorvane {
namespace {

// These tests run both ends of a notification: a child process is the private bus, a second thread
// answers on it as the notification server, and the test's own thread shows toasts through
// LinuxShell. What Notify receives is kept in one shared Server, written and read back under its
// mutex. Suite setup must start the bus, publish its address and see the server ready before a
// shell shows its first toast. Between tests only the record is cleared; bus, thread and
// connection stay.
constexpr char kInterface[] = R"XML(
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
    </method>
    <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
  </interface>
</node>)XML";

// The notification server: records what it was shown and at once reports
// that the user clicked the notification.
struct Server {
  // Guards what Notify records: on_call writes it on the server's thread while the tests read it
  // on theirs.
  std::mutex mu;
  std::string app, summary, body, desktop_entry;
  bool has_default_action = false;
  bool body_markup = false;  // offered among the capabilities
  GDBusConnection* connection = nullptr;

  static void on_call(GDBusConnection* connection, const char*, const char* path, const char* iface, const char* method,
                      GVariant* params, GDBusMethodInvocation* invocation, gpointer data) {
    auto* self = static_cast<Server*>(data);
    if (std::strcmp(method, "GetCapabilities") == 0) {
      const char* plain[] = {"actions", "body", nullptr};
      const char* markup[] = {"actions", "body", "body-markup", nullptr};
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", self->body_markup ? markup : plain));
    } else if (std::strcmp(method, "GetServerInformation") == 0) {
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(ssss)", "test", "sorvane", "1", "1.2"));
    } else if (std::strcmp(method, "Notify") == 0) {
      const char *app, *icon, *summary, *body;
      guint32 replaces;
      GVariantIter* actions;
      GVariant* hints;
      gint32 timeout;
      // The strings marked with & point into params and are not freed. The actions iterator and
      // the hints are handed over as our own, so both are released below, after the last use of
      // anything borrowed from them.
      g_variant_get(params, "(&su&s&s&sas@a{sv}i)", &app, &replaces, &icon, &summary, &body, &actions, &hints,
                    &timeout);
      {
        std::lock_guard lock(self->mu);
        self->app = app;
        self->summary = summary;
        self->body = body;
        const char* entry = nullptr;
        // A missing hint is stored as an empty string, so a test comparing the entry fails plainly
        // instead of reading null.
        self->desktop_entry = g_variant_lookup(hints, "desktop-entry", "&s", &entry) ? entry : "";
        const char* action;
        // Action keys and their labels come in one flat list, so every string is compared.
        while (g_variant_iter_next(actions, "&s", &action)) {
          if (std::strcmp(action, "default") == 0) self->has_default_action = true;
        }
      }
      g_variant_iter_free(actions);
      g_variant_unref(hints);
      // The reply goes out before the signal on the same connection: the caller learns id 7 first
      // and can then match the click, which names 7 too, to its own notification.
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", 7u));
      g_dbus_connection_emit_signal(connection, nullptr, path, iface, "ActionInvoked",
                                    g_variant_new("(us)", 7u, "default"), nullptr);
    } else {
      // Of the interface's methods only CloseNotification gets here; it returns nothing, and null
      // sends an empty reply.
      g_dbus_method_invocation_return_value(invocation, nullptr);
    }
  }
};

class ToastTest : public ::testing::Test {
 protected:
  // One bus and server for the suite: libnotify keeps its first connection
  // for the life of the process.
  static void SetUpTestSuite() {
    ASSERT_EQ(access("/usr/bin/dbus-daemon", X_OK), 0) << "no dbus-daemon";
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    bus_ = fork();
    if (bus_ == 0) {
      // A shell made earlier in this process blocked the quit signals; the
      // server must not inherit that, or it could not be stopped.
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      close(fds[0]);
      // The daemon writes its address to this descriptor, which stays open across exec because
      // pipe() sets no close-on-exec flag.
      std::string fd = std::to_string(fds[1]);
      execl("/usr/bin/dbus-daemon", "dbus-daemon", "--session", "--nofork", ("--print-address=" + fd).c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    // The parent gives up its copy of the write end. If the daemon dies before printing, the read
    // then sees end of file and the check on n fails, where an open copy would leave it waiting
    // forever.
    close(fds[1]);
    char buf[512] = {};
    ssize_t n = read(fds[0], buf, sizeof(buf) - 1);
    close(fds[0]);
    ASSERT_GT(n, 0);
    // The address ends at the newline; buf is zero-filled and its last byte is never read into, so
    // the search stops inside it.
    address_ = std::string(buf, std::strcspn(buf, "\n"));
    // Must be set before the server thread starts and before libnotify first connects, since that
    // first connection is kept.
    setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
    server_thread_ = std::thread([] { serve(); });
    while (!ready_.load()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  static void TearDownTestSuite() {
    if (loop_) g_main_loop_quit(loop_);
    // The loop has been told to quit, so the join returns once the thread has released its
    // connection; only then is the bus stopped and reaped.
    if (server_thread_.joinable()) server_thread_.join();
    if (bus_ > 0) {
      kill(bus_, SIGTERM);
      waitpid(bus_, nullptr, 0);
    }
  }

  static void serve() {
    GMainContext* context = g_main_context_new();
    // GDBus delivers calls to the context that is the thread's default when the object is
    // registered. Pushing this one first makes on_call run here, so the server can answer while
    // the test's thread is blocked in a call.
    g_main_context_push_thread_default(context);
    loop_ = g_main_loop_new(context, FALSE);
    GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
        address_.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kInterface, nullptr);
    static const GDBusInterfaceVTable vtable = {Server::on_call, nullptr, nullptr, {}};
    // The object is in place before the name is requested, so a caller that finds the name also
    // finds the methods.
    g_dbus_connection_register_object(connection, "/org/freedesktop/Notifications", node->interfaces[0], &vtable,
                                      &server_, nullptr, nullptr);
    GVariant* owned =
        g_dbus_connection_call_sync(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                    "RequestName", g_variant_new("(su)", "org.freedesktop.Notifications", 4u), nullptr,
                                    G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    if (owned) g_variant_unref(owned);
    // Set after loop_ is assigned and the name request has been answered; the waiting setup thread
    // therefore sees both done.
    ready_ = true;
    g_main_loop_run(loop_);
    g_dbus_node_info_unref(node);
    g_object_unref(connection);
    g_main_loop_unref(loop_);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
  }

  void SetUp() override {
    std::lock_guard lock(server_.mu);
    server_.app = server_.summary = server_.body = server_.desktop_entry = "";
    // Markup goes back to off as well, so a test that turned it on does not change what the next
    // one is offered.
    server_.has_default_action = server_.body_markup = false;
  }

  static inline pid_t bus_ = -1;
  static inline std::string address_;
  static inline std::thread server_thread_;
  static inline std::atomic<bool> ready_{false};
  static inline GMainLoop* loop_ = nullptr;
  static inline Server server_;
};

TEST_F(ToastTest, ShowsTheToastAndRunsItsActivation) {
  LinuxShell shell(LinuxShellOptions{});
  bool activated = false;
  auto shown = shell.show_toast({"Sorvane", "app.sorvane.cafe", "Update ready", "Sorvane 0.2.0 is ready"},
                                [&] { activated = true; });
  ASSERT_TRUE(shown) << shown.error();
  // Incoming signals are dispatched only while this thread runs the default context. The wait is
  // 500 rounds of 10 ms, about five seconds, and ends early on the click.
  for (int i = 0; i < 500 && !activated; ++i) {
    g_main_context_iteration(nullptr, FALSE);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(activated);
  std::lock_guard lock(server_.mu);
  EXPECT_EQ(server_.app, "Sorvane");
  EXPECT_EQ(server_.desktop_entry, "app.sorvane.cafe");
  EXPECT_EQ(server_.summary, "Update ready");
  EXPECT_EQ(server_.body, "Sorvane 0.2.0 is ready");
  EXPECT_TRUE(server_.has_default_action);
}

TEST_F(ToastTest, AServerThatReadsMarkupGetsTheBodyEscaped) {
  LinuxShell shell(LinuxShellOptions{});
  const ToastText toast{"Sorvane", "app.sorvane.cafe", "Sorvane 0.1.28 is ready", "Tea & cake"};
  ASSERT_TRUE(shell.show_toast(toast, [] {}));
  {
    // The lock is dropped at the end of this block because Notify takes it too; held across the
    // next show_toast, it would keep the server from answering.
    std::lock_guard lock(server_.mu);
    EXPECT_EQ(server_.body, "Tea & cake");
    // The second toast comes out escaped only if the shell looks at the capabilities again instead
    // of keeping the first answer.
    server_.body_markup = true;
  }
  ToastText marked = toast;
  marked.body = "Tea & cake <soon>";
  auto shown = shell.show_toast(marked, [] {});
  ASSERT_TRUE(shown) << shown.error();
  std::lock_guard lock(server_.mu);
  EXPECT_EQ(server_.summary, "Sorvane 0.1.28 is ready");
  EXPECT_EQ(server_.body, "Tea &amp; cake &lt;soon&gt;");
}

}  // namespace
}  // namespace sorvane
