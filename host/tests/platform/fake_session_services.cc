// A stand-in for the desktop's session manager (`session`, on the session
// bus) or for logind (`logind`, on the bus DBUS_SYSTEM_BUS_ADDRESS names),
// for the end-to-end tests. It prints what clients do ("registered ID",
// "response true REASON", "unregistered", "inhibited WHAT WHO MODE",
// "released") and sends what the test writes on its input: "query", "end",
// "stop", "cancel" (session manager signals to the one client) or
// "shutdown" (logind's PrepareForShutdown(true)). It says "ready" once its
// name is owned. Never shipped.
#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <glib-unix.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// RegisterClient hands out this path, main() serves the client interface on it, and the signals
// are sent from it. All three must agree, and one fixed path means one client.
constexpr char kClientPath[] = "/org/gnome/SessionManager/Client1";

// GDBus checks incoming calls against this description and refuses unknown methods or wrong
// argument types itself, so on_call can unpack the arguments without checking them.
constexpr char kSessionXml[] = R"XML(<node>
  <interface name="org.gnome.SessionManager">
    <method name="RegisterClient">
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="o" direction="out"/>
    </method>
    <method name="UnregisterClient"><arg type="o" direction="in"/></method>
  </interface>
</node>)XML";

constexpr char kClientXml[] = R"XML(<node>
  <interface name="org.gnome.SessionManager.ClientPrivate">
    <method name="EndSessionResponse"><arg type="b" direction="in"/><arg type="s" direction="in"/></method>
    <signal name="Stop"/>
    <signal name="QueryEndSession"><arg type="u"/></signal>
    <signal name="EndSession"><arg type="u"/></signal>
    <signal name="CancelEndSession"/>
  </interface>
</node>)XML";

// The "h" result of Inhibit is a file handle, sent beside the message in a list of descriptors.
constexpr char kLogindXml[] = R"XML(<node>
  <interface name="org.freedesktop.login1.Manager">
    <method name="Inhibit">
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="h" direction="out"/>
    </method>
    <signal name="PrepareForShutdown"><arg type="b"/></signal>
  </interface>
</node>)XML";

// Set once in main() before serve() or emit() uses it.
GDBusConnection* bus = nullptr;

// Output to a pipe is buffered in blocks, so without the flush a test waiting for a line would not
// see it in time.
void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// Runs when the last copy of the pipe's write end is closed. Returning G_SOURCE_REMOVE drops the
// watch together with the descriptor, whose number may soon be reused.
gboolean on_released(gint fd, GIOCondition /*condition*/, gpointer /*data*/) {
  say("released");
  close(fd);
  return G_SOURCE_REMOVE;
}

// Handles the calls of all three interfaces. The method names do not overlap, so the name alone
// picks the branch, and each branch answers the invocation once.
void on_call(GDBusConnection* /*bus*/, const char* /*sender*/, const char* /*path*/, const char* /*interface*/,
             const char* method, GVariant* params, GDBusMethodInvocation* invocation, gpointer /*data*/) {
  std::string_view name(method);
  if (name == "RegisterClient") {
    const char* app_id = nullptr;
    const char* startup_id = nullptr;
    // The "&" makes the strings point into params, so they are not freed and are valid only as
    // long as params is.
    g_variant_get(params, "(&s&s)", &app_id, &startup_id);
    say(std::string("registered ") + app_id);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", kClientPath));
  } else if (name == "UnregisterClient") {
    say("unregistered");
    g_dbus_method_invocation_return_value(invocation, nullptr);
  } else if (name == "EndSessionResponse") {
    gboolean ok = FALSE;
    const char* reason = nullptr;
    g_variant_get(params, "(b&s)", &ok, &reason);
    say(std::string("response ") + (ok ? "true" : "false") + " " + reason);
    g_dbus_method_invocation_return_value(invocation, nullptr);
  } else if (name == "Inhibit") {
    const char *what = nullptr, *who = nullptr, *why = nullptr, *mode = nullptr;
    g_variant_get(params, "(&s&s&s&s)", &what, &who, &why, &mode);
    // ends[0] is the read end, kept here to watch, and ends[1] is the write end, which goes to the
    // client.
    int ends[2];
    if (pipe(ends) != 0) {
      g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.Failed", "no pipe");
      return;
    }
    // The read end tells when the client has let go of the delay.
    g_unix_fd_add(ends[0], G_IO_HUP, on_released, nullptr);
    // The list takes over the descriptor, so the write end is not closed by hand here.
    GUnixFDList* fds = g_unix_fd_list_new_from_array(&ends[1], 1);
    say(std::string("inhibited ") + what + " " + who + " " + mode);
    // The 0 is a position in the descriptor list, not a descriptor number.
    g_dbus_method_invocation_return_value_with_unix_fd_list(invocation, g_variant_new("(h)", 0), fds);
    // Drops this function's hold on the write end. Once the reply is sent, no copy must remain in
    // this process, or the hang-up that on_released waits for would not come when the client
    // closes its own.
    g_object_unref(fds);
  }
}

const GDBusInterfaceVTable kVtable = {on_call, nullptr, nullptr, {}};

// Each description above holds a single interface, hence interfaces[0]. The registration keeps its
// own reference to it, so the node can be released at once.
void serve(const char* xml, const char* path) {
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(xml, nullptr);
  g_dbus_connection_register_object(bus, path, node->interfaces[0], &kVtable, nullptr, nullptr, nullptr);
  g_dbus_node_info_unref(node);
}

// With no destination given the signal is a broadcast. The flush sends it before the next input
// line is read. A newly made args is consumed by the call, and null stands for a signal without
// arguments.
void emit(const char* path, const char* interface, const char* signal, GVariant* args) {
  g_dbus_connection_emit_signal(bus, nullptr, path, interface, signal, args, nullptr);
  g_dbus_connection_flush_sync(bus, nullptr, nullptr);
}

// Handles one line per call. End of input or a read error stops the main loop, so a test ends this
// program by closing its input.
gboolean on_input(GIOChannel* input, GIOCondition /*condition*/, gpointer loop) {
  char* line = nullptr;
  if (g_io_channel_read_line(input, &line, nullptr, nullptr, nullptr) != G_IO_STATUS_NORMAL) {
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    return G_SOURCE_REMOVE;
  }
  std::string_view word(line);
  while (!word.empty() && (word.back() == '\n' || word.back() == '\r')) word.remove_suffix(1);
  constexpr char kClient[] = "org.gnome.SessionManager.ClientPrivate";
  // A word that matches none of these is ignored.
  if (word == "query") emit(kClientPath, kClient, "QueryEndSession", g_variant_new("(u)", 0));
  if (word == "end") emit(kClientPath, kClient, "EndSession", g_variant_new("(u)", 0));
  if (word == "stop") emit(kClientPath, kClient, "Stop", nullptr);
  if (word == "cancel") emit(kClientPath, kClient, "CancelEndSession", nullptr);
  if (word == "shutdown") {
    emit("/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForShutdown", g_variant_new("(b)", TRUE));
  }
  g_free(line);
  return G_SOURCE_CONTINUE;
}

}  // namespace

int main(int argc, char** argv) {
  // Any other argument, or none, selects the session manager.
  const bool logind = argc > 1 && std::strcmp(argv[1], "logind") == 0;
  GError* error = nullptr;
  bus = g_bus_get_sync(logind ? G_BUS_TYPE_SYSTEM : G_BUS_TYPE_SESSION, nullptr, &error);
  if (bus == nullptr) {
    std::fprintf(stderr, "no bus: %s\n", error->message);
    return 1;
  }
  // The objects are registered before the name is requested, so a client that sees the name appear
  // finds them in place.
  if (logind) {
    serve(kLogindXml, "/org/freedesktop/login1");
  } else {
    serve(kSessionXml, "/org/gnome/SessionManager");
    serve(kClientXml, kClientPath);
  }
  const char* name = logind ? "org.freedesktop.login1" : "org.gnome.SessionManager";
  // error can be passed again because it is still null: the program returns above if connecting
  // failed.
  GVariant* owned = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "RequestName", g_variant_new("(su)", name, 4),
                                                G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
  if (owned == nullptr) {
    std::fprintf(stderr, "cannot own %s: %s\n", name, error->message);
    return 1;
  }
  g_variant_unref(owned);
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  GIOChannel* input = g_io_channel_unix_new(0);
  g_io_add_watch(input, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP), on_input, loop);
  // Calls that arrive between this line and the start of the loop wait in its queue, so a test may
  // act as soon as it reads this.
  say("ready");
  g_main_loop_run(loop);
  return 0;
}
